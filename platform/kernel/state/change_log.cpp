#include "kernel/state/change_log.h"

#include "kernel/state/api_block.h"
#include "kernel/state/births.h"

namespace {

/// The head of the list of entities that have been lost at some time, and not yet freed.
std::atomic<ENTITY*> graveyard = nullptr;

}  // namespace

change_log& change_log::current() {
  static thread_local change_log log;
  return log;
}

std::uint64_t change_log::next_block() {
  static std::atomic<std::uint64_t> last = 0;
  return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

void change_log::made(ENTITY& entity) {
  births::note(entity);
  change_log& log = current();
  entity.stamp_ = log.block;
  if (log.block) log.changes.push_back({&entity, nullptr, 0});
}

void change_log::changing(ENTITY& entity) {
  change_log& log = current();
  if (entity.stamp_ >= log.block) return;
  log.changes.push_back({&entity, std::unique_ptr<ENTITY>(entity.make_copy()), 0});
  entity.stamp_ = log.block;
}

void change_log::losing(ENTITY& entity) {
  change_log& log = current();
  if (entity.stamp_ < log.block) log.changes.push_back({&entity, nullptr, 0, true});
  bury(entity);
}

int change_log::used(ENTITY& entity, int by) {
  change_log& log = current();
  if (log.block) log.changes.push_back({&entity, nullptr, by});
  return entity.uses_ += by;
}

void change_log::forget(const ENTITY& entity) {
  births::forget(entity);
  for (change& c : current().changes) {
    if (c.entity == &entity) c.entity = nullptr;
  }
}

void change_log::bury(ENTITY& entity) {
  entity.lost_ = true;
  if (std::exchange(entity.buried_, true)) return;
  entity.nextBuried_ = graveyard.load(std::memory_order_relaxed);
  while (!graveyard.compare_exchange_weak(entity.nextBuried_, &entity)) {
  }
}

void change_log::free_buried() {
  for (ENTITY* next = graveyard.exchange(nullptr); next;) {
    ENTITY* entity = std::exchange(next, next->nextBuried_);
    if (entity->lost_) {
      delete entity;
    } else {
      entity->buried_ = false;
    }
  }
}

void change_log::roll_back(std::size_t start) {
  for (; changes.size() > start; changes.pop_back()) {
    const auto& [entity, saved, uses, loss] = changes.back();
    if (!entity) continue;
    if (uses != 0) {
      entity->uses_ -= uses;
      continue;
    }
    if (saved) {
      entity->restore_from(*saved);
    } else if (loss) {
      entity->lost_ = false;
    } else {
      bury(*entity);
    }
    entity->roll_notify();
  }
}

transaction::transaction()
    : start_(change_log::current().changes.size()),
      outerBlock_(std::exchange(change_log::current().block, change_log::next_block())) {}

transaction::~transaction() {
  change_log& log = change_log::current();
  if (!committed_) log.roll_back(start_);
  log.block = outerBlock_;
  if (!log.block) log.changes.clear();
}

void free_lost_entities() {
  if (!change_log::current().block && !births::recording()) change_log::free_buried();
}
