// The smallest complete host: loads the advanced merge rules that the XMpLant home names,
// then collects the statistics of a (very short) translation. docs/host-integration.md walks
// through it; tools/xmplant-demo.cpp is the full-size version.
#include <iostream>
#include <string>

#include "KOLCEventBus.h"
#include "KOLVAdvMerge.h"
#include "KOLVAdvMergeInitialize.h"
#include "KOLVAdvMergeReader.h"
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

namespace {

// Asks the merge switch for the rules file and loads it into the host's two maps.
// Returns Load's result, or 0 when advanced merging is off or no XMpLant home was found.
int LoadRules(KOLVAdvMergeRuleMap& byS3DType, KOLVAdvMergeRuleMap& byComponentClass) {
  std::string rulesFile;
  if (KOLVAdvMergeInitialize(rulesFile) != 1) {
    return 0;
  }
  KOLVAdvMergeReader reader(byS3DType, byComponentClass);  // one reader, one Load
  return reader.Load(KOLVFilePath(KOLVString(rulesFile.c_str(), "UTF-8")));
}

// The host owns every rule filed in its maps.
void FreeRules(KOLVAdvMergeRuleMap& rules) {
  for (auto& entry : rules) {
    delete entry.second;
  }
  rules.clear();
}

// What the translator fires while it converts one typed plant item.
void TranslateOneItem(const char* s3dType) {
  KOLVSourceRealObjectInfoEvent::Fire(s3dType);
  KOLVSourceCreatedObjectInfoEvent::Fire(s3dType);
  KOLVTargetGeometryObjectInfoEvent::Fire();
}

}  // namespace

int main() {
  KOLVAdvMergeRuleMap byS3DType, byComponentClass;
  const int made = LoadRules(byS3DType, byComponentClass);
  std::cout << "rules made " << made << ", filed " << byS3DType.size() << " by S3DType and "
            << byComponentClass.size() << " by ComponentClass\n";

  KOLVObjectInfoData figures;  // outlives the listener
  {
    KOLVObjectInfoListener listener;  // on the bus from here to the end of the block
    KOLVTranslationTypeInfoEvent type(KOLVString("XMpLant to 3D model", "UTF-8"));
    KOLCEventBus::GetEventBus().PostEvent(type);
    KOLVTranslationTimeStartEvent::Fire();
    TranslateOneItem("Pipe");
    TranslateOneItem("Pipe");
    TranslateOneItem("Elbow");
    KOLVTranslationTimeEndEvent::Fire();

    KOLVObjectInfoData* data = nullptr;
    listener.GetObjectInfoData(data);  // lent: valid while the listener lives
    figures = *data;
  }

  int geometry = 0;
  figures.GetTargetGeometryObjectCount(geometry);
  std::cout << "translation type " << figures.GetTranslationType().ToUTF8() << ", created types "
            << figures.GetSourceCreatedObjectGroupCount() << ", geometry objects " << geometry
            << "\n";

  FreeRules(byS3DType);
  FreeRules(byComponentClass);
  return 0;
}
