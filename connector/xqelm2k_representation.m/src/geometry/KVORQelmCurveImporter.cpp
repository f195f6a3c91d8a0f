/*
 * Turns one source curve into a kernel curve and, if an edge owns it, equips that edge with
 * geometry, range and sense. The constructors gather the curve's type, range and orientation;
 * Import folds the parameterization into map_, moves a reversal from the map to the edge's sense,
 * and then branches on the type. Lines and ellipses are built and attached here, while B-splines
 * go through ImportBSpline. An edge that is left to intersection only gets a number.
 */
#include "KVORQelmCurveImporter.h"

#include "KVORQelmSourceData.h"
#include "kernel/geometry/approximation.h"
#include "kernel/geometry/entities.h"
#include "kernel/topology/edge.h"
#include "qe_fixpcurve.h"
#include "qe_numbering.h"
#include "toolkit/base/error_manager.h"
#include "toolkit/base/mutex.h"
#include "toolkit/brep/brep_exporter.h"
#include "toolkit/qelm/attrib_transfer.h"
#include "toolkit/qelm/option_doc.h"

namespace {

// Shared by all importers, hence atomic.
KVORAtomicCounter intersectionEdgeCount;

/// `scale`, kept away from zero on its own side.
double usableLineScale(double scale) {
  // For example, -3e-12 becomes -1e-10 and 0 becomes 1e-10, but 5e-11 is kept, as it is not below
  // the first limit.
  constexpr double kTooSmall = 1e-11, kSmallest = 1e-10;
  if (std::abs(scale) >= kTooSmall) return scale;
  return scale < 0 ? -kSmallest : kSmallest;
}

std::optional<KVOREllipseData> readEllipse(const KVORGeometryExporter& exporter,
                                           const KVORIdentifier& source, bool isCircle) {
  if (isCircle) {
    KVORCircleData c;
    if (exporter.GetCircularCurveData(source, c).IsFailure()) return {};
    // A circle goes on as an ellipse with two equal radii, so makeEllipse serves both kinds.
    return KVOREllipseData{c.radius, c.radius, c.centre, c.reference, c.normal};
  }
  KVOREllipseData data;
  if (exporter.GetEllipticalCurveData(source, data).IsFailure()) return {};
  return data;
}

std::unique_ptr<curve> makeEllipse(const KVOREllipseData& data, const KVORMorph3D& morph) {
  const ZEQposition centre = mappedPosition(morph, data.centre);
  const ZEQvector reference = mappedVector(morph, data.reference);
  const ZEQvector normal = mappedVector(morph, data.normal);
  // The radii are checked before they are divided below.
  if (!isExtent(data.majorRadius) || !isExtent(data.minorRadius)) return nullptr;
  if (!centre.is_finite() || !isFrame(reference, normal)) return nullptr;

  const double ratio = data.minorRadius / data.majorRadius;
  // Unlike the normal, the reference is not normalised: whatever length the mapping gave it goes
  // into the major axis. A ratio within the tolerance of 1 becomes exactly 1, so a near-circle is
  // a true circle.
  return std::make_unique<ellipse>(centre, normalise(normal), reference * data.majorRadius,
                                   Gk_Func::equal(ratio, 1, Gk_Def::FuzzPos) ? 1 : ratio);
}

/// So large that rounding in its parameter shows in its points.
bool isHuge(const ellipse& arc) { return arc.major_axis.len() > ZEQresabs / ZEQresmch; }

/// So short that its ends would be taken for those of a full turn.
bool isTiny(const ellipse& arc, const ZEQinterval& range) {
  constexpr double kTinyAngle = 0.0006;
  // Both tests are needed: on a large radius even a small angle leaves the ends well apart, and
  // the ends of a real full turn coincide although its angle is large.
  return range.length() < kTinyAngle && distance(arc.eval_position(range.start_pt()),
                                                 arc.eval_position(range.end_pt())) < ZEQresabs;
}

}  // namespace

