#pragma once

#include <algorithm>
#include <array>
#include <vector>

#include "kernel/math/vector.h"

/// A position, as a vector, and its first three derivatives in one parameter.
using jet3 = std::array<ZEQvector, 4>;

/// The lowest order, 1 to 3, at which two one-sided jets differ; 0 when none does. `span` is the
/// length of the shorter neighbouring span, over which a jump must add up to more than rounding.
inline int jump_order(const jet3& below, const jet3& above, double span) {
  if (!same_vector(below[0], above[0])) return 1;
  const double noise = 1e-12 * (1 + below[0].len());
  double reach = 1;
  for (int order : {1, 2, 3}) {
    reach *= span;
    const double jump = (above[order] - below[order]).len();
    if (jump > ZEQresabs * std::max(below[order].len(), above[order].len()) && jump * reach > noise)
      return order;
  }
  return 0;
}

/// The knots of a B-spline, sorted by the order of the break at each.
class discontinuity_info {
 public:
  /// `orderAt(below, above, span)` gives `jump_order` at a knot. Its two parameters differ only at
  /// the seam of a periodic B-spline.
  template <class OrderAt>
  discontinuity_info(const std::vector<double>& knots, bool periodic, OrderAt&& orderAt) {
    const size_t last = knots.size() - 1;
    for (size_t i = periodic ? 0 : 1; i < last; ++i) {
      const size_t end = i == 0 ? last : i;
      const int order = orderAt(knots[end], knots[i],
                                std::min(knots[end] - knots[end - 1], knots[i + 1] - knots[i]));
      if (order > 0) byOrder_[order - 1].push_back(knots[i]);
    }
  }

  std::vector<double> discontinuities(int order) const {
    return order >= 1 && order <= 3 ? byOrder_[order - 1] : std::vector<double>();
  }

 private:
  std::array<std::vector<double>, 3> byOrder_;
};
