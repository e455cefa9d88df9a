// The observer of each thread. Nothing is attached unless a checker or a test attaches it.
#include "KOLVAdvMergeObserver.h"

namespace {

thread_local KOLVAdvMergeObserver* attached = nullptr;

}  // namespace

KOLVAdvMergeObserver* KOLVAdvMergeObserver::Attached() {
  return attached;
}

KOLVAdvMergeObserver::Attachment::Attachment(KOLVAdvMergeObserver& observer) : previous_(attached) {
  attached = &observer;
}

KOLVAdvMergeObserver::Attachment::~Attachment() {
  attached = previous_;
}
