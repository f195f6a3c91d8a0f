/*
 * Turns ascending nodes into cubic B-splines through one template shared by 2-D and 3-D, and
 * builds straight 2-D lines directly from control points.
 */
#include "kernel/geometry/hermite.h"

#include "kernel/geometry/bs_curve.h"
#include "spline/fit.h"

namespace {

template <class Point>
std::optional<bspline::Curve> cubicThrough(std::span<const hermite_node<Point>> nodes) {
  std::vector<bspline::Node> plain;
  plain.reserve(nodes.size());
  for (const auto& node : nodes) {
    // Negated so that a NaN parameter is refused along with a repeated or falling one.
    if (!plain.empty() && !(node.t > plain.back().t)) return {};
    plain.push_back({node.t, to_vec(node.at), to_vec(node.in), to_vec(node.out)});
  }
  if (plain.size() < 2) return {};
  return bspline::hermiteCurve(plain);
}

}  // namespace

bs2_curve make_hermite_bs2(std::span<const uv_node> nodes) {
  return bs2_curve_new(cubicThrough(nodes));
}

bs3_curve make_hermite_bs3(std::span<const space_node> nodes) {
  return bs3_curve_new(cubicThrough(nodes));
}

bs2_curve make_uv_line(const ZEQpar_pos& from, const ZEQpar_pos& to, const ZEQinterval& range) {
  const ZEQpar_pos ends[] = {from, to};
  // Two control points of degree 1 need four knots; doubling the end ones makes the line start at
  // `from` and stop at `to`.
  const double knots[] = {range.start_pt(), range.start_pt(), range.end_pt(), range.end_pt()};
  return bs2_curve_from_ctrlpts(1, ends, {}, knots);
}
