#include "KOLCEventBus.h"

#include <algorithm>
#include <new>

#include "KOLCEvent.h"
#include "KOLCEventListener.h"

KOLCEventBus& KOLCEventBus::GetEventBus() {
  // Built on first use and never destroyed: listeners with static storage may remove
  // themselves after every other static object is gone.
  alignas(KOLCEventBus) static unsigned char storage[sizeof(KOLCEventBus)];
  static KOLCEventBus* const bus = new (storage) KOLCEventBus();
  return *bus;
}

int KOLCEventBus::PostEvent(KOLCEvent& event) {
  // Ends the delivery also when a listener throws.
  struct DeliveryScope {
    KOLCEventBus& bus;
    explicit DeliveryScope(KOLCEventBus& b) : bus(b) {
      bus.deliveryDepth_.fetch_add(1, std::memory_order_relaxed);
    }
    // Slots are emptied only by a listener removed during a delivery, on that delivery's
    // thread, when no other thread posts: the last delivery to end compacts them.
    ~DeliveryScope() {
      if (bus.deliveryDepth_.fetch_sub(1, std::memory_order_relaxed) == 1 && bus.hasEmptySlots_)
        bus.CompactAfterDelivery();
    }
  } scope(*this);

  int reached = 0;
  // Listeners added during this delivery land behind `count` and wait for the next event.
  const std::size_t count = listeners_.size();
  for (std::size_t i = 0; i < count; ++i) {
    if (KOLCEventListener* listener = listeners_[i]) {
      listener->HandleEvent(event);
      ++reached;
    }
  }
  return reached;
}

bool KOLCEventBus::AddListener(KOLCEventListener* listener) {
  if (listener == nullptr || HasListener(listener))
    return false;
  listeners_.push_back(listener);
  return true;
}

bool KOLCEventBus::RemoveListener(KOLCEventListener* listener) {
  if (listener == nullptr)
    return false;
  const auto it = std::find(listeners_.begin(), listeners_.end(), listener);
  if (it == listeners_.end())
    return false;
  if (deliveryDepth_.load(std::memory_order_relaxed) > 0) {
    *it = nullptr;  // erasing would shift the slots a delivery in progress is walking
    hasEmptySlots_ = true;
  } else {
    listeners_.erase(it);
  }
  return true;
}

bool KOLCEventBus::HasListener(const KOLCEventListener* listener) const {
  return listener != nullptr &&
         std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end();
}

void KOLCEventBus::CompactAfterDelivery() {
  listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), nullptr), listeners_.end());
  hasEmptySlots_ = false;
}
