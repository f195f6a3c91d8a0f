#pragma once

#include <cmath>
#include <numbers>

inline constexpr double KVORPI = std::numbers::pi;

/// The toolkit's tolerances. All are absolute.
struct Gk_Def {
  static constexpr double FuzzPos = 1e-6;    ///< Between positions.
  static constexpr double FuzzReal = 1e-12;  ///< Between plain numbers.
  static constexpr double FuzzKnot = 1e-9;   ///< Between parameters.
  static constexpr double FuzzSnap = 1e-3;   ///< How far a point may be moved onto geometry.
  static constexpr double KVORPI = ::KVORPI;
};

/// Comparisons within a tolerance.
struct Gk_Func {
  static bool equal(double a, double b, double tolerance) { return std::abs(a - b) <= tolerance; }
  static bool lesseq(double a, double b, double tolerance) { return a <= b + tolerance; }
  static bool less(double a, double b, double tolerance) { return a < b - tolerance; }
};
