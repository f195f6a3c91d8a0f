#pragma once

#include "toolkit/base/point.h"

/// An axis-aligned box; empty by default.
template <class Point>
class KVORBox {
 public:
  constexpr KVORBox() = default;
  constexpr KVORBox(const Point& low, const Point& high, double tolerance = 0)
      : low_(low), high_(high), tolerance_(tolerance), empty_(false) {}

  constexpr void Set(const Point& low, const Point& high, double tolerance = 0) {
    *this = {low, high, tolerance};
  }
  constexpr void Reset() { *this = {}; }

  constexpr bool isEmpty() const { return empty_; }
  constexpr const Point& low() const { return low_; }
  constexpr const Point& high() const { return high_; }
  constexpr Point diagonal() const { return high_ - low_; }
  constexpr double tolerance() const { return tolerance_; }

 private:
  Point low_, high_;
  double tolerance_ = 0;
  bool empty_ = true;
};

using KVORBox2D = KVORBox<KVORPoint2D>;
using KVORBox3D = KVORBox<KVORPoint3D>;
