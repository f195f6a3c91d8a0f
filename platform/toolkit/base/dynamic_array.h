#pragma once

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

/// The toolkit's growable array: a standard vector, with the operations that the connectors share.
template <class T>
class KVORDynamicArray : public std::vector<T> {
 public:
  using std::vector<T>::vector;
  KVORDynamicArray() = default;
  KVORDynamicArray(std::vector<T> elements) : std::vector<T>(std::move(elements)) {}

  int count() const { return static_cast<int>(this->size()); }
  bool hasIndex(int index) const { return index >= 0 && index < count(); }
  bool contains(const T& value) const { return std::ranges::find(*this, value) != this->end(); }

  void append(T value) { this->push_back(std::move(value)); }
  bool appendDefaults(int n) {
    this->resize(this->size() + std::max(n, 0));
    return true;
  }
  /// `other` may be this array.
  void appendAll(const std::vector<T>& other) {
    for (std::size_t i = 0, n = other.size(); i < n; ++i) this->push_back(other[i]);
  }
  void insertAt(int index, T value) { this->insert(this->begin() + index, std::move(value)); }
  void removeAt(int index) { this->erase(this->begin() + index); }

  /// Inserts into an ascending array. False, and no change, when the value is there already.
  bool InsertSortedUnique(const T& value) {
    const auto place = std::lower_bound(this->begin(), this->end(), value, std::less<>());
    if (place != this->end() && *place == value) return false;
    this->insert(place, value);
    return true;
  }
};
