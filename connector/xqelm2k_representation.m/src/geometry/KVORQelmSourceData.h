#pragma once

#include <vector>

#include "kernel/math/vector.h"
#include "qe_value_types.h"
#include "toolkit/base/gk_def.h"

// Reading the numbers of a source, which may be anything.

inline ZEQposition mappedPosition(const KVORMorph3D& morph, const KVORPoint3D& point) {
  return Qe_Pt3(morph.mapPosition(point)).position();
}

inline ZEQvector mappedVector(const KVORMorph3D& morph, const KVORPoint3D& vector) {
  return Qe_Pt3(morph.mapDirection(vector)).vector();
}

/// Whether `v` can be normalised, however short it is.
inline bool isDirection(const ZEQvector& v) { return std::isnormal(v.len_sq()); }

/// Whether two directions span a plane.
inline bool isFrame(const ZEQvector& a, const ZEQvector& b) {
  return isDirection(a) && isDirection(b) && !biparallel(a, b);
}

/// Whether a length is finite and can be divided by.
inline bool isExtent(double length) {
  return std::isfinite(length) && std::abs(length) > Gk_Def::FuzzReal;
}

/// Whether a parameter map can be inverted.
inline bool isInvertible(const Gk_LinMap& map) {
  return std::isnormal(map.scale()) && std::isfinite(map.shift());
}

/// The weights of toolkit control points.
inline std::vector<double> weightsOf(const auto& controlPoints) {
  std::vector<double> weights;
  weights.reserve(controlPoints.size());
  for (const auto& point : controlPoints) weights.push_back(point.weight);
  return weights;
}
