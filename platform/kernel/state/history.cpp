/*
 * Swaps a work item's change log with the calling thread's for a scope, then swaps it back, so
 * that the changes wait in the history until a merge moves them into the log that is current
 * there.
 */
#include "kernel/state/history.h"

#include <iterator>
#include <utility>

#include "kernel/state/api_block.h"
#include "kernel/state/change_log.h"
#include "kernel/state/live_links.h"

HISTORY_STREAM::HISTORY_STREAM(bool keepsChanges)
    : log_(std::make_unique<change_log>()), keepsChanges_(keepsChanges) {}
HISTORY_STREAM::~HISTORY_STREAM() = default;

void merge_child_state(HISTORY_STREAM& child) {
  auto changes = std::move(child.log_->changes);
  auto undos = std::exchange(child.log_->undos, {});
  auto notices = std::exchange(child.log_->held, {});
  change_log& log = change_log::current();
  // With no block open here, the changes and undos are dropped on return, yet the notices still go
  // to `after_block`.
  if (log.block) {
    // One growth of the log for the whole history, not one check an entry.
    log.changes.insert(log.changes.end(), std::make_move_iterator(changes.begin()),
                       std::make_move_iterator(changes.end()));
    log.undos.insert(log.undos.end(), std::make_move_iterator(undos.begin()),
                     std::make_move_iterator(undos.end()));
  }
  for (auto& notice : notices) after_block(std::move(notice));
}

history_scope::history_scope(HISTORY_STREAM& history, const modeler_state& state)
    : history_(history) {
  // `outerState_` has already taken the thread's old values in its own constructor, which must run
  // before this overwrites them.
  state.activate();
  history_.log_->block = change_log::next_block();
  history_.log_->unlogged = history_.keepsChanges_ ? 0 : history_.log_->block;
  start_ = history_.log_->changes.size();
  std::swap(change_log::current(), *history_.log_);
}

history_scope::~history_scope() {
  // Needs the item's log to be current, so it comes before the swap.
  change_log::current().drop_states_saved_since(start_);
  std::swap(change_log::current(), *history_.log_);
  outerState_.activate();
}

pool_pass_scope::pool_pass_scope() { live_links::pass_began(); }

pool_pass_scope::~pool_pass_scope() { live_links::pass_ended(!change_log::current().block); }
