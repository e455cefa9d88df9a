// The smallest complete host: loads the advanced merge rules that the XMpLant home names,
// then collects the statistics of a (very short) translation. docs/host-integration.md walks
// through it; tools/demo/xmplant-demo.cpp is the full-size version.
#include <cstdlib>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "KOLCEventBus.h"
#include "KOLVAdvMerge.h"
#include "KOLVAdvMergeInitialize.h"
#include "KOLVAdvMergeReader.h"  // also declares KOLVAdvMergeRuleMap
#include "KOLVFailureInfoEvent.h"
#include "KOLVFilePath.h"
#include "KOLVObjectInfoData.h"
#include "KOLVObjectInfoListener.h"
#include "KOLVSourceCreatedObjectInfoEvent.h"
#include "KOLVSourceRealObjectInfoEvent.h"
#include "KOLVString.h"
#include "KOLVTargetGeometryObjectInfoEvent.h"
#include "KOLVTranslationTimeEndEvent.h"
#include "KOLVTranslationTimeStartEvent.h"
#include "KOLVTranslationTypeInfoEvent.h"
#include "KOLVWarningCollector.h"
#include "KOLVXercesInit.h"

#if defined(_WIN32)
#include <windows.h>  // after the host's headers: it defines macros such as GetMessage
#endif

namespace {

// The value of an environment variable, as a message shows it.
std::string Shown(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string("not set") : "\"" + std::string(value) + "\"";
}

// Why advanced merging is off, as far as a host can tell: the switch answers 0 and no more, so
// the host says what it can see itself (the two variables the switch reads) and leaves the
// rest of the reasoning to the checker, which takes the same decision and explains each step.
void SayWhyMergingIsOff() {
  std::cout << "advanced merging is off: ";
  if (std::getenv("XMpLantHomeOVERRIDE") == nullptr && std::getenv("QABInstallPath") == nullptr) {
    std::cout << "no XMpLant home, neither XMpLantHomeOVERRIDE nor QABInstallPath is set\n";
  } else {
    std::cout << "XMpLantHomeOVERRIDE is " << Shown("XMpLantHomeOVERRIDE") << ", QABInstallPath is "
              << Shown("QABInstallPath") << "\n";
  }
  std::cout << "  (xmplant-rules, run without a file in the same environment, says why)\n";
}

// The path that the merge switch returned, as a host string. The switch composes it from the
// environment, whose narrow strings are in the process's code page on Windows (the ANSI code
// page, 1252 for a home under D:\Jörg, where "ö" is one byte that is no UTF-8), so there it is
// widened from that code page; elsewhere the environment's bytes are UTF-8.
KOLVString PathFromSwitch(const std::string& path) {
#if defined(_WIN32)
  const int length = MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, nullptr, 0);
  std::wstring wide(length > 0 ? static_cast<std::size_t>(length) : 1, L'\0');
  MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, &wide[0], length);
  return KOLVString(wide.c_str());
#else
  return KOLVString(path.c_str(), "UTF-8");
#endif
}

// Asks the merge switch for the rules file and loads it into the host's two maps.
// Returns Load's result, or 0 when advanced merging is off or no XMpLant home was found.
int LoadRules(KOLVAdvMergeRuleMap& byS3DType, KOLVAdvMergeRuleMap& byComponentClass) {
  std::string rulesFile;
  if (KOLVAdvMergeInitialize(rulesFile) != 1) {
    SayWhyMergingIsOff();
    return 0;
  }
  std::cout << "advanced merging is on: rules file " << rulesFile << "\n";
  KOLVWarningCollector warnings;  // hears the warnings Load fires, until it goes
  KOLVAdvMergeReader reader(byS3DType, byComponentClass);  // one reader, one Load
  const int made = reader.Load(KOLVFilePath(PathFromSwitch(rulesFile)));
  for (const std::string& warning : warnings.Messages()) {
    std::cout << "warning: " << warning << "\n";
  }
  return made;
}

// The text of a host string as UTF-8, through the call every host string offers: into a
// buffer of the caller's, never cut in the middle of a character.
std::string Text(const KOLVString& text) {
  char buffer[512];
  return text.convertToUTF8(buffer, sizeof buffer).Succeeded() ? buffer : "(too long)";
}

// The name of an operation as the rules file spells it.
const char* OperationName(KOLVAdvMerge::operation_t operation) {
  switch (operation) {
    case KOLVAdvMerge::OP_MERGE:
      return "merge";
    case KOLVAdvMerge::OP_COLLAPSE:
      return "collapse";
    case KOLVAdvMerge::OP_DISCARD:
      return "discard";
    case KOLVAdvMerge::OP_NONE:
      break;
  }
  return "none";
}

