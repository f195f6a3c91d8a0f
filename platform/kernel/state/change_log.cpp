#include "kernel/state/change_log.h"

#include <mutex>
#include <utility>
#include <vector>

#include "kernel/state/api_block.h"
#include "kernel/state/births.h"

namespace {

/// The lists of the entities that have been lost at some time, and not yet freed: one a thread, so
/// that losing an entity takes no lock and writes no memory that other threads write too.
class Graveyards {
 public:
  /// Never destroyed: pool threads may end after every other static object.
  static Graveyards& all() {
    static auto* const graveyards = new Graveyards;
    return *graveyards;
  }

  void open(ENTITY** head) {
    const std::lock_guard lock(mutex_);
    heads_.push_back(head);
  }

  /// What lies in it waits among the deserted lists, which are freed with the rest.
  void close(ENTITY** head) {
    const std::lock_guard lock(mutex_);
    std::erase(heads_, head);
    if (*head) deserted_.push_back(std::exchange(*head, nullptr));
  }

  /// Empties every list; no other thread may be losing entities meanwhile.
  std::vector<ENTITY*> gather() {
    const std::lock_guard lock(mutex_);
    std::vector<ENTITY*> lists = std::exchange(deserted_, {});
    for (ENTITY** head : heads_) {
      if (*head) lists.push_back(std::exchange(*head, nullptr));
    }
    return lists;
  }

 private:
  std::mutex mutex_;
  std::vector<ENTITY**> heads_;
  std::vector<ENTITY*> deserted_;
};

class OwnGraveyard {
 public:
  OwnGraveyard() { Graveyards::all().open(&head_); }
  OwnGraveyard(const OwnGraveyard&) = delete;
  OwnGraveyard& operator=(const OwnGraveyard&) = delete;
  ~OwnGraveyard() { Graveyards::all().close(&head_); }

  ENTITY*& head() { return head_; }

 private:
  ENTITY* head_ = nullptr;
};

ENTITY*& ownGraveyard() {
  static thread_local OwnGraveyard graveyard;
  return graveyard.head();
}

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
  ENTITY*& graveyard = ownGraveyard();
  entity.nextBuried_ = std::exchange(graveyard, &entity);
}

void change_log::free_buried() {
  for (ENTITY* next : Graveyards::all().gather()) {
    while (next) {
      ENTITY* entity = std::exchange(next, next->nextBuried_);
      if (entity->lost_) {
        delete entity;
      } else {
        entity->buried_ = false;
      }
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
