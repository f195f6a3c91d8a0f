#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "toolkit/base/dynamic_array.h"

/// The entities that an operation copied, each with its copy.
class KVOROldToNewMapping {
 public:
  class EntityReplacementCallback_t;

  /// One change that a callback has found it must make. The record is the callback's own.
  struct ReplacementData_t {
    EntityReplacementCallback_t* callback = nullptr;
    void* data = nullptr;
  };

  /// An entity whose loss `callback`, if there is one, wants to hear of.
  struct LossCallbackData_t {
    void* entity = nullptr;
    EntityReplacementCallback_t* callback = nullptr;
    void* data = nullptr;
    std::string_view typeName;  ///< The kernel's name of the entity's class.
  };

  using Replacements = KVORDynamicArray<ReplacementData_t>;
  using LossRecords = KVORDynamicArray<LossCallbackData_t>;

  /// Something that holds entities, and follows them when they are copied or lost.
  class EntityReplacementCallback_t {
   public:
    /// Appends a record for each change that `mapping` calls for. May run on several threads.
    virtual void Find(const KVOROldToNewMapping& mapping, Replacements& replacements) = 0;
    virtual void FinalizeFindReplaceData() = 0;
    /// Appends the entities to be watched.
    virtual void RetrieveLossCallbackEntities(LossRecords& records) = 0;
    /// May run on several threads.
    virtual void EntityLost(const LossCallbackData_t& record) = 0;
    virtual void FinalizeLossCallback() = 0;
    /// Makes the change, and frees the record.
    virtual void ReplaceItem(const ReplacementData_t& replacement) = 0;
    virtual ~EntityReplacementCallback_t() = default;

    /// Hands each record to the callback that made it, and empties the array.
    void Replace(Replacements& replacements) {
      for (const ReplacementData_t& item : replacements) item.callback->ReplaceItem(item);
      replacements.clear();
    }
  };

  explicit KVOROldToNewMapping(int expectedEntries = 0) {
    if (expectedEntries <= 0) return;
    copies_.reserve(static_cast<std::size_t>(expectedEntries));
    makeRoomFor(copies_.capacity());
  }

  /// A second copy of one entity takes the place of the first.
  void Add(const void* oldEntity, void* newEntity) {
    makeRoomFor(copies_.size() + 1);
    int& index = slots_[slotOf(oldEntity)];
    if (index != kFree) {
      copies_[index].second = newEntity;
      return;
    }
    index = static_cast<int>(copies_.size());
    copies_.emplace_back(oldEntity, newEntity);
  }
  void Remove(const void* oldEntity) {
    const int index = indexOf(oldEntity);
    if (index == kFree) return;
    copies_.erase(copies_.begin() + index);
    reindex(slots_.size());
  }
  /// Null when the entity is not mapped.
  void* Get(const void* oldEntity) const {
    const int index = indexOf(oldEntity);
    return index == kFree ? nullptr : copies_[index].second;
  }

  /// Each entity with its copy, in the order of their adding.
  auto begin() const { return copies_.begin(); }
  auto end() const { return copies_.end(); }

 private:
  static constexpr int kFree = -1;

  int indexOf(const void* entity) const { return slots_.empty() ? kFree : slots_[slotOf(entity)]; }

  /// Open addressing: a deep copy maps every entity that it makes, and an allocation for each would
  /// cost as much as the copy of a small one.
  std::size_t slotOf(const void* entity) const {
    constexpr std::uint64_t kGoldenRatio = 0x9e3779b97f4a7c15;
    const std::size_t mask = slots_.size() - 1;
    std::size_t slot = (reinterpret_cast<std::uintptr_t>(entity) * kGoldenRatio >> 32) & mask;
    while (slots_[slot] != kFree && copies_[slots_[slot]].first != entity) slot = (slot + 1) & mask;
    return slot;
  }

  /// Keeps the slots at most half full.
  void makeRoomFor(std::size_t entries) {
    if (2 * entries > slots_.size()) reindex(std::bit_ceil(4 * entries));
  }

  void reindex(std::size_t slots) {
    slots_.assign(slots, kFree);
    for (int index = 0; index < static_cast<int>(copies_.size()); ++index)
      slots_[slotOf(copies_[index].first)] = index;
  }

  std::vector<std::pair<const void*, void*>> copies_;
  std::vector<int> slots_;
};
