#include "qe_numbering.h"

#include <cstddef>
#include <utility>

#include "kernel/attributes/named.h"
#include "toolkit/qelm/attrib_transfer.h"

namespace {

constexpr const char* kNumberName = "ATTRIB_XQELM_ID";

thread_local Qe_DeferredNumbers* deferral = nullptr;

}  // namespace

Qe_DeferNumbersScope::Qe_DeferNumbersScope(Qe_DeferredNumbers& numbers)
    : outer_(std::exchange(deferral, &numbers)) {}

Qe_DeferNumbersScope::~Qe_DeferNumbersScope() { deferral = outer_; }

void numberInTurn(KVORAtomicCounter& counter, ENTITY& entity) {
  if (!deferral) {
    Qe_AttribTransfer::setID(&entity, counter.AtomicIncrement());
    return;
  }
  Qe_AttribTransfer::setID(&entity, 0);
  deferral->places_.push_back({&counter, &entity});
}

void Qe_DeferredNumbers::settle() {
  // The entities were made on other threads, and lie far apart: each is asked for some way ahead,
  // and its first attribute once the entity has come.
  constexpr std::size_t kAhead = 8;
  for (std::size_t i = 0; i < places_.size(); ++i) {
    if (i + kAhead < places_.size()) prefetch_entity(places_[i + kAhead].entity);
    if (i + kAhead / 2 < places_.size()) prefetch_entity(places_[i + kAhead / 2].entity->attrib());
    const Place& place = places_[i];
    const int number = place.counter->AtomicIncrement();
    if (place.entity->is_lost()) continue;
    if (auto* held = as<ATTRIB_GEN_INTEGER>(find_named_attrib(place.entity, kNumberName)))
      held->set_value(number);
  }
  places_.clear();
}