// Each rule of a map with its operation, by key (a rule map has no order of its own).
void PrintRules(const char* map, const KOLVAdvMergeRuleMap& rules) {
  std::map<std::string, const KOLVAdvMerge*> byKey;
  for (const auto& [key, rule] : rules) {
    byKey.emplace(Text(key), rule);
  }
  for (const auto& [key, rule] : byKey) {
    std::cout << map << " " << key << ": " << OperationName(rule->GetOperation()) << "\n";
  }
}

// The host owns every rule filed in its maps.
void FreeRules(KOLVAdvMergeRuleMap& rules) {
  for (auto& entry : rules) {
    delete entry.second;
  }
  rules.clear();
}

// Every group of the store's getters: plain counters, per-type tallies, options, failures,
// source file data and times.
void PrintStore(KOLVObjectInfoData& store) {
  int read = 0, created = 0, discarded = 0, products = 0, instances = 0, geometry = 0;
  store.GetSourceRealObjectCount(read);  // untyped objects only: typed ones are in tallies
  store.GetSourceCreatedObjectCount(created);
  store.GetSourceDiscardedObjectCount(discarded);
  store.GetTargetProductCount(products);
  store.GetTargetProductInstanceCount(instances);
  store.GetTargetGeometryObjectCount(geometry);
  std::cout << "untyped read " << read << ", created " << created << ", discarded " << discarded
            << "; products " << products << ", instances " << instances << ", geometry " << geometry
            << "\n";

  std::vector<KOLVString> types;  // appended to, ascending by type
  std::vector<unsigned long long> counts;
  store.GetSourceCreatedObjectGroupCounts(types, counts);
  for (std::size_t i = 0; i < types.size(); ++i) {
    std::cout << "created " << Text(types[i]) << ": " << counts[i] << "\n";
  }

  for (int i = 0; i < store.GetNumberOfOptions(); ++i) {
    const auto& [option, value] = store.GetOptionAt(i);
    std::cout << "option " << Text(option) << " = " << Text(value) << "\n";
  }
  KOLVObjectInfoData::FailureMap failures;  // KO reason to PID
  store.GetPIDAndKOReasonMap(failures);
  for (const auto& [reason, pid] : failures) {
    std::cout << "failed " << Text(pid) << ": " << Text(reason) << "\n";
  }

  int extensions = 0;
  store.GetNumberOfSrcFileExtensions(extensions);
  for (int i = 0; i < extensions; ++i) {
    KOLVString extension;
    store.GetSrcFileExtensionAt(i, extension);
    std::cout << "extension " << Text(extension) << "\n";
  }
  std::cout << "source file " << Text(store.GetSourceFilePath().GetPath()) << ", type "
            << Text(store.GetTranslationType()) << ", took "
            << store.GetTotalTranslationTime().count() << " s\n";
}

// What the translator fires while it converts one typed plant item.
void TranslateOneItem(const char* s3dType) {
  KOLVSourceRealObjectInfoEvent::Fire(s3dType);
  KOLVSourceCreatedObjectInfoEvent::Fire(s3dType);
  KOLVTargetGeometryObjectInfoEvent::Fire();
}

// What the translator fires for an item it cannot convert.
void ReportFailure(const char* pid, const char* reason) {
  KOLVString koReason(reason, "UTF-8"), id(pid, "UTF-8");  // Fire takes both as KOLVString&
  KOLVFailureInfoEvent::Fire(koReason, id);
}

}  // namespace

int main() {
  const KOLVXercesInit platform;  // held for the host's life: no Load starts and ends Xerces
  KOLVAdvMergeRuleMap byS3DType, byComponentClass;
  const int made = LoadRules(byS3DType, byComponentClass);
  std::cout << "rules made " << made << ", filed " << byS3DType.size() << " by S3DType and "
            << byComponentClass.size() << " by ComponentClass\n";
  PrintRules("S3DType", byS3DType);
  PrintRules("ComponentClass", byComponentClass);

  KOLVObjectInfoData figures;  // outlives the listener
  {
    KOLVObjectInfoListener listener;  // on the bus from here to the end of the block
    KOLVTranslationTypeInfoEvent type(KOLVString("XMpLant to 3D model", "UTF-8"));
    KOLCEventBus::GetEventBus().PostEvent(type);
    KOLVTranslationTimeStartEvent::Fire();
    TranslateOneItem("Pipe");
    TranslateOneItem("Pipe");
    TranslateOneItem("Elbow");
    ReportFailure("X-1", "no ComponentClass");
    KOLVTranslationTimeEndEvent::Fire();

    KOLVObjectInfoData* data = nullptr;
    listener.GetObjectInfoData(data);  // lent: valid while the listener lives
    figures = *data;
  }

  PrintStore(figures);

  FreeRules(byS3DType);
  FreeRules(byComponentClass);
  return 0;
}