KVORQelmCurveImporter::KVORQelmCurveImporter(const KVORGeometryExporter* exporter,
                                             const KVORIdentifier& source, const Gk_Domain& range,
                                             double tolerance, const KVORMorph3D& morph,
                                             bool noG1Fix, bool limitFreeCurve)
    : exporter_(exporter),
      source_(source),
      range_(range),
      tolerance_(tolerance),
      morph_(morph),
      noG1Fix_(noG1Fix),
      limitFreeCurve_(limitFreeCurve) {
  if (exporter_) exporter_->GetCurveType(source_, kind_);
}

KVORQelmCurveImporter::KVORQelmCurveImporter(const KVORGeometryExporter* exporter,
                                             const KVORIdentifier& source, EDGE* owner,
                                             bool sameSense, const Gk_Domain& range,
                                             const KVORMorph3D& morph, bool noG1Fix)
    : KVORQelmCurveImporter(exporter, source, range, ZEQresfit, morph, noG1Fix, false) {
  // These follow the delegated constructor, which knows of no owner; a delegating constructor
  // cannot initialise members itself.
  owner_ = owner;
  sameSense_ = sameSense;
}

// Reads curve, range, sense and tolerance from the source edge. It is the one constructor that
// sets rangeIsTheEdges_, which SetEdgeRange requires before it stores a range.
KVORQelmCurveImporter::KVORQelmCurveImporter(KVORBRepExporter* exporter,
                                             const KVORIdentifier& sourceEdge, EDGE* owner,
                                             const KVORMorph3D& morph, bool noG1Fix)
    : owner_(owner), morph_(morph), noG1Fix_(noG1Fix), rangeIsTheEdges_(true) {
  if (!exporter) return;
  KVORGeometryExporter* geometry = nullptr;
  exporter->GetGeometryExporter(geometry);
  exporter_ = geometry;
  exporter->GetEdgeCurve(sourceEdge, source_);
  if (exporter_) exporter_->GetCurveType(source_, kind_);

  KVORBRepExporter::Range ends{};
  exporter->GetEdgeDomain(sourceEdge, ends);
  range_ = Gk_Domain(ends[0], ends[1]);
  exporter->GetEdgeCurveOrientation(sourceEdge, sameSense_);

  double edgeTolerance = 0;
  exporter->IsEdgePrecise(sourceEdge, precise_, edgeTolerance);
  if (!precise_) tolerance_ = edgeTolerance;
}

KVORQelmCurveImporter::~KVORQelmCurveImporter() = default;

// Fails only without an exporter. Success does not promise a curve: an unhandled type or
// unreadable data ends here too, so callers have to look at curve_.
KVORResult KVORQelmCurveImporter::Import() {
  if (!exporter_) return KVOR_RESULT_FAILURE;

  Gk_LinMap parameterization;
  exporter_->GetCurveParameterization(source_, parameterization);
  map_.compose(parameterization);
  // An opposed edge adds its own reversal to that of the parameterization, so two reversals cancel
  // out before ReverseIfNeeded looks at the map.
  if (!sameSense_) map_.reverse();
  ReverseIfNeeded();

  using enum KVOR3DCurveType;
  // Tested before the types, so that such an edge gets no geometry here even if its curve is a
  // line or a circle.
  if (IsLeftToIntersection()) {
    kind_ = Intersection;
    NumberIntersectionEdge();
  } else if (kind_ == Line) {
    ImportLine();
  } else if (kind_ == Circle || kind_ == Ellipse) {
    ImportEllipse(kind_ == Circle);
  } else if (kind_ == Nurbs || kind_ == Intersection) {
    ImportBSpline();
  }

  if (!owner_ && curve_ && limitFreeCurve_) curve_->limit(Qe_Domain(range_).interval());
  return KVOR_RESULT_SUCCESS;
}

// Takes the reversal out of the map and flips the sense of the edge instead. This has to happen
// before any geometry is made, because CurveRange goes by the edge's sense.
void KVORQelmCurveImporter::ReverseIfNeeded() {
  if (!map_.isReversed()) return;
  sense_ = !sense_;
  map_.reverse();
  if (owner_) owner_->set_sense(owner_->sense() == FORWARD ? REVERSED : FORWARD);
}

