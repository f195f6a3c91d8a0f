#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "kernel/state/entity.h"

/// What a thread has done to entities since its outermost open block began. Private to the kernel's
/// state: everything else goes through `apiBlock` and the histories.
class change_log {
 public:
  /// An entity's state before a change, a change of its use count, its loss, or else its making;
  /// or, without an entity, the place of the next of `undos`.
  struct change {
    ENTITY* entity;
    std::unique_ptr<ENTITY> saved;
    int uses;
    bool loss = false;
    bool undo = false;
  };

  std::vector<change> changes;
  /// What `undo_with_block` was given, in the order of its places among the changes.
  std::vector<std::function<void()>> undos;
  /// What is to be said once the outermost block has kept its changes.
  std::vector<std::function<void()>> held;
  /// The innermost open block; 0 when nothing is logged. Later blocks have higher numbers.
  std::uint64_t block = 0;
  /// The outermost level of a history whose changes nobody keeps: there, as outside any block,
  /// nothing is logged, while notices are still held.
  std::uint64_t unlogged = 0;

  /// Whether changes made now are logged, to be undone with their block.
  bool logging() const { return block != 0 && block != unlogged; }

  static change_log& current();
  static std::uint64_t next_block();
  /// A version that no entity has had.
  std::uint64_t next_version();

  static void made(ENTITY& entity);
  static void changing(ENTITY& entity);
  /// Losing changes nothing else, so no state is saved for it.
  static void losing(ENTITY& entity);
  /// Returns the new use count.
  static int used(ENTITY& entity, int by);
  static void forget(const ENTITY& entity);
  static void bury(ENTITY& entity);
  static void free_buried();

  /// Undoes the changes from position `start` on, last first.
  void roll_back(std::size_t start);
  /// Drops the states saved from position `start` on of entities that were made in this log:
  /// undone, the log loses them whatever their state. No block that began after `start` may still
  /// be open.
  void drop_states_saved_since(std::size_t start);

 private:
  /// The versions that this thread may still hand out: [nextVersion_, lastVersion_).
  std::uint64_t nextVersion_ = 0, lastVersion_ = 0;
};
