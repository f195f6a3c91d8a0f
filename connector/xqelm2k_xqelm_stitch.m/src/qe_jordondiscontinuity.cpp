/*
 * Cuts a boundary segment where its direction breaks, on the pcurve or on the space curve as the
 * context prefers. The break parameters are gathered first; each cut then moves the stretch before
 * it into a new segment and leaves the rest in the given one. The given segment is therefore
 * changed, though the methods are const, and ends up as the last piece. Once breaks are found, the
 * half that is not cut is dropped, as it would still span the whole.
 */
#include <algorithm>
#include <ranges>

#include "kernel/geometry/bs_curve.h"
#include "kernel/geometry/entities.h"
#include "qe_jordoncntl.h"
#include "qe_stitch_support.h"
#include "qe_tags.h"
#include "qe_value_types.h"
#include "toolkit/qelm/option_doc.h"

namespace {

using bspline::Side;

bool turnsSharply(const ZEQvector& before, const ZEQvector& after, double cosineTolerance) {
  // The cosine test without a division, so a zero tangent gives 0 < 0 and no corner. With a
  // tolerance of 0.866, unit tangents 45 degrees apart give 0.707 and make a corner; 20 degrees
  // apart they give 0.940 and make none.
  return dot(before, after) < before.len() * cosineTolerance * after.len();
}

/// The segment's curve over its domain alone, so that a part of a periodic curve counts as open.
std::unique_ptr<curve> stretchOf(const Qe_JordonCntl& segment) {
  return entityOf(segment.cur())->equation().subset(Qe_Domain(segment.getDomain()));
}

/// The segment's 2-D B-spline, with the segment's parameter.
bs2_curve_ptr traceOf(const Qe_JordonCntl& segment) {
  return bs2_curve_ptr(entityOf(segment.pcur())->equation().make_bs2());
}

}  // namespace

Qe_JordonDiscontinuity::Qe_JordonDiscontinuity(Qe_JordonCntlHandle segment, double cosineTolerance)
    : cosineTolerance_(cosineTolerance), segment_(std::move(segment)) {
  verifyTrim(segment_.IsValid(), 986);
}

Qe_JordonCntls Qe_JordonDiscontinuity::splitNonG1() const {
  if (!segment_) return {};
  Qe_JordonCntls pieces = segment_->getContext()->prefPCurve() ? splitNonG1PCrv() : splitNonG1Crv();
  pieces.push_back(segment_);
  return pieces;
}

bool Qe_JordonDiscontinuity::isInside(double t) const {
  return segment_->getDomain().isInside(t, ZEQresnor);
}

// The piece gets the low part and the segment keeps the high part, so cuts must come in rising
// order: 3 and 7 in a domain from 0 to 10 give 0 to 3 and 3 to 7, and leave 7 to 10. The caller
// adds the geometry.
Qe_JordonCntlHandle Qe_JordonDiscontinuity::cutDomainAt(double t) const {
  const auto piece = kvorMakeHandle<Qe_JordonCntl>(segment_->getContext());
  piece->setDomain({segment_->getDomain().low(), t});
  piece->setAdmittedGap(segment_->getAdmittedGap());
  segment_->setDomain({t, segment_->getDomain().high()});
  return piece;
}

template <class Candidates, class Tangents>
Qe_JordonDiscontinuity::Parameters Qe_JordonDiscontinuity::cornersAmong(
    const Candidates& candidates, Tangents tangentsAt) const {
  Parameters corners;
  for (const double t : candidates) {
    if (!isInside(t)) continue;
    const auto [before, after] = tangentsAt(t);
    if (turnsSharply(before, after, cosineTolerance_)) corners.push_back(t);
  }
  return corners;
}

Qe_JordonDiscontinuity::Parameters Qe_JordonDiscontinuity::crvDiscontinuities() const {
  if (!is_INTCURVE(entityOf(segment_->cur()))) return {};
  const std::unique_ptr<curve> stretch = stretchOf(*segment_);
  if (stretch->undefined()) return {};
  return cornersAmong(stretch->discontinuities(1), [&](double t) {
    return std::pair(stretch->eval_deriv(t, evaluate_curve_below),
                     stretch->eval_deriv(t, evaluate_curve_above));
  });
}

