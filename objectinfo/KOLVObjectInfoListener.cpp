#include "KOLVObjectInfoListener.h"

#include <chrono>
#include <cstddef>
#include <iterator>
#include <utility>

#include "KOLCEvent.h"
#include "KOLCEventBus.h"
#include "KOLVFailureInfoEvent.h"
#include "KOLVFilePath.h"
#include "KOLVObjectInfoData.h"
#include "KOLVObjectInfoEventText.h"
#include "KOLVSourceCreatedObjectInfoEvent.h"
#include "KOLVSourceDiscardedObjectInfoEvent.h"
#include "KOLVSourceFileExtensionInfoEvent.h"
#include "KOLVSourceFilePathInfoEvent.h"
#include "KOLVSourceRealObjectInfoEvent.h"
#include "KOLVString.h"
#include "KOLVTranslationOptionInfoEvent.h"
#include "KOLVTranslationTypeInfoEvent.h"
#include "KOLVTypedFirePath.h"

namespace {

using Data = KOLVObjectInfoData;

using kolv_objectinfo::TypedFirePath;

// How a typed source event counts in its type's tally: from the text that Fire's own event
// holds in place (no string is made for a type the store knows), else from the event's string.
template <class Event, void (*countText)(Data&, const char*),
          void (Data::*countType)(const KOLVString&)>
bool RecordType(Event& source, Data& data) {
  if (const char* text = TypedFirePath::InPlaceText(source)) {
    countText(data, text);
  } else if (source.HasType()) {
    (data.*countType)(source.GetType());
  } else {
    return false;
  }
  return true;
}

// Created and read events: a typed event counts in its type's tally, an untyped one in the
// plain counter; neither counts in both.
template <class Event, void (*countText)(Data&, const char*),
          void (Data::*countType)(const KOLVString&), void (Data::*countUntyped)()>
void RecordSourceObject(KOLCEvent& event, Data& data) {
  if (!RecordType<Event, countText, countType>(static_cast<Event&>(event), data))
    (data.*countUntyped)();
}

// An event that only counts: product, product instance and geometry.
template <void (Data::*count)()>
void Count(KOLCEvent& /*event*/, Data& data) {
  (data.*count)();
}

// A typed discard counts 1 for its type whatever its count; an untyped one adds its count.
void RecordDiscarded(KOLCEvent& event, Data& data) {
  auto& discarded = static_cast<KOLVSourceDiscardedObjectInfoEvent&>(event);
  if (!RecordType<KOLVSourceDiscardedObjectInfoEvent, TypedFirePath::IncrementDiscardMap,
                  &Data::IncrementDiscardMap>(discarded, data))
    data.IncrementSourceDiscardedObjectCount(discarded.GetDiscardedObjCount());
}

void RecordOption(KOLCEvent& event, Data& data) {
  KOLVString option;
  KOLVString value;
  static_cast<KOLVTranslationOptionInfoEvent&>(event).GetOptionAndValue(option, value);
  data.AddOptionToArray(option, value);
}

void RecordFileExtension(KOLCEvent& event, Data& data) {
  KOLVString extension = static_cast<KOLVSourceFileExtensionInfoEvent&>(event).GetFileExtension();
  data.SetSourceFileExtension(extension);
}

void RecordTranslationType(KOLCEvent& event, Data& data) {
  KOLVString type = static_cast<KOLVTranslationTypeInfoEvent&>(event).GetTranslationType();
  data.SetTranslationType(type);
}

void RecordFilePath(KOLCEvent& event, Data& data) {
  KOLVFilePath path = static_cast<KOLVSourceFilePathInfoEvent&>(event).GetSourceFilePath();
  data.SetSourceFilePath(path);
}

void RecordFailure(KOLCEvent& event, Data& data) {
  KOLVString koReason;
  KOLVString pid;
  static_cast<KOLVFailureInfoEvent&>(event).GetKOReasonAndPID(koReason, pid);
  data.SetKOReasonAndPID(koReason, pid);
}

// The steady clock in signed 64-bit nanoseconds; the timing events carry no time of their own.
Data::TimePoint Now() {
  return std::chrono::time_point_cast<Data::TimePoint::duration>(std::chrono::steady_clock::now());
}

void RecordStart(KOLCEvent& /*event*/, Data& data) {
  data.StoreTranslationStartTime(Now());
}

// Measured from the stored start (the clock's epoch when there was none), which stays as it
// is: a later end measures from the same start again.
void RecordEnd(KOLCEvent& /*event*/, Data& data) {
  const Data::TimePoint now = Now();
  const long long elapsed = (now - data.GetTranslationStartTime()).count();
  data.StoreTotalTranslationTime(Data::Seconds(static_cast<double>(elapsed) / 1000000000.0));
}

// What the listener does with each event it knows: the event's name, and how an event of that
// name changes the store. The names differ, so an event matches one row at most. The library's
// own events are named with these very texts, so IsA recognises them by address before it
// compares any character; the host's four info events are known by their names alone.
struct Row {
  const char* name;
  void (*record)(KOLCEvent& event, Data& data);
};

constexpr Row kRows[] = {
    {kolv_objectinfo::kSourceCreatedName,
     RecordSourceObject<KOLVSourceCreatedObjectInfoEvent, TypedFirePath::IncrementCreateMap,
                        &Data::IncrementCreateMap, &Data::IncrementSourceCreatedObjectCount>},
    {kolv_objectinfo::kSourceRealName,
     RecordSourceObject<KOLVSourceRealObjectInfoEvent, TypedFirePath::IncrementReadMap,
                        &Data::IncrementReadMap, &Data::IncrementSourceRealObjectCount>},
    {kolv_objectinfo::kSourceDiscardedName, RecordDiscarded},
    {kolv_objectinfo::kTargetProductName, Count<&Data::IncrementTargetProductCount>},
    {kolv_objectinfo::kTargetProductInstanceName,
     Count<&Data::IncrementTargetProductInstanceCount>},
    {kolv_objectinfo::kTargetGeometryName, Count<&Data::IncrementTargetGeometryObjectCount>},
    {"KOLVTranslationOptionInfoEvent", RecordOption},
    {"KOLVSourceFileExtensionInfoEvent", RecordFileExtension},
    {"KOLVTranslationTypeInfoEvent", RecordTranslationType},
    {kolv_objectinfo::kTimeStartName, RecordStart},
    {kolv_objectinfo::kTimeEndName, RecordEnd},
    {"KOLVSourceFilePathInfoEvent", RecordFilePath},
    {kolv_objectinfo::kFailureName, RecordFailure},
};

// Tests `event` against the rows in table order, up to the first whose name matches: no later
// row could match as well. Written out row by row (a fold over the rows' indices) rather than
// as a loop, so that each name is a constant where IsA is inlined: a name of another length
// is refused without being measured first, and the row's function is called directly. IsA
// writes nothing through the name it is given.
template <std::size_t... I>
void Dispatch(KOLCEvent& event, Data& data, std::index_sequence<I...> /*rows*/) {
  (void)((event.IsA(const_cast<char*>(kRows[I].name)) && (kRows[I].record(event, data), true)) ||
         ...);
}

}  // namespace

