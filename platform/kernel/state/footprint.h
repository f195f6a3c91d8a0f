#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "kernel/state/entity.h"

/// The versions of the entities that a remembered result was worked out from, and any values that
/// it depends on besides, in an order that whoever remembers it fixes; 0 where there is nothing.
/// Every change to an entity, a roll back included, gives it a version that it has not had, so the
/// result holds while its footprint is the model's.
template <std::size_t Size>
class version_footprint {
 public:
  version_footprint() = default;
  version_footprint(std::initializer_list<const ENTITY*> entities) {
    for (const ENTITY* entity : entities) note(entity);
  }

  /// Takes the next entity's version, or 0 for null.
  void note(const ENTITY* entity) { versions_[noted_++] = entity ? entity->version() : 0; }
  /// Takes a value that the result depends on besides, by its bits.
  void note_value(std::uint64_t value) { versions_[noted_++] = value; }
  void note_value(double value) { note_value(std::bit_cast<std::uint64_t>(value)); }

  static constexpr std::size_t size() { return Size; }
  std::uint64_t operator[](std::size_t i) const { return versions_[i]; }

  friend bool operator==(const version_footprint& a, const version_footprint& b) {
    return a.versions_ == b.versions_;
  }

 private:
  std::array<std::uint64_t, Size> versions_{};
  std::size_t noted_ = 0;
};