bool KVORQelmCurveImporter::IsLeftToIntersection() const {
  const bool intersection =
      kind_ == KVOR3DCurveType::Intersection || (!precise_ && tolerance_ <= ZEQresabs);
  return intersection && Qe_OptionDoc::CreateIntersectionCurve.IsOn();
}

void KVORQelmCurveImporter::NumberIntersectionEdge() const {
  if (owner_) {
    numberInTurn(intersectionEdgeCount, *owner_);
  } else {
    intersectionEdgeCount.AtomicIncrement();
  }
}

void KVORQelmCurveImporter::ImportLine() {
  KVORLineData data;
  if (exporter_->GetLinearCurveData(source_, data).IsFailure()) return;
  const ZEQvector direction = mappedVector(morph_, data.direction);
  // The direction keeps its length until the root and scale are found. With point 0, direction
  // (2,0,0), shift 1 and scale 3, the root is at x = 2 and the line's scale is 6; parameter 1 then
  // gives x = 8, as (1 + 3) * 2 does.
  const ZEQposition root = mappedPosition(morph_, data.point) + map_.shift() * direction;
  if (!isDirection(direction) || !root.is_finite() || !std::isfinite(map_.scale())) return;

  curve_ = std::make_unique<straight>(root, normalise(direction),
                                      usableLineScale(map_.scale() * direction.len()));
  if (owner_) AttachAnalyticCurve();
}

void KVORQelmCurveImporter::ImportEllipse(bool isCircle) {
  const std::optional<KVOREllipseData> data = readEllipse(*exporter_, source_, isCircle);
  if (!data) return;
  curve_ = makeEllipse(*data, morph_);
  if (!owner_) return;
  if (curve_) ConvertAwkwardEllipse();
  // A null curve goes on as well, so that the check in SetEdgeGeometry sees it.
  AttachAnalyticCurve();
}

void KVORQelmCurveImporter::ConvertAwkwardEllipse() {
  // This refers to the object that curve_ owns, so it must not be used once curve_ is replaced
  // below. If no B-spline can be made, the ellipse stays.
  const auto& arc = static_cast<const ellipse&>(*curve_);
  const ZEQinterval range = CurveRange();
  if (!isHuge(arc) && !isTiny(arc, range)) return;
  if (bs3_curve bs = bs3_curve_make_ell(arc, range.start_pt(), range.end_pt(), ZEQresabs)) {
    curve_ = std::make_unique<intcurve>(bs, ZEQresabs);
  }
}

// The order matters: SetEdgeRange does nothing on an edge without geometry, and the 2-D curves are
// fixed against the finished edge.
void KVORQelmCurveImporter::AttachAnalyticCurve() const {
  SetEdgeGeometry();
  SetEdgeRange();
  Qe_FixPCurve::FixPCurveOnParametricSurface(owner_);
}

void KVORQelmCurveImporter::SetEdgeGeometry() const {
  if (Verify(curve_ != nullptr, 1574)) owner_->set_geometry(make_curve(*curve_));
}

void KVORQelmCurveImporter::SetEdgeRange() const {
  const ZEQinterval range(range_.low(), range_.high());
  if (rangeIsTheEdges_ && owner_->geometry() && range.finite() && range.length() > 0)
    owner_->set_param_range(range);
}

// The edge's range in the direction of its curve: [2, 5] on a reversed edge becomes [-5, -2].
// Needs an owner.
ZEQinterval KVORQelmCurveImporter::CurveRange() const {
  const ZEQinterval range(range_.low(), range_.high());
  return owner_->sense() == FORWARD ? range : -range;
}

bool KVORQelmCurveImporter::Verify(bool condition, int line) {
  return Gk_ErrMgr::verify(condition, "xqelm2k_representation.m/src/KVORQelmCurveImporter", line);
}
