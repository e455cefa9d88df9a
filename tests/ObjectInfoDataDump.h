// Test helper: every member of a statistics store as one line of text, so that tests compare
// whole stores (what changed, and that nothing else did) in one assertion whose failure shows
// both sides. Failures are listed in order of reason, since the store does not order them.
#ifndef KOLV_TESTS_OBJECT_INFO_DATA_DUMP_H
#define KOLV_TESTS_OBJECT_INFO_DATA_DUMP_H

#include <map>
#include <string>
#include <vector>

#include "KOLVObjectInfoData.h"
#include "KOLVString.h"

// With `withTimes` false the two times are left out (for stores that saw timing events).
inline std::string DumpStore(KOLVObjectInfoData& data, bool withTimes = true) {
  std::string dump;
  using CountGetter = void (KOLVObjectInfoData::*)(int&) const;
  for (CountGetter getter : {&KOLVObjectInfoData::GetSourceRealObjectCount,
                             &KOLVObjectInfoData::GetSourceCreatedObjectCount,
                             &KOLVObjectInfoData::GetSourceDiscardedObjectCount,
                             &KOLVObjectInfoData::GetTargetProductCount,
                             &KOLVObjectInfoData::GetTargetProductInstanceCount,
                             &KOLVObjectInfoData::GetTargetGeometryObjectCount}) {
    int count = 0;
    (data.*getter)(count);
    dump += std::to_string(count) + " ";
  }
  using GroupCounts = unsigned long long (KOLVObjectInfoData::*)(
      std::vector<KOLVString>&, std::vector<unsigned long long>&) const;
  const std::pair<const char*, GroupCounts> tallies[] = {
      {"read", &KOLVObjectInfoData::GetSourceRealObjectGroupCounts},
      {"created", &KOLVObjectInfoData::GetSourceCreatedObjectGroupCounts},
      {"discarded", &KOLVObjectInfoData::GetSourceDiscardedObjectGroupCounts},
  };
  for (const auto& [name, getter] : tallies) {
    std::vector<KOLVString> types;
    std::vector<unsigned long long> counts;
    (data.*getter)(types, counts);
    for (std::size_t i = 0; i < types.size() && i < counts.size(); ++i)
      dump += std::string(name) + ":" + types[i].ToUTF8() + "=" + std::to_string(counts[i]) + " ";
  }
  KOLVObjectInfoData::FailureMap failures;
  data.GetPIDAndKOReasonMap(failures);
  std::map<std::string, std::string> ordered;
  for (const auto& [reason, pid] : failures)
    ordered.emplace(reason.ToUTF8(), pid.ToUTF8());
  for (const auto& [reason, pid] : ordered)
    dump += "ko:" + reason + "=" + pid + " ";
  for (int i = 0; i < data.GetNumberOfOptions(); ++i)
    dump += "opt:" + data.GetOptionAt(i).first.ToUTF8() + "=" +
            data.GetOptionAt(i).second.ToUTF8() + " ";
  int extensions = 0;
  data.GetNumberOfSrcFileExtensions(extensions);
  for (int i = 0; i < extensions; ++i) {
    KOLVString extension;
    data.GetSrcFileExtensionAt(i, extension);
    dump += "ext:" + extension.ToUTF8() + " ";
  }
  dump += "path:" + data.GetSourceFilePath().GetPath().ToUTF8() +
          " type:" + data.GetTranslationType().ToUTF8();
  if (withTimes) {
    dump += " start:" + std::to_string(data.GetTranslationStartTime().time_since_epoch().count()) +
            " total:" + std::to_string(data.GetTotalTranslationTime().count());
  }
  return dump;
}

#endif
