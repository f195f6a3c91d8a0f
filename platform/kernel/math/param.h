/*
 * Gives a surface's two parameters their own arithmetic: points, displacements, rectangles, and
 * the scalings and period shifts that move them. Points and displacements are separate types, so a
 * point minus a point is a displacement, and two points cannot be added. The rectangle keeps one
 * interval per direction and works direction by direction. The compound operators hold the
 * arithmetic of sums, unions and intersections; the binary forms copy their left operand and call
 * them.
 */
#pragma once

#include <cmath>

#include "kernel/math/interval.h"

/// A displacement in a surface's parameter plane.
struct ZEQpar_vec {
  double du = 0, dv = 0;

  constexpr ZEQpar_vec() = default;
  constexpr ZEQpar_vec(double du, double dv) : du(du), dv(dv) {}

  /// Direction 0 is u, 1 is v.
  constexpr double operator[](int direction) const { return direction == 0 ? du : dv; }
  constexpr double& operator[](int direction) { return direction == 0 ? du : dv; }
  double len() const { return std::sqrt(du * du + dv * dv); }

  constexpr ZEQpar_vec operator-() const { return {-du, -dv}; }
  // The braces build the whole new value before it is assigned, so `d` may be this same object:
  // (1, 2) += itself gives (2, 4).
  constexpr ZEQpar_vec& operator+=(const ZEQpar_vec& d) { return *this = {du + d.du, dv + d.dv}; }
  constexpr ZEQpar_vec& operator-=(const ZEQpar_vec& d) { return *this += -d; }
  constexpr bool operator==(const ZEQpar_vec&) const = default;
};

constexpr ZEQpar_vec operator+(ZEQpar_vec a, const ZEQpar_vec& b) { return a += b; }
constexpr ZEQpar_vec operator-(ZEQpar_vec a, const ZEQpar_vec& b) { return a -= b; }
constexpr ZEQpar_vec operator*(const ZEQpar_vec& d, double s) { return {d.du * s, d.dv * s}; }
constexpr ZEQpar_vec operator*(double s, const ZEQpar_vec& d) { return d * s; }
constexpr ZEQpar_vec operator/(const ZEQpar_vec& d, double s) { return {d.du / s, d.dv / s}; }
constexpr double dot(const ZEQpar_vec& a, const ZEQpar_vec& b) { return a.du * b.du + a.dv * b.dv; }
/// Positive when `b` turns left from `a`.
constexpr double cross(const ZEQpar_vec& a, const ZEQpar_vec& b) {
  // With a = (1, 0) and b = (0, 1) this is 1 * 1 - 0 * 0 = 1; swapped, it is -1. Parallel
  // displacements give 0.
  return a.du * b.dv - a.dv * b.du;
}

/// A point of a surface's parameter plane.
struct ZEQpar_pos {
  double u = 0, v = 0;

  constexpr ZEQpar_pos() = default;
  constexpr ZEQpar_pos(double u, double v) : u(u), v(v) {}

  /// Direction 0 is u, 1 is v.
  constexpr double operator[](int direction) const { return direction == 0 ? u : v; }
  constexpr double& operator[](int direction) { return direction == 0 ? u : v; }

  constexpr ZEQpar_pos& operator+=(const ZEQpar_vec& d) { return *this = {u + d.du, v + d.dv}; }
  constexpr ZEQpar_pos& operator-=(const ZEQpar_vec& d) { return *this += -d; }
  constexpr bool operator==(const ZEQpar_pos&) const = default;
};

constexpr ZEQpar_pos operator+(ZEQpar_pos p, const ZEQpar_vec& d) { return p += d; }
constexpr ZEQpar_pos operator-(ZEQpar_pos p, const ZEQpar_vec& d) { return p -= d; }
constexpr ZEQpar_vec operator-(const ZEQpar_pos& a, const ZEQpar_pos& b) {
  return {a.u - b.u, a.v - b.v};
}

/// A rectangle of a surface's parameter plane; empty by default.
class ZEQpar_box {
 public:
  constexpr ZEQpar_box() = default;
  constexpr ZEQpar_box(const ZEQinterval& u, const ZEQinterval& v) : u_(u), v_(v) {}
  /// The smallest box that holds both points.
  constexpr ZEQpar_box(const ZEQpar_pos& a, const ZEQpar_pos& b)
      : u_(ZEQinterval::between(a.u, b.u)), v_(ZEQinterval::between(a.v, b.v)) {}

  constexpr const ZEQinterval& u_range() const { return u_; }
  constexpr const ZEQinterval& v_range() const { return v_; }
  /// Direction 0 is u, 1 is v.
  constexpr const ZEQinterval& range(int direction) const { return direction == 0 ? u_ : v_; }
  constexpr ZEQinterval& range(int direction) { return direction == 0 ? u_ : v_; }

