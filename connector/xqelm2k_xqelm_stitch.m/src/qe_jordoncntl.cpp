/*
 * Holds one segment of a face's boundary as a pcurve, a space curve or both, over one shared
 * domain. `seed` fills it from a source coedge. `repair` then tests whether the two halves agree,
 * drops one if they do not, cuts the segment at its corners and computes a space curve from the
 * pcurve where a piece has none. The domain must stay in step with both halves, because evaluation
 * and comparison use the same parameter on each.
 */
#include "qe_jordoncntl.h"

#include "KVORQelmAdmittedGaps.h"
#include "KVORQelmCurveImporter.h"
#include "KVORQelmPCurveImporter.h"
#include "kernel/checks/geometry_check.h"
#include "kernel/geometry/bs_curve.h"
#include "kernel/geometry/entities.h"
#include "kernel/geometry/seam.h"
#include "kernel/state/api_block.h"
#include "qe_stitch_support.h"
#include "qe_trimfacecntl.h"
#include "qe_value_types.h"
#include "toolkit/qelm/option_doc.h"

namespace {

/// Tangents that turn by more than 30 degrees make a corner.
constexpr double kCornerCosine = 0.866;

/// Lets the kernel mend bad closure and coincident control points.
void mendCurve(curve& equation) {
  if (!is_intcurve(equation)) return;
  apiBlock([&] {
    const ZEQinterval range = equation.param_range();
    // Such a short curve is left alone, since the mending tolerance of 10 * ZEQresabs is more than
    // a tenth of its length. An empty range is not measured and goes on to the checks.
    if (!range.empty() && equation.length(range.start_pt(), range.end_pt()) < 100 * ZEQresabs)
      return;
    d3_cu_check(equation, check_fix{10 * ZEQresabs},
                {check_bad_closure, check_coincident_vertices});
  });
}

// Takes an end of the range if it is singular and within ZEQresabs of the value; an endless range
// has none to snap to.
double snappedToPole(const surface& on, int direction, double value) {
  const ZEQinterval range = on.param_range(direction);
  if (!range.finite()) return value;
  for (const double end : {range.start_pt(), range.end_pt()}) {
    if (std::abs(value - end) < ZEQresabs && on.singular(direction, end)) return end;
  }
  return value;
}

void snapEndsToPoles(bspline::Curve& trace, const surface& on) {
  errorTrap([&] {
    for (const int end : {0, trace.count() - 1}) {
      const bspline::Vec point = trace.point(end);
      const bspline::Vec snapped{snappedToPole(on, 0, point.x), snappedToPole(on, 1, point.y)};
      if (snapped != point) trace.setPoint(end, snapped, trace.weight(end));
    }
  });
}

bool coincide(const KVORPoint3D& a, const KVORPoint3D& b) {
  return Gk_Func::equal((a - b).Length(), 0, Gk_Def::FuzzPos);
}

}  // namespace

Qe_JordonCntl::Qe_JordonCntl(const Qe_TrimImportContext* context)
    : surface_(context ? context->getSurface() : nullptr), context_(context) {
  verifyTrim(surface_ != nullptr, 1429);
}

void Qe_JordonCntl::cleanUp() {
  setPcur(nullptr);
  setCur(nullptr);
}

bool Qe_JordonCntl::seed(const KVORIdentifier& coedge, KVORBRepExporter* source,
                         Qe_TrimFaceCntl* control) {
  const KVORGeometryExporter* geometry = geometryExporterOf(source);
  if (!geometry || !context_) return false;
  // The domain must be set before `readCurve`, which hands it to the importer and recuts the curve
  // to it.
  domain_ = domainOfCoedge(*source, coedge);
  KVORIdentifier edge;
  source->GetEdgeFromCoedge(coedge, edge);
  admittedGap_ = KVORQelmAdmittedEdgeGap(*source, edge, context_->getDesMorph());
  readPCurve(coedge, *source, *geometry);
  readCurve(coedge, *source, *geometry, control);
  return pcurve_ || curve_;
}

void Qe_JordonCntl::readPCurve(const KVORIdentifier& coedge, KVORBRepExporter& source,
                               const KVORGeometryExporter& geometry) {
  if (!surface_) return;
  const surface& on = entityOf(surface_)->equation();
  const KVORIdentifier sourcePCurve = usablePCurveOf(source, coedge, on);
  if (!sourcePCurve.IsValid()) return;

  KVORQelmPCurveImporter importer(&geometry, sourcePCurve, context_->getMap());
  importer.Import(&on);
  bs2_curve_ptr trace(importer.TakeBs2Curve());
  if (!trace) return;
  if (!runsWithPCurve(source, coedge)) bs2_curve_reverse(trace.get());
  snapEndsToPoles(trace->get_cur(), on);
  setPcur(tagOf(new PCURVE(pcurve(trace.release(), ZEQresfit, on))));
}

void Qe_JordonCntl::readCurve(const KVORIdentifier& coedge, KVORBRepExporter& source,
                              const KVORGeometryExporter& geometry, Qe_TrimFaceCntl* control) {
  KVORIdentifier edge, sourceCurve;
  source.GetEdgeFromCoedge(coedge, edge);
  source.GetEdgeCurve(edge, sourceCurve);
  if (!sourceCurve.IsValid()) return;

  KVORQelmCurveImporter importer(&geometry, sourceCurve, domain_, ZEQresfit,
                                 context_->getDesMorph(),
                                 /*noG1Fix=*/true, /*limitFreeCurve=*/false);
  importer.Import();
  curve* equation = importer.GetCurve();
  if (!equation) return;
  if (!runsWithCurve(source, coedge, edge)) equation->negate();
  recut_over_seam(*equation, Qe_Domain(domain_));
  mendCurve(*equation);
  setCur(tagOf(make_curve(*equation)));
  if (control) control->noteSourceEdge(entityOf(cur()), edge);
}

