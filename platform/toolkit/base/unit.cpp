/*
 * Converts between unit names and their size in millimetres through one table, read in both
 * directions, and keeps the sending system's unit in a plain global.
 */
#include "toolkit/base/unit.h"

#include <cmath>
#include <utility>

namespace {

constexpr std::pair<KVORUnit, double> kMillimeters[] = {
    {KVORUnit::Micron, 1e-3}, {KVORUnit::Millimeter, 1.0}, {KVORUnit::Centimeter, 10.0},
    {KVORUnit::Meter, 1e3},   {KVORUnit::Kilometer, 1e6},  {KVORUnit::Mil, 0.0254},
    {KVORUnit::Inch, 25.4},   {KVORUnit::Foot, 304.8},     {KVORUnit::Yard, 914.4}};

std::optional<KVORUnit> sendingUnit;

}  // namespace

Gk_Unit GetGkUnitFromKVORUnit(KVORUnit unit) {
  for (const auto& [known, size] : kMillimeters) {
    if (known == unit) return Gk_Unit(size);
  }
  // A unit outside the table counts as one millimetre.
  return Gk_Unit();
}

std::optional<KVORUnit> GetKVORUnitFromScaleFactor(double millimeters) {
  for (const auto& [unit, size] : kMillimeters) {
    // The tolerance grows with the unit: for an inch it is 25.4e-9 mm.
    if (std::abs(millimeters - size) <= 1e-9 * size) return unit;
  }
  return std::nullopt;
}

std::optional<KVORUnit> get_sending_system_unit() { return sendingUnit; }
void set_sending_system_unit(std::optional<KVORUnit> unit) { sendingUnit = unit; }
