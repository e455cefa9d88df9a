// The merge switch: finds the XMpLant home from the environment and decides, from the home's
// Ini/XmPlant.ini or else from the presence of its default rules file, whether advanced merging
// is on and which rules file holds the rules. Shares no mutable state: safe to call from several
// threads at once, as long as nobody changes the environment meanwhile.
#ifndef KOLV_ADV_MERGE_INITIALIZE_H
#define KOLV_ADV_MERGE_INITIALIZE_H

#include <string>

#include "KOLVXMpLantUtilsExport.h"

// The home is the value of XMpLantHomeOVERRIDE plus a separator when that variable is set (and
// only if the path exists), otherwise the first entry of the ";"-separated QABInstallPath whose
// "<entry>/resources/XMpLant/" exists. The content of rulesFilePath on entry is not read.
//
// Returns 1 when advanced merging is on: rulesFilePath then holds home + "/Filter/" + the
// rules-file name, which is the "Merge=" value of the [filter] section of XmPlant.ini when that
// file exists, or "Advanced_Merge.xml" when there is no XmPlant.ini but that file exists in the
// home's Filter folder. The named file's existence is not checked in the first case.
// Returns 0 when no home is found, XmPlant.ini exists but cannot be read (no right, no regular
// file: docs/configuration.md) or has no "Merge=" key in a [filter] section, or neither
// XmPlant.ini nor the default rules file exists; rulesFilePath is then left exactly as passed.
// XmPlant.ini is read to its key line whatever its size; a NUL byte ends the text of its line.
// ("\" instead of "/" on Windows.) On Windows the path is in the process's code page, as the
// environment is: a host makes its KOLVString from that code page.
// Throws nothing: when memory runs out, the result is 0 and rulesFilePath is left unchanged.
KOLVXMPLANTUTILS_EXPORT int KOLVAdvMergeInitialize(std::string& rulesFilePath);

#endif
