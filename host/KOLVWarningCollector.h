// A host-side listener that keeps the text of every warning posted on the bus while it lives,
// for hosts and tools that show or check warnings. It adds itself to the bus on construction
// and removes itself on destruction; use it from the thread that posts.
#ifndef KOLV_WARNING_COLLECTOR_H
#define KOLV_WARNING_COLLECTOR_H

#include <string>
#include <vector>

#include "KOLCEventListener.h"
#include "KOLVHostExport.h"

class KOLVHOST_EXPORT KOLVWarningCollector : public KOLCEventListener {
 public:
  KOLVWarningCollector();
  KOLVWarningCollector(const KOLVWarningCollector&) = delete;
  KOLVWarningCollector& operator=(const KOLVWarningCollector&) = delete;
  ~KOLVWarningCollector() override;

  void HandleEvent(KOLCEvent& event) override;

  // The messages as UTF-8, in the order they were posted.
  const std::vector<std::string>& Messages() const { return messages_; }

 private:
  std::vector<std::string> messages_;
};

#endif
