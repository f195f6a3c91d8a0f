#pragma once

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "toolkit/base/dynamic_array.h"
#include "toolkit/base/hash.h"
#include "toolkit/base/mutex.h"

/// An open-addressing map with linear probing. It is walked in slot order:
/// `for (auto& [key, value] : map)`.
template <class Key, class Value, class Traits = KVORKeyTraits<Key>>
class KVORHashMap {
 public:
  struct Entry {
    Key key;
    Value value;
  };

  /// Steps over the used slots.
  template <class Slot>
  class Iterator {
   public:
    Iterator(Slot* at, Slot* end) : at_(at), end_(end) { skipFree(); }
    auto& operator*() const { return **at_; }
    Iterator& operator++() {
      ++at_;
      skipFree();
      return *this;
    }
    bool operator==(const Iterator&) const = default;

   private:
    void skipFree() {
      while (at_ != end_ && !*at_) ++at_;
    }
    Slot* at_;
    Slot* end_;
  };

  static constexpr int kDefaultExpected = 12;

  KVORHashMap() : KVORHashMap(kDefaultExpected) {}
  explicit KVORHashMap(int expectedEntries) : slots_(capacityFor(expectedEntries)) {}

  int count() const { return count_; }
  bool empty() const { return count_ == 0; }
  int capacity() const { return static_cast<int>(slots_.size()); }

  bool isUsed(int slot) const { return slots_[slot].has_value(); }
  const Key& keyAt(int slot) const { return slots_[slot]->key; }
  Value& valueAt(int slot) { return slots_[slot]->value; }
  const Value& valueAt(int slot) const { return slots_[slot]->value; }

  /// The slot of the key, or -1.
  int find(const Key& key) const {
    if (slots_.empty()) return -1;
    for (int slot = homeOf(key), tried = 0; tried < capacity() && isUsed(slot); ++tried) {
      if (Traits::equal(key, keyAt(slot))) return slot;
      slot = after(slot);
    }
    return -1;
  }
  bool contains(const Key& key) const { return find(key) >= 0; }

  /// The key's value; `absent` when there is none.
  Value get(const Key& key, Value absent = {}) const {
    const int slot = find(key);
    return slot >= 0 ? valueAt(slot) : absent;
  }

  /// False, keeping the present value, when the key is there already.
  bool add(Key key, Value value) {
    if (static_cast<float>(count_ + 1) > static_cast<float>(capacity()) * kLoadFactor) {
      rehash(2 * capacity());
    }
    if (!insertAt({std::move(key), std::move(value)})) return false;
    ++count_;
    return true;
  }

  /// Replaces the value of a key that is present; an absent key is not added.
  bool set(const Key& key, Value value) {
    const int slot = find(key);
    if (slot >= 0) valueAt(slot) = std::move(value);
    return slot >= 0;
  }

  bool remove(const Key& key) {
    const int freed = find(key);
    if (freed < 0) return false;
    slots_[freed].reset();
    --count_;
    // The entries behind it may have probed past the freed slot.
    for (int slot = after(freed); isUsed(slot); slot = after(slot)) {
      insertAt(*std::exchange(slots_[slot], std::nullopt));
    }
    return true;
  }

  /// Also returns the map to its default capacity.
  void clear() { *this = KVORHashMap(); }

  /// At least one slot is left free, whatever is asked.
  void rehash(int newCapacity) {
    auto old = std::exchange(slots_, Slots(std::max(newCapacity, count_ + 2)));
    for (auto& slot : old) {
      if (slot) insertAt(std::move(*slot));
    }
  }

  auto begin() { return Iterator(slots_.data(), slots_.data() + slots_.size()); }
  auto end() { return Iterator(slots_.data() + slots_.size(), slots_.data() + slots_.size()); }
  auto begin() const { return Iterator(slots_.data(), slots_.data() + slots_.size()); }
  auto end() const {
    return Iterator(slots_.data() + slots_.size(), slots_.data() + slots_.size());
  }

