#pragma once

#include <optional>

/// The length unit of a document.
enum class KVORUnit { Micron = 1, Millimeter, Centimeter, Meter, Kilometer, Mil, Inch, Foot, Yard };

/// A length unit, as its size.
class Gk_Unit {
 public:
  constexpr explicit Gk_Unit(double millimeters = 1.0) : millimeters_(millimeters) {}

  /// The unit's length in millimetres.
  constexpr double factor() const { return millimeters_; }
  /// What a length in this unit is multiplied by to give it in `other`.
  constexpr double mapTo(const Gk_Unit& other) const { return millimeters_ / other.millimeters_; }

 private:
  double millimeters_;
};

Gk_Unit GetGkUnitFromKVORUnit(KVORUnit unit);

/// The unit's length in millimetres.
inline double GetUnitScaleFactor(KVORUnit unit) { return GetGkUnitFromKVORUnit(unit).factor(); }

/// The unit that is `millimeters` long, if there is one.
std::optional<KVORUnit> GetKVORUnitFromScaleFactor(double millimeters);

/// The unit of the running translation's source, when it states one.
std::optional<KVORUnit> get_sending_system_unit();
void set_sending_system_unit(std::optional<KVORUnit> unit);
