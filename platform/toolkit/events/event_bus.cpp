#include "toolkit/events/event_bus.h"

#include <atomic>
#include <utility>
#include <vector>

#include "toolkit/base/mutex.h"

namespace {

KVORMutex busMutex;
constinit std::vector<ZEQCEventBus::Subscription*> subscriptions;
std::atomic<bool> anyListener = false;
std::atomic<bool> parallelMode = false;

}  // namespace

void ZEQCEventBus::Fire(const KVOREvent& event) {
  if (!HasListeners()) return;
  const KVORMutex::LockGuard_t lock(busMutex);
  // By index: a listener may subscribe another.
  for (std::size_t i = 0; i < subscriptions.size(); ++i) subscriptions[i]->listener_(event);
}

bool ZEQCEventBus::HasListeners() { return anyListener; }

ZEQCEventBus::Subscription::Subscription(std::function<void(const KVOREvent&)> listener)
    : listener_(std::move(listener)) {
  const KVORMutex::LockGuard_t lock(busMutex);
  subscriptions.push_back(this);
  anyListener = true;
}

ZEQCEventBus::Subscription::~Subscription() {
  const KVORMutex::LockGuard_t lock(busMutex);
  std::erase(subscriptions, this);
  anyListener = !subscriptions.empty();
}

void KVORMTEventBus::SetParallelMode() { parallelMode = true; }
void KVORMTEventBus::SetSingleThreadedMode() { parallelMode = false; }
bool KVORMTEventBus::IsParallelMode() { return parallelMode; }
