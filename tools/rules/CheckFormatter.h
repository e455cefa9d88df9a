// One output format of xmplant-rules. The dispatcher makes one from its table of formats with
// the stream it writes to, then tells it a run in order: Begin, OnFile for each rules file,
// End; or, for --ini, OnIni alone. Every format sees the same records, and writes nothing but
// to its stream. The records are borrowed for each call; a format that writes at the end keeps
// copies of what it needs.
#ifndef KOLV_TOOLS_CHECK_FORMATTER_H
#define KOLV_TOOLS_CHECK_FORMATTER_H

#include "CheckerOptions.h"
#include "IniCheck.h"
#include "RulesCheck.h"

class CheckFormatter {
 public:
  virtual ~CheckFormatter() = default;

  // Before the files: the merge switch's decision when no rules file was named, else null;
  // `mergingOff`: the switch put no rules file in effect.
  virtual void Begin(const SwitchCheck* switchCheck, bool mergingOff) = 0;
  // A rules file, with the exit status it would give alone (with the switch, when asked).
  virtual void OnFile(const FileCheck& file, ExitStatus status) = 0;
  // After the last file, with the exit status of the run.
  virtual void End(ExitStatus status) = 0;

  // An XmPlant.ini checked alone, instead of a run over rules files.
  virtual void OnIni(const IniCheck& ini) = 0;
};

#endif
