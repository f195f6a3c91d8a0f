#pragma once

#include <string_view>
#include <unordered_map>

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

  explicit KVOROldToNewMapping(int expectedEntries = 0) { copies_.reserve(expectedEntries); }

  void Add(const void* oldEntity, void* newEntity) { copies_[oldEntity] = newEntity; }
  void Remove(const void* oldEntity) { copies_.erase(oldEntity); }
  /// Null when the entity is not mapped.
  void* Get(const void* oldEntity) const {
    const auto found = copies_.find(oldEntity);
    return found != copies_.end() ? found->second : nullptr;
  }

  auto begin() const { return copies_.begin(); }
  auto end() const { return copies_.end(); }

 private:
  std::unordered_map<const void*, void*> copies_;
};
