#pragma once

#include <vector>

#include "toolkit/base/point.h"

/// Readers take both `Closed` and `Periodic` as "closes on itself, and the parameter wraps".
enum class KVORClosureType { Unknown = 0, Open = 1, Closed = 2, Periodic = 3 };

constexpr bool wrapsAround(KVORClosureType closure) {
  return closure == KVORClosureType::Closed || closure == KVORClosureType::Periodic;
}

/// A NURBS curve as exporters hand it out. The multiplicities add up to points + degree + 1.
template <class Point>
struct KVORNurbsData {
  int degree = 0;
  std::vector<Point> points;  ///< Not multiplied by their weights.
  std::vector<double> knots;  ///< Distinct and ascending.
  std::vector<int> multiplicities;
  std::vector<double> weights;  ///< Empty when not rational.
  KVORClosureType closure = KVORClosureType::Unknown;
};
using KVORNurbsCurveData = KVORNurbsData<KVORPoint3D>;
using KVORNurbsPCurveData = KVORNurbsData<KVORPoint2D>;

/// A NURBS surface as exporters hand it out; each direction is like a curve's.
struct KVORNurbsSurfaceData {
  int uDegree = 0, vDegree = 0;
  int uCount = 0, vCount = 0;
  std::vector<KVORPoint3D> points;  ///< Point (i, j) is at i * vCount + j.
  std::vector<double> weights;      ///< Empty when not rational.
  std::vector<double> uKnots, vKnots;
  std::vector<int> uMultiplicities, vMultiplicities;
  KVORClosureType uClosure = KVORClosureType::Unknown, vClosure = KVORClosureType::Unknown;
};