  constexpr ZEQpar_pos low() const { return {u_.start_pt(), v_.start_pt()}; }
  constexpr ZEQpar_pos high() const { return {u_.end_pt(), v_.end_pt()}; }
  constexpr ZEQpar_pos mid() const { return {u_.mid_pt(), v_.mid_pt()}; }
  constexpr ZEQpar_pos interpolate(double uFraction, double vFraction) const {
    return {u_.interpolate(uFraction), v_.interpolate(vFraction)};
  }
  constexpr ZEQpar_pos clamp(const ZEQpar_pos& p) const { return {u_.clamp(p.u), v_.clamp(p.v)}; }

  // One empty direction is enough, so an empty box may still hold a real range in the other.
  constexpr bool empty() const { return u_.empty() || v_.empty(); }
  constexpr bool finite() const { return u_.finite() && v_.finite(); }
  // `tol` goes to each direction on its own, in that parameter's units, so it is a distance
  // neither in the plane nor in model space.
  constexpr bool contains(const ZEQpar_pos& p, double tol = 0) const {
    return u_.contains(p.u, tol) && v_.contains(p.v, tol);
  }
  constexpr bool contains(const ZEQpar_box& b, double tol = 0) const {
    return u_.contains(b.u_, tol) && v_.contains(b.v_, tol);
  }
  constexpr bool overlaps(const ZEQpar_box& b, double tol = 0) const {
    return u_.overlaps(b.u_, tol) && v_.overlaps(b.v_, tol);
  }
  /// "Contains".
  constexpr bool operator>>(const ZEQpar_pos& p) const { return contains(p); }
  constexpr bool operator>>(const ZEQpar_box& b) const { return contains(b); }

  constexpr ZEQpar_box operator+(const ZEQpar_vec& d) const { return {u_ + d.du, v_ + d.dv}; }
  /// Grows to hold the argument.
  constexpr ZEQpar_box& operator|=(const ZEQpar_pos& p) { return *this |= ZEQpar_box(p, p); }
  constexpr ZEQpar_box& operator|=(const ZEQpar_box& b) {
    // An empty `b` has to be skipped whole: with its u empty but its v [0, 5], joining range by
    // range would still stretch v_ to take in [0, 5].
    return b.empty() ? *this : *this = {u_ | b.u_, v_ | b.v_};
  }
  /// Shrinks to the common part.
  constexpr ZEQpar_box& operator&=(const ZEQpar_box& b) { return *this = {u_ & b.u_, v_ & b.v_}; }
  friend constexpr ZEQpar_box operator|(ZEQpar_box a, const ZEQpar_box& b) { return a |= b; }
  friend constexpr ZEQpar_box operator&(ZEQpar_box a, const ZEQpar_box& b) { return a &= b; }
  constexpr bool operator==(const ZEQpar_box&) const = default;

 private:
  ZEQinterval u_, v_;
};

/// Scales and then shifts each parameter.
struct ZEQpar_transf {
  double u_scale = 1, v_scale = 1, u_shift = 0, v_shift = 0;

  constexpr bool identity() const {
    return u_scale == 1 && v_scale == 1 && u_shift == 0 && v_shift == 0;
  }
};

// Scale first, then shift: u = 2 with scale 3 and shift 1 gives 7, where the other order would
// give 9.
constexpr ZEQpar_pos operator*(const ZEQpar_pos& p, const ZEQpar_transf& t) {
  return {p.u * t.u_scale + t.u_shift, p.v * t.v_scale + t.v_shift};
}

/// `t` moved by whole periods to lie nearest to `target`. A period of 0 leaves it where it is.
inline double nearest_period(double t, double target, double period) {
  // Rounding the gap counted in periods brings the result to within half a period of `target`: t =
  // 0.5, target = 6.9 and period = 2 give round(3.2) = 3, and so 6.5. A tie rounds away from zero:
  // 0 with target 1 and period 2 becomes 2. A negative period acts like 0.
  return period > 0 ? t + period * std::round((target - t) / period) : t;
}

/// `t` moved by whole periods into [start, start + period). A period of 0 leaves it where it is.
inline double wrap_period(double t, double start, double period) {
  // floor, unlike truncation, also lifts values from below `start`: t = -1, start = 0 and period =
  // 4 give floor(-0.25) = -1, and so 3. For t = 4 the floor is 1 and the result 0, so the end of
  // the range falls on its start.
  return period > 0 ? t - period * std::floor((t - start) / period) : t;
}