 private:
  using Slots = std::vector<std::optional<Entry>>;
  static constexpr float kLoadFactor = 0.75F;

  static std::size_t capacityFor(int expected) {
    return 1 + 4 * static_cast<std::size_t>(std::max(expected, 0)) / 3;
  }
  int homeOf(const Key& key) const {
    return static_cast<int>(Traits::hash(key) % static_cast<std::uint32_t>(capacity()));
  }
  int after(int slot) const { return slot + 1 == capacity() ? 0 : slot + 1; }

  bool insertAt(Entry entry) {
    int slot = homeOf(entry.key);
    for (; isUsed(slot); slot = after(slot)) {
      if (Traits::equal(entry.key, keyAt(slot))) return false;
    }
    slots_[slot] = std::move(entry);
    return true;
  }

  Slots slots_;
  int count_ = 0;
};

/// The same table without values: a set.
template <class Key, class Traits = KVORKeyTraits<Key>>
class KVORHashList {
 public:
  KVORHashList() = default;
  explicit KVORHashList(int expectedEntries) : table_(expectedEntries) {}

  int count() const { return table_.count(); }
  bool empty() const { return table_.empty(); }
  int capacity() const { return table_.capacity(); }
  bool isUsed(int slot) const { return table_.isUsed(slot); }
  const Key& keyAt(int slot) const { return table_.keyAt(slot); }

  /// The slot of the key, or -1.
  int find(const Key& key) const { return table_.find(key); }
  bool contains(const Key& key) const { return table_.contains(key); }
  /// False when the key is there already.
  bool add(Key key) { return table_.add(std::move(key), true); }
  bool remove(const Key& key) { return table_.remove(key); }
  void clear() { table_.clear(); }
  void rehash(int newCapacity) { table_.rehash(newCapacity); }

  /// The keys, in slot order.
  KVORDynamicArray<Key> keys() const {
    KVORDynamicArray<Key> all;
    all.reserve(count());
    for (const auto& entry : table_) all.push_back(entry.key);
    return all;
  }

 private:
  KVORHashMap<Key, bool, Traits> table_;
};

/// A map that several threads share: each operation holds the lock. A caller that needs several to
/// be one step holds `mutex()` around them.
template <class Key, class Value, class Traits = KVORKeyTraits<Key>>
class KVORMutexHashMap {
 public:
  KVORMutexHashMap() = default;
  explicit KVORMutexHashMap(int expectedEntries) : map_(expectedEntries) {}

  KVORMutex& mutex() const { return mutex_; }

  int count() const {
    const KVORMutex::LockGuard_t lock(mutex_);
    return map_.count();
  }
  bool contains(const Key& key) const {
    const KVORMutex::LockGuard_t lock(mutex_);
    return map_.contains(key);
  }
  Value get(const Key& key, Value absent = {}) const {
    const KVORMutex::LockGuard_t lock(mutex_);
    return map_.get(key, std::move(absent));
  }
  bool add(Key key, Value value) {
    const KVORMutex::LockGuard_t lock(mutex_);
    return map_.add(std::move(key), std::move(value));
  }
  bool set(const Key& key, Value value) {
    const KVORMutex::LockGuard_t lock(mutex_);
    return map_.set(key, std::move(value));
  }
  bool remove(const Key& key) {
    const KVORMutex::LockGuard_t lock(mutex_);
    return map_.remove(key);
  }
  void clear() {
    const KVORMutex::LockGuard_t lock(mutex_);
    map_.clear();
  }
  /// A copy of the entries, to be walked without the lock.
  KVORHashMap<Key, Value, Traits> snapshot() const {
    const KVORMutex::LockGuard_t lock(mutex_);
    return map_;
  }

 private:
  mutable KVORMutex mutex_;
  KVORHashMap<Key, Value, Traits> map_;
};
