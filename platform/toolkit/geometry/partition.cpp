#include "toolkit/geometry/partition.h"

#include <algorithm>
#include <cmath>

Gk_Partition::Gk_Partition(int degree, std::span<const double> knots, double tolerance)
    : degree_(degree) {
  for (const double knot : knots) {
    if (breaks_.empty() || !Gk_Func::equal(knot, breaks_.back().value, tolerance)) {
      breaks_.push_back({knot, 0});
    }
    ++breaks_.back().multiplicity;
  }
}

Gk_Partition::Gk_Partition(int degree, std::span<const double> knots,
                           std::span<const int> multiplicities)
    : degree_(degree) {
  if (knots.size() != multiplicities.size()) return;
  breaks_.reserve(knots.size());
  for (std::size_t i = 0; i < knots.size(); ++i) breaks_.push_back({knots[i], multiplicities[i]});
}

std::vector<double> Gk_Partition::knotList() const {
  std::size_t count = 0;
  for (const auto& [value, multiplicity] : breaks_) count += std::max(multiplicity, 0);
  std::vector<double> knots;
  knots.reserve(count);
  for (const auto& [value, multiplicity] : breaks_) {
    knots.insert(knots.end(), std::max(multiplicity, 0), value);
  }
  return knots;
}

bool Gk_Partition::fits(int pointCount) const {
  long long knotCount = 0;
  for (const auto& [value, multiplicity] : breaks_) {
    if (!std::isfinite(value) || multiplicity < 1) return false;
    knotCount += multiplicity;
  }
  return degree_ >= 0 && pointCount > degree_ && knotCount == 1LL + pointCount + degree_ &&
         std::ranges::is_sorted(breaks_, {}, &Gk_BreakPt::value);
}

bool Gk_Partition::isClampedEnds() const {
  return !breaks_.empty() && breaks_.front().multiplicity > degree_ &&
         breaks_.back().multiplicity > degree_;
}

Gk_Domain Gk_Partition::getDomain() const {
  const std::vector<double> knots = knotList();
  if (degree_ < 0 || std::ssize(knots) < 2 * (degree_ + 1LL)) return {};
  return {knots[degree_], knots[knots.size() - 1 - degree_]};
}

void Gk_Partition::apply(const Gk_LinMap& map) {
  for (Gk_BreakPt& point : breaks_) point.value = (point.value - map.shift()) / map.scale();
  if (map.scale() < 0) std::ranges::reverse(breaks_);
}