KVORPoint3D Qe_JordonCntl::eval(double t, bool usePCurve) const {
  if (pcurve_ && (usePCurve || !curve_)) return surface_->eval(pcurve_->eval(t));
  if (curve_) return curve_->eval(t);
  verifyTrim(false, 1702);
  return {};
}

bool Qe_JordonCntl::isPole() const {
  if (!pcurve_ && !curve_) return true;
  const KVORPoint3D first = start(true);
  // The middle tells a pole from a closed boundary: a full circle of radius 5 has equal ends, but
  // its middle lies 10 away from them.
  return coincide(first, mid(true)) && coincide(first, end(true));
}

bool Qe_JordonCntl::isDegenerate(bool usePCurve, double tolerance) const {
  if (!usePCurve) return !curve_ || curve_->length(domain_) < tolerance;
  if (!pcurve_) return true;
  // Measured in the parameter plane, where both extents must be small. A trace along a sphere's
  // pole can run through a full turn of one parameter; it is then not degenerate here, although
  // `isPole` holds.
  const ZEQpar_box box = bs2_curve_box(entityOf(pcur())->equation().cur());
  return box.u_range().length() < tolerance && box.v_range().length() < tolerance;
}

bool Qe_JordonCntl::isUnbounded() const {
  const double gap =
      KVOROptionUtils::GetDoubleValue(Qe_OptionDoc::TrimCurveGapTolerance, ZEQresabs);
  return is_STRAIGHT(entityOf(cur())) || (start(false) - end(false)).Length() > gap;
}

void Qe_JordonCntl::reverse() {
  if (curve_) curve_->negate();
  if (pcurve_) pcurve_->negate();
  // Geometry and domain change direction together, so a parameter in the domain still finds its
  // point on both halves.
  domain_ = -domain_;
}

// Matching comes first because a split cuts one half and drops the other. Curves are built last,
// so that each covers the domain of its own piece. This segment is itself the last of the returned
// pieces and keeps the end of the domain.
Qe_JordonCntls Qe_JordonCntl::repair() {
  if (!doMatch()) keepPreferredHalf();
  Qe_JordonCntls pieces = Qe_JordonDiscontinuity(this, kCornerCosine).splitNonG1();
  for (const Qe_JordonCntlHandle& piece : pieces) piece->buildMissingCurve();
  return pieces;
}

bool Qe_JordonCntl::doMatch() const {
  constexpr int kSteps = 6;
  constexpr double kShareOfLength = 0.01;
  if (!pcurve_ || !curve_ || !surface_) return false;
  const pcurve& trace = entityOf(pcur())->equation();
  const curve& path = entityOf(cur())->equation();
  const surface& on = entityOf(surface_)->equation();

  double deviation = 0, length = 0;
  ZEQposition previous;
  for (int i = 0; i <= kSteps; ++i) {
    // Seven samples, both ends included: a domain from 0 to 12 is tested at 0, 2, 4 and so on.
    // Derivatives come from above, except at the last sample, which has nothing of the domain
    // above it.
    const double t = domain_.locate(1.0 * i / kSteps);
    const evaluate_curve_side side = i < kSteps ? evaluate_curve_above : evaluate_curve_below;
    const pcurve_point inPlane = trace.eval(t, side);
    const curve_point inSpace = path.eval(t, side);
    const surface_point foot = on.evaluate(on.param(inSpace.position, inPlane.position), 1);
    // By the chain rule, the sum is the tangent of the pcurve's image. Its product with the
    // curve's tangent is negative when they run in opposite directions; a vanishing or
    // perpendicular tangent fails too.
    if (dot(inPlane.d1.du * foot.du + inPlane.d1.dv * foot.dv, inSpace.d1) < Gk_Def::FuzzReal)
      return false;

    const ZEQposition image = on.eval_position(inPlane.position);
    deviation = std::max({deviation, distance(inSpace.position, foot.position),
                          distance(image, path.point_perp(image, t).position)});
    if (i > 0) length += distance(previous, foot.position);
    previous = foot.position;
  }
  // The deviation covers both ways, from curve to surface and from the pcurve's image to the
  // curve. It may reach one percent of the chord length through the samples, so 2 for a length of
  // 200, but ZEQresfit is allowed in any case.
  return deviation < std::max(kShareOfLength * length, ZEQresfit);
}

// Also runs when `doMatch` failed for want of a half, and does not drop the only one: a missing
// pcurve counts as degenerate, and the pcurve goes only if there is a curve.
void Qe_JordonCntl::keepPreferredHalf() {
  if (context_->prefPCurve()) {
    if (!isDegenerate(true, ZEQresabs)) setCur(nullptr);
  } else if (curve_) {
    setPcur(nullptr);
  }
}

void Qe_JordonCntl::buildMissingCurve() {
  if (curve_ || isPole() || isDegenerate(true, ZEQresabs)) return;
  errorTrap([&] {
    intcurve image = curveFromPCurve(entityOf(pcur())->equation(), entityOf(surface_)->equation());
    const ZEQinterval wanted = Qe_Domain(domain_);
    if (image.param_range() != wanted) image.limit(wanted);
    if (!image.undefined()) setCur(tagOf(make_curve(image)));
  });
}