KOLVObjectInfoListener::KOLVObjectInfoListener() : objectInfoData(nullptr) {
  Attach(nullptr);
}

KOLVObjectInfoListener::KOLVObjectInfoListener(const KOLVObjectInfoListener& other)
    : KOLCEventListener(other), objectInfoData(nullptr) {
  Attach(other.objectInfoData);
}

KOLVObjectInfoListener& KOLVObjectInfoListener::operator=(const KOLVObjectInfoListener& other) {
  // The host's listener base promises no assignment, and this one's bus entry stays as it
  // is: only the figures are copied.
  if (this != &other) {
    *objectInfoData = *other.objectInfoData;
  }
  return *this;
}

KOLVObjectInfoListener::~KOLVObjectInfoListener() {
  KOLCEventBus::GetEventBus().RemoveListener(this);
  delete objectInfoData;
  objectInfoData = nullptr;
}

void KOLVObjectInfoListener::Attach(const KOLVObjectInfoData* source) {
  KOLCEventBus& bus = KOLCEventBus::GetEventBus();
  bus.AddListener(this);
  try {
    objectInfoData = source != nullptr ? new KOLVObjectInfoData(*source) : new KOLVObjectInfoData();
  } catch (...) {
    bus.RemoveListener(this);  // no event may reach a listener that does not exist
    throw;
  }
}

void KOLVObjectInfoListener::HandleEvent(KOLCEvent& event) {
  if (objectInfoData == nullptr)
    return;  // an event posted while the store is being made
  Dispatch(event, *objectInfoData, std::make_index_sequence<std::size(kRows)>());
}

void KOLVObjectInfoListener::GetObjectInfoData(KOLVObjectInfoData*& data) {
  data = objectInfoData;
}
