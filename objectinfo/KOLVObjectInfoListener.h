// Turns the statistics events posted on the process bus into figures in a KOLVObjectInfoData
// store. Each listener adds itself to the bus on construction, owns its store alone (it only
// lends a pointer through GetObjectInfoData) and removes itself on destruction. Not
// synchronised: events are posted, and the store read, from one thread at a time.
#ifndef KOLV_OBJECT_INFO_LISTENER_H
#define KOLV_OBJECT_INFO_LISTENER_H

#include "KOLCEventListener.h"
#include "KOLVXMpLantUtilsExport.h"

class KOLCEvent;
class KOLVObjectInfoData;

class KOLVXMPLANTUTILS_EXPORT KOLVObjectInfoListener : public KOLCEventListener {
 public:
  // Adds the listener to the bus, then creates its empty store. When the store cannot be
  // allocated, the listener is removed from the bus again and the allocator's exception
  // passes on.
  KOLVObjectInfoListener();
  // A listener of its own on the bus, with its own deep copy of `other`'s store.
  KOLVObjectInfoListener(const KOLVObjectInfoListener& other);
  // Replaces the content of this listener's store with a copy of `other`'s store; the store
  // stays where it was, so pointers from GetObjectInfoData remain valid.
  KOLVObjectInfoListener& operator=(const KOLVObjectInfoListener& other);

  // Records `event` in the store when its name is one of the statistics or host info events;
  // any other event is ignored. Exceptions of the event's accessors or of the store pass on.
  void HandleEvent(KOLCEvent& event) override;
  // Removes the listener from the bus, then destroys the store.
  ~KOLVObjectInfoListener() override;

  // Writes the store's address into `data`. The listener keeps ownership; the pointer is valid
  // until the listener is destroyed.
  void GetObjectInfoData(KOLVObjectInfoData*& data);

 private:
  // Adds the listener to the bus and gives it a store copied from `source`, or a new empty one
  // when `source` is null.
  void Attach(const KOLVObjectInfoData* source);

  KOLVObjectInfoData* objectInfoData;  // owned; null only until construction completes
};

#endif
