#pragma once

#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

#include "spline/pointer_index.h"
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
    indices_.reserve(copies_.capacity());
  }

  /// A second copy of one entity takes the place of the first.
  void Add(const void* oldEntity, void* newEntity) {
    int& index = indices_[oldEntity];
    if (index != PointerIndex::kNone) {
      copies_[index].second = newEntity;
      return;
    }
    index = static_cast<int>(copies_.size());
    copies_.emplace_back(oldEntity, newEntity);
  }
  void Remove(const void* oldEntity) {
    const int index = indices_.find(oldEntity);
    if (index == PointerIndex::kNone) return;
    copies_.erase(copies_.begin() + index);
    indices_.clear();
    indices_.reserve(copies_.size());
    for (int i = 0; i < static_cast<int>(copies_.size()); ++i) indices_[copies_[i].first] = i;
  }
  /// Null when the entity is not mapped.
  void* Get(const void* oldEntity) const {
    const int index = indices_.find(oldEntity);
    return index == PointerIndex::kNone ? nullptr : copies_[index].second;
  }

  /// Each entity with its copy, in the order of their adding.
  auto begin() const { return copies_.begin(); }
  auto end() const { return copies_.end(); }

 private:
  std::vector<std::pair<const void*, void*>> copies_;
  /// A deep copy maps every entity that it makes.
  PointerIndex indices_;
};
