/*
 * Flattens a statistics store into one line by calling its getters in a fixed order: totals,
 * tallies by type, failures, options, file extensions, then path and translation type, with the
 * times last. Apart from the totals, each entry carries a label such as "read:" or "opt:", so a
 * differing entry names its section. Lists that are empty add nothing to the line.
 */
#include "StoreDump.h"

#include <map>
#include <utility>
#include <vector>

#include "KOLVObjectInfoData.h"
#include "KOLVString.h"

namespace kolv_test {

std::string DumpStore(KOLVObjectInfoData& data, bool withTimes) {
  std::string dump;
  using CountGetter = void (KOLVObjectInfoData::*)(int&) const;
  // The six totals print without labels, so their place in this list is all that tells them apart:
  // "30 25 4 1 17 25 " means 30 read and 17 product instances.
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
    // Stops at the shorter list: three types with two counts give two entries.
    for (std::size_t i = 0; i < types.size() && i < counts.size(); ++i)
      dump += std::string(name) + ":" + types[i].ToUTF8() + "=" + std::to_string(counts[i]) + " ";
  }
  KOLVObjectInfoData::FailureMap failures;
  data.GetPIDAndKOReasonMap(failures);
  std::map<std::string, std::string> ordered;
  // Sorting goes by the bytes of the UTF-8 reason; emplace keeps the first PID if two reasons give
  // the same text.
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
    // Both are raw tick counts in the unit of their own type.
    dump += " start:" + std::to_string(data.GetTranslationStartTime().time_since_epoch().count()) +
            " total:" + std::to_string(data.GetTotalTranslationTime().count());
  }
  return dump;
}

}  // namespace kolv_test
