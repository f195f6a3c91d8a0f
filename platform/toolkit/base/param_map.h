#pragma once

#include "toolkit/base/point.h"

/// Takes a parameter t to scale * t + shift. The identity by default.
///
/// The reversed mark is a note, apart from the sign of the scale, that `reverse` has been called an
/// odd number of times: whoever prefers to flip an edge instead can see it and undo it.
class Gk_LinMap {
 public:
  constexpr Gk_LinMap() = default;
  constexpr Gk_LinMap(double scale, double shift) : scale_(scale), shift_(shift) {}

  constexpr double scale() const { return scale_; }
  constexpr double shift() const { return shift_; }
  constexpr bool isIdentity() const { return scale_ == 1 && shift_ == 0; }
  constexpr bool isReversed() const { return reversed_; }

  constexpr double apply(double t) const { return scale_ * t + shift_; }
  constexpr Gk_LinMap inverse() const { return {1 / scale_, -shift_ / scale_, reversed_}; }
  /// Becomes this map followed by `next`.
  constexpr Gk_LinMap& compose(const Gk_LinMap& next) {
    return *this = {next.scale_ * scale_, next.apply(shift_), reversed_ != next.reversed_};
  }
  /// Negates scale and shift, and toggles the reversed mark.
  constexpr Gk_LinMap& reverse() { return *this = {-scale_, -shift_, !reversed_}; }

  constexpr bool operator==(const Gk_LinMap&) const = default;

 private:
  constexpr Gk_LinMap(double scale, double shift, bool reversed)
      : scale_(scale), shift_(shift), reversed_(reversed) {}

  double scale_ = 1, shift_ = 0;
  bool reversed_ = false;
};

/// The map of one surface parameter, and whether its result is the new u or the new v.
class Gk_LinMapExt {
 public:
  constexpr Gk_LinMapExt(const Gk_LinMap& map, bool givesU) : map_(map), givesU_(givesU) {}

  constexpr const Gk_LinMap& map() const { return map_; }
  constexpr bool givesU() const { return givesU_; }
  constexpr bool operator==(const Gk_LinMapExt&) const = default;

 private:
  Gk_LinMap map_;
  bool givesU_;
};

/// Maps each of (u, v) linearly, and may exchange them. The identity by default.
class Gk_BiLinMap {
 public:
  constexpr Gk_BiLinMap() = default;
  /// `uPart` acts on u and `vPart` on v. Flags (true, false) are straight, (false, true) crossed.
  constexpr Gk_BiLinMap(const Gk_LinMapExt& uPart, const Gk_LinMapExt& vPart)
      : ofU_(uPart.map()), ofV_(vPart.map()), cross_(!uPart.givesU()) {}

  /// (u, v) to (ofU(u), ofV(v)).
  static constexpr Gk_BiLinMap straight(const Gk_LinMap& ofU, const Gk_LinMap& ofV) {
    return {{ofU, true}, {ofV, false}};
  }
  /// (u, v) to (ofV(v), ofU(u)).
  static constexpr Gk_BiLinMap crossed(const Gk_LinMap& ofU, const Gk_LinMap& ofV) {
    return {{ofU, false}, {ofV, true}};
  }

  /// The maps that act on the old u and on the old v.
  constexpr const Gk_LinMap& uPart() const { return ofU_; }
  constexpr const Gk_LinMap& vPart() const { return ofV_; }
  /// The maps that give the new u and the new v.
  constexpr const Gk_LinMap& getUMap() const { return cross_ ? ofV_ : ofU_; }
  constexpr const Gk_LinMap& getVMap() const { return cross_ ? ofU_ : ofV_; }

  constexpr bool isCross() const { return cross_; }
  /// Whether it keeps the plane's orientation, and so the direction of du x dv.
  constexpr bool isForward() const { return (ofU_.scale() * ofV_.scale() > 0) != cross_; }

  constexpr KVORPoint2D apply(const KVORPoint2D& p) const {
    const double a = ofU_.apply(p.u), b = ofV_.apply(p.v);
    return cross_ ? KVORPoint2D(b, a) : KVORPoint2D(a, b);
  }
  constexpr Gk_BiLinMap inverse() const {
    return {{getUMap().inverse(), !cross_}, {getVMap().inverse(), cross_}};
  }
  /// Becomes this map followed by `next`.
  constexpr Gk_BiLinMap& compose(const Gk_BiLinMap& next) {
    ofU_.compose(cross_ ? next.ofV_ : next.ofU_);
    ofV_.compose(cross_ ? next.ofU_ : next.ofV_);
    cross_ = cross_ != next.cross_;
    return *this;
  }

  constexpr bool operator==(const Gk_BiLinMap&) const = default;

 private:
  Gk_LinMap ofU_, ofV_;
  bool cross_ = false;
};
