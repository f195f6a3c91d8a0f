#pragma once

#include <algorithm>

#include "toolkit/base/morph.h"
#include "toolkit/base/point.h"
#include "toolkit/base/result.h"

/// An axis-aligned box; empty by default. A box whose low corner lies above its high one in some
/// direction, or whose corners are not numbers, is empty too.
template <class Point>
class KVORBox {
 public:
  constexpr KVORBox() = default;
  constexpr KVORBox(const Point& low, const Point& high, double tolerance = 0)
      : low_(low), high_(high), tolerance_(tolerance), empty_(!ordered(low, high)) {}

  /// Fails, leaving the box empty, for corners that bound nothing.
  constexpr KVORResult Set(const Point& low, const Point& high, double tolerance = 0) {
    *this = {low, high, tolerance};
    if (empty_) *this = {};
    return empty_ ? KVOR_RESULT_FAILURE : KVOR_RESULT_SUCCESS;
  }
  constexpr void Reset() { *this = {}; }
  static constexpr int GetDimension() { return Point::GetDimension(); }

  constexpr bool isEmpty() const { return empty_; }
  constexpr const Point& low() const { return low_; }
  constexpr const Point& high() const { return high_; }
  constexpr Point diagonal() const { return high_ - low_; }
  constexpr double tolerance() const { return tolerance_; }

  /// Grows by `margin` on every side, or shrinks for a negative one, till it holds nothing.
  constexpr void expand(double margin) {
    if (empty_) return;
    Point by;
    for (int axis = 0; axis < GetDimension(); ++axis) by[axis] = margin;
    Set(low_ - by, high_ + by, tolerance_);
  }
  /// Grows to hold the point, or the box; an empty box takes the other's corners.
  constexpr void ExtendTo(const Point& p) { ExtendTo(KVORBox(p, p, tolerance_)); }
  constexpr void ExtendTo(const KVORBox& other) {
    if (other.empty_) return;
    if (empty_) {
      *this = other;
      return;
    }
    Point low = low_, high = high_;
    for (int axis = 0; axis < GetDimension(); ++axis) {
      low[axis] = std::min(low[axis], other.low_[axis]);
      high[axis] = std::max(high[axis], other.high_[axis]);
    }
    Set(low, high, std::max(tolerance_, other.tolerance_));
  }
  /// Becomes the box of its mapped corners.
  template <class Morph>
  constexpr void apply(const Morph& morph) {
    if (empty_) return;
    const KVORBox before = *this;
    empty_ = true;
    for (int corner = 0; corner < (1 << GetDimension()); ++corner) {
      Point p;
      for (int axis = 0; axis < GetDimension(); ++axis) {
        p[axis] = (corner >> axis & 1 ? before.high_ : before.low_)[axis];
      }
      ExtendTo(KVORBox(morph.mapPosition(p), morph.mapPosition(p), before.tolerance_));
    }
  }

  /// Whether the point, or the whole box, lies within this one, widened by the tolerance. Nothing
  /// lies within an empty box, and an empty box lies within none.
  constexpr bool isContained(const Point& p) const { return isContained(KVORBox(p, p)); }
  constexpr bool isContained(const KVORBox& other) const {
    if (empty_ || other.empty_) return false;
    for (int axis = 0; axis < GetDimension(); ++axis) {
      if (other.low_[axis] < low_[axis] - tolerance_) return false;
      if (other.high_[axis] > high_[axis] + tolerance_) return false;
    }
    return true;
  }
  /// Whether the corners are within `tolerance` of the other's; two empty boxes are equal.
  constexpr bool isEqual(const KVORBox& other, double tolerance) const {
    if (empty_ || other.empty_) return empty_ == other.empty_;
    for (int axis = 0; axis < GetDimension(); ++axis) {
      if (std::abs(low_[axis] - other.low_[axis]) > tolerance) return false;
      if (std::abs(high_[axis] - other.high_[axis]) > tolerance) return false;
    }
    return true;
  }

 private:
  static constexpr bool ordered(const Point& low, const Point& high) {
    for (int axis = 0; axis < Point::GetDimension(); ++axis) {
      if (!(low[axis] <= high[axis])) return false;
    }
    return true;
  }

  Point low_, high_;
  double tolerance_ = 0;
  bool empty_ = true;
};

using KVORBox2D = KVORBox<KVORPoint2D>;
using KVORBox3D = KVORBox<KVORPoint3D>;
