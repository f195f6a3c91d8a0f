// The 3-D curve of a boundary piece that has only a pcurve.

#include <algorithm>

#include "kernel/geometry/approximation.h"
#include "kernel/geometry/bs_curve.h"
#include "kernel/geometry/spline.h"
#include "qe_stitch_support.h"
#include "spline/analysis.h"
#include "toolkit/base/gk_def.h"

namespace {

constexpr int kMinimumSamples = 5;

/// The direction, 0 for u and 1 for v, along which the trace runs with the other parameter fixed.
std::optional<int> isoDirectionOf(bs2_curve_view trace) {
  if (trace->get_cur().rational()) return {};
  const ZEQpar_box box = bs2_curve_box(trace);
  const bool fixedU = box.u_range().length() <= Gk_Def::FuzzReal;
  const bool fixedV = box.v_range().length() <= Gk_Def::FuzzReal;
  return fixedU == fixedV ? std::nullopt : std::optional(fixedU ? 1 : 0);
}

/// The surface's own parameter line, where the trace is a part of one; else null.
bs3_curve_ptr fromIsoLine(bs2_curve_view trace, const surface& on) {
  const std::optional<int> along = isoDirectionOf(trace);
  if (!along || (is_spline(on) && spline_fitol(static_cast<const spline&>(on)) > ZEQresabs))
    return {};
  const ZEQinterval range = bs2_curve_range(trace);
  const ZEQpar_pos first = bs2_curve_position(range.start_pt(), trace);
  const double from = first[*along], to = bs2_curve_position(range.end_pt(), trace)[*along];
  const int across = 1 - *along;
  if (!on.param_range(across).contains(first[across])) return {};
  const std::unique_ptr<curve> line = on.param_line(*along, first[across]);
  if (!line) return {};

  bs3_curve_ptr made(bs3_curve_make_cur(*line, std::min(from, to), std::max(from, to), ZEQresabs));
  if (to < from) bs3_curve_reverse(made.get());
  bs3_curve_reparam(range.start_pt(), range.end_pt(), made.get());
  if (made && bs3_curve_degree(made.get()) == 1) bs3_curve_degree_elevate(made.get());
  return made;
}

/// The derivative of the image at one end of a span, taken from within it; nothing where it
/// vanishes.
std::optional<ZEQvector> endTangent(const curve& image, double t, evaluate_curve_side side) {
  const ZEQvector tangent = image.eval_deriv(t, side);
  return tangent.len() > ZEQresnor ? std::optional(tangent) : std::nullopt;
}

bs3_curve_ptr interpolateSpan(const curve& image, double from, double to, int samples) {
  std::vector<double> parameters{from};
  std::vector<ZEQposition> points{image.eval_position(from)};
  for (int i = 1; i <= samples; ++i) {
    const double t = std::lerp(from, to, 1.0 * i / samples);
    const ZEQposition point = image.eval_position(t);
    if (i < samples && distance(point, points.back()) < 10 * ZEQresabs) continue;
    parameters.push_back(t);
    points.push_back(point);
  }
  return bs3_curve_ptr(bs3_curve_interp_knots(points, parameters,
                                              endTangent(image, from, evaluate_curve_above),
                                              endTangent(image, to, evaluate_curve_below)));
}

/// Gives the range of each span that has no length to a neighbour that has: the one before if it
/// can.
void absorbShortSpans(std::vector<bs3_curve_ptr>& spans) {
  const auto isLong = [](const bs3_curve_ptr& span) {
    return span && bs3_curve_length(span.get()) >= ZEQresabs;
  };
  for (std::size_t i = 0; i < spans.size(); ++i) {
    if (isLong(spans[i])) continue;
    const bs3_curve neighbour = i > 0 && isLong(spans[i - 1])                  ? spans[i - 1].get()
                                : i + 1 < spans.size() && isLong(spans[i + 1]) ? spans[i + 1].get()
                                                                               : nullptr;
    if (!neighbour) continue;
    const ZEQinterval both = bs3_curve_range(neighbour) | bs3_curve_range(spans[i].get());
    bs3_curve_reparam(both.start_pt(), both.end_pt(), neighbour);
    spans[i].reset();
  }
}

/// Joins by halves, so that many spans do not cost their square.
bs3_curve_ptr joined(std::span<bs3_curve_ptr> spans) {
  if (spans.size() == 1) return std::move(spans.front());
  const std::size_t half = spans.size() / 2;
  return bs3_curve_ptr(
      bs3_curve_join(joined(spans.first(half)).get(), joined(spans.subspan(half)).get()));
}

bs3_curve_ptr fromSamples(const curve& image, const bspline::Knots& knots) {
  const std::vector<bspline::Break> breaks = knots.breaks();
  std::vector<bs3_curve_ptr> spans;
  for (std::size_t i = 0; i + 1 < breaks.size(); ++i) {
    spans.push_back(interpolateSpan(image, breaks[i].value, breaks[i + 1].value,
                                    std::max(knots.degree(), kMinimumSamples)));
    if (!spans.back()) return {};
  }
  absorbShortSpans(spans);
  bs3_curve_ptr whole = joined(spans);
  bs3_curve_reparam(knots.start(), knots.end(), whole.get());
  if (bs3_curve_length(whole.get()) > 10 * ZEQresabs) bs3_curve_fix_coi_verts(whole.get());
  return whole;
}

bool follows(bs3_curve_view approximation, const curve& image) {
  constexpr int kProbesPerSpan = 3;
  return approximation &&
         std::ranges::all_of(sampleParameters(approximation->get_cur().knots(), kProbesPerSpan),
                             [&](double t) {
                               return same_point(bs3_curve_position(t, approximation),
                                                 image.eval_position(t), ZEQresfit);
                             });
}

}  // namespace

intcurve curveFromPCurve(const pcurve& trace, const surface& on) {
  const bs2_curve_ptr plain(trace.make_bs2());
  const intcurve image(on, bs2_curve_copy(plain.get()));

  // Where neither B-spline is as close as it would claim to be, the kernel fits one on demand.
  bs3_curve_ptr approximation = fromIsoLine(plain.get(), on);
  if (!follows(approximation.get(), image))
    approximation = fromSamples(image, plain->get_cur().knots());
  if (!follows(approximation.get(), image)) return image;
  return intcurve(on, bs2_curve_copy(plain.get()), approximation.release());
}
