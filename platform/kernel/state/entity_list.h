#pragma once

#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <vector>

#include "spline/pointer_index.h"

class ENTITY;

/// Distinct pointers in the order of their adding, with constant-time add, lookup and removal. A
/// removed entry keeps its index. Adding and removing during a walk is safe.
class VOID_LIST {
 public:
  /// The item's index, whether it was there or not; -1 for null.
  int add(const void* item);
  /// -1 when absent.
  int lookup(const void* item) const;
  /// The index it had; -1 when absent.
  int remove(const void* item);
  void clear() { *this = {}; }

  /// The number of indices, those of removed entries included.
  int count() const { return static_cast<int>(items_.size()); }
  /// The number of entries that are still there.
  int iteration_count() const { return count() - removed_; }
  bool empty() const { return iteration_count() == 0; }
  /// Null for a removed entry or a bad index.
  void* operator[](int index) const {
    return index >= 0 && index < count() ? items_[index] : nullptr;
  }

  /// The first index from `index` on whose entry is still there, or else `count()`.
  int skip_removed(int index) const {
    while (index < count() && !items_[index]) ++index;
    return index;
  }

 private:
  void index_all();

  std::vector<void*> items_;
  PointerIndex index_;  ///< Empty while the list is short.
  int removed_ = 0;
};

/// A `VOID_LIST` of entities. A range-for also visits what is added on the way.
class ENTITY_LIST {
 public:
  ENTITY_LIST() = default;
  ENTITY_LIST(std::initializer_list<ENTITY*> entities) { add_all(entities); }
  template <class T>
  explicit ENTITY_LIST(const std::vector<T*>& entities) {
    add_all(entities);
  }

  int add(const ENTITY* entity) { return list_.add(entity); }
  void add(const ENTITY_LIST& other) { add_all(other); }
  template <class Range>
  void add_all(const Range& entities) {
    for (const ENTITY* entity : entities) add(entity);
  }
  /// Adds the entity, and tells whether it was new.
  bool add_new(const ENTITY* entity) {
    const int before = count();
    return add(entity) == before;
  }
  int lookup(const ENTITY* entity) const { return list_.lookup(entity); }
  bool contains(const ENTITY* entity) const { return lookup(entity) >= 0; }
  int remove(const ENTITY* entity) { return list_.remove(entity); }
  void clear() { list_.clear(); }

  int count() const { return list_.count(); }
  int iteration_count() const { return list_.iteration_count(); }
  bool empty() const { return list_.empty(); }
  ENTITY* operator[](int index) const { return static_cast<ENTITY*>(list_[index]); }
  ENTITY* first() const { return *begin(); }

  class iterator {
   public:
    using value_type = ENTITY*;
    using difference_type = std::ptrdiff_t;

    iterator() = default;
    explicit iterator(const VOID_LIST& list) : list_(&list), index_(list.skip_removed(0)) {}
    ENTITY* operator*() const { return static_cast<ENTITY*>((*list_)[index_]); }
    iterator& operator++() {
      index_ = list_->skip_removed(index_ + 1);
      return *this;
    }
    void operator++(int) { ++*this; }
    bool operator==(std::default_sentinel_t) const { return index_ >= list_->count(); }

   private:
    const VOID_LIST* list_ = nullptr;
    int index_ = 0;
  };
  iterator begin() const { return iterator(list_); }
  std::default_sentinel_t end() const { return {}; }

  /// The entries, all known to be of class `T`.
  template <class T = ENTITY>
  std::vector<T*> to_vector() const {
    std::vector<T*> entities;
    entities.reserve(iteration_count());
    for (ENTITY* entity : *this) entities.push_back(static_cast<T*>(entity));
    return entities;
  }

 private:
  VOID_LIST list_;
};
