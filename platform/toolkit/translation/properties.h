#pragma once

#include <array>
#include <optional>

#include "toolkit/base/kvor_string.h"

/// Red, green, blue and alpha, each from 0 to 1.
using KVORColor = std::array<double, 4>;

enum class KVORPropertyValueType { Unknown = 0, Int = 1, Double = 2, String = 3, Bool = 4 };

/// A named value, in text: a parameter of a note or material, or a user property.
struct KVORProperty {
  KVORString name;
  KVORString value;
  KVORPropertyValueType type = KVORPropertyValueType::Unknown;
};

/// What the source system measured, in its own unit. A measure that is not positive is unknown.
struct KVORValidationProperties {
  double volume = -1.0;
  double area = -1.0;
  double length = -1.0;
  std::optional<std::array<double, 3>> centroid;
};
