// The one event bus of the process. PostEvent hands the event to every added listener, in
// the order they were added, before it returns; it keeps no reference to the event.
// Events may be posted from several threads at once, while no listener is being added or
// removed: each post then calls the listeners on its own thread, so they must take concurrent
// calls (several rules readers load side by side, each posting its duplicate-key warnings).
// Adding and removing are for one thread at a time, with no post on another. The bus holds no
// lock while it calls listeners, and a listener may post, add or remove listeners (itself
// included) while it handles an event:
//  - a listener removed during a delivery is not called for the rest of that delivery;
//  - a listener added during a delivery is first called for the next event posted.
// Posting allocates nothing; adding may grow the list.
#ifndef KOLC_EVENT_BUS_H
#define KOLC_EVENT_BUS_H

#include <atomic>
#include <cstddef>
#include <vector>

#include "KOLVHostExport.h"

class KOLCEvent;
class KOLCEventListener;

class KOLVHOST_EXPORT KOLCEventBus {
 public:
  // The bus of the process; it lives until the process ends and is never destroyed, so
  // listeners with static storage may still remove themselves at exit.
  static KOLCEventBus& GetEventBus();

  KOLCEventBus(const KOLCEventBus&) = delete;
  KOLCEventBus& operator=(const KOLCEventBus&) = delete;

  // Virtual operations in the host framework's slot order.
  // Returns the number of listeners called. An exception from a listener ends the
  // delivery and passes to the caller; the bus stays consistent.
  virtual int PostEvent(KOLCEvent& event);
  // False for null or for a listener already added (it is never added twice).
  virtual bool AddListener(KOLCEventListener* listener);
  // False when the listener was not added.
  virtual bool RemoveListener(KOLCEventListener* listener);

  // Whether `listener` is currently added.
  bool HasListener(const KOLCEventListener* listener) const;

 private:
  KOLCEventBus() = default;
  ~KOLCEventBus() = default;
  void CompactAfterDelivery();

  // Added listeners in order of addition. During a delivery a removed listener's slot is set
  // to null instead of being erased, so that indices stay valid; slots are compacted when the
  // outermost delivery ends.
  std::vector<KOLCEventListener*> listeners_;
  std::atomic<int> deliveryDepth_{0};  // PostEvent calls in progress, on every thread
  bool hasEmptySlots_ = false;         // some slot was nulled during the current delivery
};

#endif