Qe_JordonCntls Qe_JordonDiscontinuity::splitNonG1Crv() const {
  Qe_JordonCntls pieces;
  const Parameters corners = crvDiscontinuities();
  if (corners.empty()) return pieces;

  curve& rest = entityOf(segment_->cur())->equation_for_update();
  rest.limit(Qe_Domain(segment_->getDomain()));
  for (const double t : corners) {
    // Asked before the split, because splitting a periodic curve opens it at t and cuts no piece
    // off. The domain moves along at the same length: 0 to 6 with corners at 2 and 5 becomes 2 to
    // 8, and the next cut gives 2 to 5 and leaves 5 to 8.
    const bool onlyOpens = rest.periodic();
    const std::unique_ptr<curve> first = rest.split(t);
    if (!verifyTrim(first != nullptr, 1296)) continue;
    if (onlyOpens) {
      segment_->setDomain({t, t + segment_->getDomain().length()});
    } else {
      pieces.push_back(cutDomainAt(t));
      pieces.back()->setCur(tagOf(make_curve(*first)));
    }
  }
  segment_->setPcur(nullptr);
  return pieces;
}

Qe_JordonDiscontinuity::Parameters Qe_JordonDiscontinuity::pcrvDiscontinuities() const {
  Parameters breaks;
  if (!segment_->pcur()) return breaks;
  const bs2_curve_ptr trace = traceOf(*segment_);
  const bspline::Curve& spline = trace->get_cur();
  if (spline.degree() == 1) return pcrvDiscontinuitiesOld();

  // Lifted to space to use the kernel's search for breaks in the first derivative. The binary
  // search below needs this list in rising order.
  const std::vector<double> kinks = intcurve(bs3_curve_from_bs2(trace.get())).discontinuities(1);
  for (const auto& [t, multiplicity] : spline.knots().breaks()) {
    if (!isInside(t) || t == spline.start() || t == spline.end()) continue;
    // Speed counts as well as direction: a join where the derivative's length goes from 1 to 2 is
    // a break even on a straight path. For a polyline, the angle alone decides.
    const bool changesSpeed =
        !Gk_Func::equal(spline.derivative(t, Side::Below).length(),
                        spline.derivative(t, Side::Above).length(), Gk_Def::FuzzPos);
    const bool repeatsLast = !breaks.empty() && Gk_Func::lesseq(t, breaks.back(), Gk_Def::FuzzPos);
    if (!repeatsLast &&
        (multiplicity > spline.degree() || changesSpeed || std::ranges::binary_search(kinks, t))) {
      breaks.push_back(t);
    }
  }
  return breaks;
}

Qe_JordonDiscontinuity::Parameters Qe_JordonDiscontinuity::pcrvDiscontinuitiesOld() const {
  const bs2_curve_ptr trace = traceOf(*segment_);
  const bspline::Curve& polyline = trace->get_cur();
  const std::vector<bspline::Break> breaks = polyline.knots().breaks();
  return cornersAmong(breaks | std::views::transform(&bspline::Break::value), [&](double t) {
    return std::pair(to_vector(polyline.derivative(t, Side::Below)),
                     to_vector(polyline.derivative(t, Side::Above)));
  });
}

Qe_JordonCntls Qe_JordonDiscontinuity::splitNonG1PCrv() const {
  Qe_JordonCntls pieces;
  const Parameters breaks = pcrvDiscontinuities();
  if (breaks.empty()) return pieces;
  // Done even if the option forbids the cuts; `repair` then builds the curve anew from the pcurve.
  segment_->setCur(nullptr);
  if (!Qe_OptionDoc::SplitAtG1Disc.IsOn()) return pieces;

  PCURVE& entity = *entityOf(segment_->pcur());
  bs2_curve_ptr opened = traceOf(*segment_);
  bs2_curve_set_open(opened.get());
  pcurve rest(opened.release(), entity.equation().fitol(), entity.equation().surf());
  for (const double t : breaks) {
    const std::optional<pcurve> first = rest.split(t);
    if (!verifyTrim(first.has_value(), 1371)) continue;
    pieces.push_back(cutDomainAt(t));
    pieces.back()->setPcur(tagOf(new PCURVE(*first)));
  }
  // The cuts were made on a separate pcurve. The entity now takes the last stretch, which belongs
  // to the segment's shortened domain.
  entity.set_def(rest);
  return pieces;
}
