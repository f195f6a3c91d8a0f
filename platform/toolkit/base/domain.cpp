#include "toolkit/base/domain.h"

#include <cmath>
#include <limits>
#include <utility>

#include "toolkit/base/gk_def.h"

namespace {
constexpr double kInfinity = std::numeric_limits<double>::infinity();
}

Gk_Domain::Gk_Domain() : Gk_Domain(kUnbounded, 0, 0, Gk_Def::FuzzKnot) {}

Gk_Domain::Gk_Domain(double low, double high) : Gk_Domain(low, high, Gk_Def::FuzzKnot) {}

double Gk_Domain::lowerBound() const { return ends_ & kLowBounded ? low_ : -kInfinity; }

double Gk_Domain::upperBound() const { return ends_ & kHighBounded ? high_ : kInfinity; }

double Gk_Domain::principalParam(double t) const {
  if (!isFinite() || length() <= 0 || isContained(t)) return t;
  return t - length() * std::floor((t - low_) / length());
}

bool Gk_Domain::isInside(double t, double tolerance) const {
  return t > lowerBound() + orOwn(tolerance) && t < upperBound() - orOwn(tolerance);
}

bool Gk_Domain::isInside(const Gk_Domain& other, double tolerance) const {
  return isInside(other.lowerBound(), tolerance) && isInside(other.upperBound(), tolerance);
}

bool Gk_Domain::isContained(double t, double tolerance) const {
  return t >= lowerBound() - orOwn(tolerance) && t <= upperBound() + orOwn(tolerance);
}

bool Gk_Domain::isContained(const Gk_Domain& other, double tolerance) const {
  return isContained(other.lowerBound(), tolerance) && isContained(other.upperBound(), tolerance);
}

bool Gk_Domain::isSame(const Gk_Domain& other, double tolerance) const {
  return isContained(other, tolerance) && other.isContained(*this, orOwn(tolerance));
}

Gk_Domain& Gk_Domain::apply(const Gk_LinMap& map) {
  low_ = map.apply(low_);
  high_ = map.apply(high_);
  if (map.scale() < 0) {
    std::swap(low_, high_);
    if (ends_ == kLowBounded) {
      ends_ = kHighBounded;
    } else if (ends_ == kHighBounded) {
      ends_ = kLowBounded;
    }
  }
  return *this;
}

Gk_Span& Gk_Span::apply(const Gk_BiLinMap& map) {
  u_.apply(map.uPart());
  v_.apply(map.vPart());
  if (map.isCross()) std::swap(u_, v_);
  return *this;
}
