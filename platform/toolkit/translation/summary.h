#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

/// Named counts of what an import made, in the order in which they were first added.
class KVORDefaultImporterSummary {
 public:
  struct Item {
    std::string name;
    int count = 0;
  };

  /// A name that is there already takes the new count.
  void AddItem(std::string_view name, int count);
  /// 0 for a name that is not there.
  int GetCount(std::string_view name) const;
  const std::vector<Item>& GetItems() const { return items_; }

 private:
  std::vector<Item> items_;
};
