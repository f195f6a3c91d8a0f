/*
 * Describes a region of model space as three independent intervals, one for each axis, and answers
 * queries axis by axis. A box counts as empty as soon as one axis is, even if the others still
 * hold values. Boxes are usually grown from the empty default with `|=` and cut down with `&=`;
 * both change the box in place, while `|` and `&` work on a copy.
 */
#pragma once

#include "kernel/math/interval.h"
#include "kernel/math/vector.h"

/// An axis-aligned box of model space; empty by default.
class ZEQbox {
 public:
  constexpr ZEQbox() = default;
  constexpr ZEQbox(const ZEQinterval& x, const ZEQinterval& y, const ZEQinterval& z)
      : x_(x), y_(y), z_(z) {}
  /// The smallest box that holds both points.
  constexpr ZEQbox(const ZEQposition& a, const ZEQposition& b)
      : x_(ZEQinterval::between(a.x, b.x)),
        y_(ZEQinterval::between(a.y, b.y)),
        z_(ZEQinterval::between(a.z, b.z)) {}
  constexpr explicit ZEQbox(const ZEQposition& p) : ZEQbox(p, p) {}

  static constexpr ZEQbox unbounded() {
    return {ZEQinterval::unbounded(), ZEQinterval::unbounded(), ZEQinterval::unbounded()};
  }

  constexpr const ZEQinterval& x_range() const { return x_; }
  constexpr const ZEQinterval& y_range() const { return y_; }
  constexpr const ZEQinterval& z_range() const { return z_; }
  constexpr const ZEQinterval& range(int axis) const {
    return axis == 0 ? x_ : axis == 1 ? y_ : z_;
  }

  constexpr ZEQposition low() const { return {x_.start_pt(), y_.start_pt(), z_.start_pt()}; }
  constexpr ZEQposition high() const { return {x_.end_pt(), y_.end_pt(), z_.end_pt()}; }
  constexpr ZEQposition mid() const { return {x_.mid_pt(), y_.mid_pt(), z_.mid_pt()}; }
  // An empty axis counts as length 0, an unbounded one as infinite.
  constexpr ZEQvector diagonal() const { return {x_.length(), y_.length(), z_.length()}; }
  /// Corner 0 to 7: bits 0, 1 and 2 of `index` pick the high x, y and z.
  constexpr ZEQposition corner(int index) const {
    // Index 5 is binary 101: high x, low y, high z.
    return {(index & 1 ? high() : low()).x, (index & 2 ? high() : low()).y,
            (index & 4 ? high() : low()).z};
  }

  constexpr bool empty() const { return x_.empty() || y_.empty() || z_.empty(); }
  // The default box passes this test too, since its inverted ends are finite numbers; callers that
  // need a real extent must also check `empty`.
  constexpr bool finite() const { return x_.finite() && y_.finite() && z_.finite(); }
  constexpr bool contains(const ZEQposition& p, double tol = 0) const {
    return x_.contains(p.x, tol) && y_.contains(p.y, tol) && z_.contains(p.z, tol);
  }
  constexpr bool contains(const ZEQbox& b, double tol = 0) const {
    return x_.contains(b.x_, tol) && y_.contains(b.y_, tol) && z_.contains(b.z_, tol);
  }
  // Boxes that merely touch overlap, even with `tol` 0; an empty box overlaps nothing.
  constexpr bool overlaps(const ZEQbox& b, double tol = 0) const {
    return x_.overlaps(b.x_, tol) && y_.overlaps(b.y_, tol) && z_.overlaps(b.z_, tol);
  }
  /// "Contains".
  constexpr bool operator>>(const ZEQposition& p) const { return contains(p); }
  constexpr bool operator>>(const ZEQbox& b) const { return contains(b); }

  /// The point of the box that is nearest to `p`.
  constexpr ZEQposition clamp(const ZEQposition& p) const {
    return {x_.clamp(p.x), y_.clamp(p.y), z_.clamp(p.z)};
  }
  /// Larger by `margin` on every side.
  constexpr ZEQbox widened(double margin) const {
    return {x_.widened(margin), y_.widened(margin), z_.widened(margin)};
  }

  /// Grows to hold the argument.
  constexpr ZEQbox& operator|=(const ZEQposition& p) { return *this |= ZEQbox(p); }
  constexpr ZEQbox& operator|=(const ZEQbox& b) {
    // An empty `b` is skipped as a whole: it may be empty in x alone, and its y and z would
    // otherwise still enlarge this box.
    return b.empty() ? *this : *this = {x_ | b.x_, y_ | b.y_, z_ | b.z_};
  }
  /// Shrinks to the common part.
  constexpr ZEQbox& operator&=(const ZEQbox& b) {
    // Disjoint ranges leave low above high, which reads as empty: [0, 1] and [2, 3] give [2, 1].
    return *this = {x_ & b.x_, y_ & b.y_, z_ & b.z_};
  }
  friend constexpr ZEQbox operator|(ZEQbox a, const ZEQbox& b) { return a |= b; }
  friend constexpr ZEQbox operator&(ZEQbox a, const ZEQbox& b) { return a &= b; }
  constexpr bool operator==(const ZEQbox&) const = default;

 private:
  ZEQinterval x_, y_, z_;
};
