/*
 * Logs what each thread does to entities inside nested blocks, so that a failed block is undone by
 * walking its part of the log backwards. A transaction remembers the log's length and takes a new
 * block number, and an entity's stamp is compared with that number to tell whether its state still
 * has to be saved. When the outermost block ends, the log is emptied and the held notices are
 * given. Lost entities wait on a list shared by all threads until they are freed.
 */
#include "kernel/state/change_log.h"

#include <algorithm>
#include <exception>

#include "kernel/state/api_block.h"
#include "kernel/state/births.h"
#include "kernel/state/live_links.h"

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

std::uint64_t change_log::next_version() {
  // Each thread takes a run of versions at a time, so that changes on many threads do not meet.
  constexpr std::uint64_t kRun = 1 << 16;
  // Starting at 1 keeps 0 from being handed out: the first run is 1 to 65536, and the next begins
  // at 65537.
  static std::atomic<std::uint64_t> runs = 1;
  if (nextVersion_ == lastVersion_) {
    nextVersion_ = runs.fetch_add(kRun, std::memory_order_relaxed);
    lastVersion_ = nextVersion_ + kRun;
  }
  return nextVersion_++;
}

void change_log::made(ENTITY& entity) {
  births::note(entity);
  live_links::note_made(entity);
  change_log& log = current();
  entity.stamp_ = log.block;
  entity.version_ = log.next_version();
  if (log.logging()) log.changes.push_back({&entity, nullptr, 0});
}

void change_log::changing(ENTITY& entity) {
  change_log& log = current();
  entity.version_ = log.next_version();
  // A stamp from a later block counts too. If block 7 inside block 5 saved the entity and was
  // kept, a change back in block 5 finds 7 >= 5: the log already holds the state from before block
  // 7.
  if (entity.stamp_ >= log.block) return;
  if (log.logging())
    log.changes.push_back({&entity, std::unique_ptr<ENTITY>(entity.make_copy()), 0});
  entity.stamp_ = log.block;
}

void change_log::losing(ENTITY& entity) {
  change_log& log = current();
  // An entity made or saved in this block needs no entry of its own: undoing its making buries it
  // anyway, and restoring its saved state brings back the `lost_` of that time.
  if (entity.stamp_ < log.block && log.logging())
    log.changes.push_back({&entity, nullptr, 0, true});
  bury(entity);
}

int change_log::used(ENTITY& entity, int by) {
  change_log& log = current();
  if (log.logging()) log.changes.push_back({&entity, nullptr, by});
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
  // Undoing a loss clears `lost_` but leaves the entity on the list, so one lost a second time
  // must not be linked in again.
  if (std::exchange(entity.buried_, true)) return;
  entity.nextBuried_ = graveyard.load(std::memory_order_relaxed);
  while (!graveyard.compare_exchange_weak(entity.nextBuried_, &entity)) {
  }
}

void change_log::free_buried() {
  for (ENTITY* next = graveyard.exchange(nullptr); next;) {
    // The next link is read before the entity that holds it is deleted.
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
    const auto& [entity, saved, uses, loss, undo] = changes.back();
    // Tested before the entity, because the mark of an undo has none. The marks and `undos` grow
    // together, so the last action belongs to this mark.
    if (undo) {
      const std::function<void()> action = std::move(undos.back());
      undos.pop_back();
      action();
      continue;
    }
    if (!entity) continue;
    if (uses != 0) {
      // Taken off directly rather than through `used`, which would log it again. A logged +1
      // becomes a -1, and reaching zero here loses nothing.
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
    entity->version_ = next_version();
    entity->roll_notify();
  }
}

void change_log::drop_states_saved_since(std::size_t start) {
  const auto saved = [](const change& c) { return c.entity && c.saved; };
  if (std::none_of(changes.begin() + static_cast<std::ptrdiff_t>(start), changes.end(), saved))
    return;
  const auto isMaking = [](const change& c) {
    return c.entity && !c.saved && c.uses == 0 && !c.loss && !c.undo;
  };
  // Makings are sought in the whole log, as an entity may have been made before `start` and saved
  // after it.
  std::vector<const ENTITY*> made;
  for (const change& c : changes) {
    if (isMaking(c)) made.push_back(c.entity);
  }
  std::ranges::sort(made);
  // Undone, such an entity is lost, and told so, after its making; nothing reads it in between.
  // Other changes keep their order, and so do the places of the undos among them.
  const auto erased = std::remove_if(
      changes.begin() + static_cast<std::ptrdiff_t>(start), changes.end(),
      [&](const change& c) { return saved(c) && std::ranges::binary_search(made, c.entity); });
  changes.erase(erased, changes.end());
}

transaction::transaction()
    : start_(change_log::current().changes.size()),
      heldStart_(change_log::current().held.size()),
      outerBlock_(std::exchange(change_log::current().block, change_log::next_block())),
      uncaught_(std::uncaught_exceptions()) {}

transaction::~transaction() {
  change_log& log = change_log::current();
  if (!committed_) {
    log.roll_back(start_);
    log.held.resize(heldStart_);
  }
  log.block = outerBlock_;
  if (log.block == log.unlogged && log.block) {
    // What the blocks inside kept is wanted by nobody once they have all ended.
    log.changes.clear();
    log.undos.clear();
    return;
  }
  if (log.block) return;
  if constexpr (live_links::kChecked) {
    if (live_links::check_owed() ||
        std::ranges::any_of(log.changes, [](const change_log::change& c) {
          return c.entity && c.entity->is_lost();
        }))
      live_links::assert_none_to_lost();
  }
  log.changes.clear();
  log.undos.clear();
  // The notices are moved out first, with the block already closed and the log empty, so that a
  // notice may open blocks or hold notices itself without disturbing this loop.
  const std::vector<std::function<void()>> notices = std::exchange(log.held, {});
  // While an exception passes, the translation is over: nobody is left to hear them.
  if (std::uncaught_exceptions() > uncaught_) return;
  for (const std::function<void()>& notice : notices) notice();
}

void after_block(std::function<void()> notice) {
  change_log& log = change_log::current();
  if (log.block) {
    log.held.push_back(std::move(notice));
  } else {
    notice();
  }
}

void undo_with_block(std::function<void()> undo) {
  change_log& log = change_log::current();
  if (!log.logging()) return;
  log.undos.push_back(std::move(undo));
  log.changes.push_back({.entity = nullptr, .saved = nullptr, .uses = 0, .undo = true});
}

bool api_block_open() { return change_log::current().block != 0; }

void free_lost_entities() {
  // The record of births keeps bare pointers, which freeing would leave dangling.
  if (change_log::current().block || births::recording()) return;
  live_links::assert_none_to_lost();
  change_log::free_buried();
}
