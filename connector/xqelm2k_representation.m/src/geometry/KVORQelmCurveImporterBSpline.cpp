// The curve importer's B-spline branch: making the curve, and equipping the edge with it.

#include "KVORQelmCurveImporter.h"
#include "KVORQelmSourceData.h"
#include "kernel/checks/geometry_check.h"
#include "kernel/geometry/bs_curve.h"
#include "kernel/geometry/entities.h"
#include "kernel/geometry/seam.h"
#include "kernel/state/api_block.h"
#include "kernel/topology/walk.h"
#include "qe_crvapproxutil.h"
#include "qe_fixpcurve.h"
#include "toolkit/base/environment.h"
#include "toolkit/geometry/spline_util.h"
#include "toolkit/qelm/option_doc.h"

namespace {

// Kinks are judged with the tolerance from the option, or FuzzSnap where it gives none. A
// definition without kinks is changed only when the option asks for it every time.
void smoothKinks(KVORBSplineDef3D& definition) {
  KVORBSplineDiscUtil3D kinks(definition, KVOROptionUtils::GetDoubleValue(
                                              Qe_OptionDoc::LinearityTolforG1, Gk_Def::FuzzSnap));
  if (Qe_OptionDoc::MakeG13dCrvAlways.IsOn() || !kinks.isG1AtAllKnotDegreeMultiplicities())
    kinks.makeG1();
}

// A periodic definition counts as merely closed when its ends are clamped and its seam has a
// corner, since a periodic form would claim a smoothness that is not there.
bspline::Form formOf(KVORBSplineDef3D& definition) {
  if (!definition.isPeriodic()) return bspline::Form::Open;
  const bool cornered = definition.isClampedEnds() &&
                        !KVORBSplineDiscUtil3D(definition, Gk_Def::FuzzSnap).isG1AtSeam();
  return cornered ? bspline::Form::Closed : bspline::Form::Periodic;
}

double knotTolerance() {
  if (!Qe_OptionDoc::UseDifferentKnotTol.IsOn()) return bs3_curve_knottol();
  return KVOROptionUtils::GetDoubleValue(Qe_OptionDoc::KnotTol, bs3_curve_knottol());
}

bs3_curve_ptr toKernel(KVORBSplineDef3D& definition, const KVORMorph3D& morph) {
  std::vector<ZEQposition> points;
  points.reserve(definition.size());
  for (const KVORWeightPoint3D& point : definition.polygon())
    points.push_back(mappedPosition(morph, point.coords));
  // An empty list tells the kernel that the curve is not rational.
  const auto weights =
      definition.isRational() ? weightsOf(definition.polygon()) : std::vector<double>();
  return bs3_curve_ptr(bs3_curve_from_ctrlpts(definition.degree(), points, weights,
                                              definition.partition().knotList(), formOf(definition),
                                              ZEQresabs, knotTolerance()));
}

void refitIfSelfIntersecting(std::unique_ptr<curve>& made) {
  constexpr int kFineGrid = 20, kCoarseGrid = 10;
  if (!Qe_CrvApproxUtil::CheckCurve(made.get(), check_self_intersects)) return;
  // The coarse grid is tried only when the fine one gives no replacement.
  if (!Qe_CrvApproxUtil::replaceCurve(made, kFineGrid))
    Qe_CrvApproxUtil::replaceCurve(made, kCoarseGrid);
}

void closeControlPolygon(KVORBSplineDef3D& definition) {
  // Copies the whole weighted point, so the weights agree as well as the coordinates.
  definition.polygon().back() = definition.polygon().front();
}

/// Null unless the edge's curve is an intcurve.
bs3_curve bsplineOf(const EDGE& edge) {
  const auto* geometry = as<INTCURVE>(edge.geometry());
  return geometry ? geometry->equation().cur() : nullptr;
}

bool isInLoop(const EDGE& edge) { return edge.coedge() && edge.coedge()->loop(); }

/// Whether the loop of `coedge` runs along its edge twice.
bool isScar(const COEDGE& coedge) {
  // A coedge without a real partner is no scar, whether the partner is null or the coedge itself.
  const COEDGE* partner = coedge.partner();
  return partner && partner != &coedge && partner->owner() == coedge.owner();
}

void addPCurves(const EDGE& edge) {
  for (COEDGE* coedge : coedgesOf(edge)) {
    // On a scar edge the option discards the present 2-D curve, so that the next step makes a new
    // one. Elsewhere an existing 2-D curve is kept.
    if (coedge->geometry() && isScar(*coedge) && Qe_OptionDoc::OverridePCurvesOnScarEdges.IsOn())
      coedge->set_geometry(nullptr);
    if (!coedge->geometry()) Qe_FixPCurve::addPCurve(coedge);
  }
}

// The coedges' 2-D curves go too, since they were made for the curve being removed and addPCurves
// would otherwise keep them.
void removeGeometry(EDGE& edge) {
  edge.set_geometry(nullptr);
  for (COEDGE* coedge : coedgesOf(edge)) coedge->set_geometry(nullptr);
}

}  // namespace

KVORResult KVORQelmCurveImporter::ImportBSpline() {
  KVORNurbsCurveData data;
  if (const KVORResult read = exporter_->GetNurbsCurveData(source_, data); read.IsFailure())
    return read;

  KVORBSplineDef3D definition(data);
  const bool exact = KVORY6System::IsActivated() || Qe_OptionDoc::CreateExactCurve.IsOn();
  return exact ? ImportExactBSpline(std::move(definition))
               : ImportBSplineOnEdge(std::move(definition), /*mayRepeat=*/true);
}

// Makes the curve straight from the definition and, unlike ImportBSplineOnEdge, does not rebuild
// it on the faces. A curve without an edge, or with an edge in no loop, is finished once it is
// made.
KVORResult KVORQelmCurveImporter::ImportExactBSpline(KVORBSplineDef3D definition) {
  if (NeedsClosedControlPolygon(definition)) closeControlPolygon(definition);
  if (!MakeAndAttachBSpline(definition)) return KVOR_RESULT_FAILURE;
  if (!owner_ || !isInLoop(*owner_)) return KVOR_RESULT_SUCCESS;

  FixComplementRange();
  SetEdgeRange();
  addPCurves(*owner_);
  COEDGE* first = owner_->coedge();
  Qe_FixPCurve::FixPCurveOnParametricSurface(first);
  if (first->partner() != first) Qe_FixPCurve::FixPCurveOnParametricSurface(first->partner());
  return KVOR_RESULT_SUCCESS;
}

KVORResult KVORQelmCurveImporter::ImportBSplineOnEdge(KVORBSplineDef3D definition, bool mayRepeat) {
  if (!MakeAndAttachBSpline(definition)) return KVOR_RESULT_FAILURE;
  if (!owner_ || !isInLoop(*owner_) || !owner_->coedge()->face()) return KVOR_RESULT_SUCCESS;

  FixComplementRange();
  // The test measures the edge with its new curve attached, so it can only follow a first attempt.
  // The second pass gets mayRepeat as false, which limits the recursion to one repeat. The
  // definition already carries the map by then, and map_ has been reset.
  if (mayRepeat && NeedsClosedControlPolygon(definition)) {
    closeControlPolygon(definition);
    removeGeometry(*owner_);
    return ImportBSplineOnEdge(std::move(definition), /*mayRepeat=*/false);
  }
  SetEdgeRange();
  addPCurves(*owner_);
  if (RebuildOnFaces(definition.isPeriodic())) Qe_FixPCurve::FixPCurveOnParametricSurface(owner_);
  return KVOR_RESULT_SUCCESS;
}

// Changes the definition in place: it may be smoothed, and the map is applied to it.
bool KVORQelmCurveImporter::MakeAndAttachBSpline(KVORBSplineDef3D& definition) {
  MakeBs3Curve(definition);
  if (!curve_) return false;
  FixCoincidentControlPoints(definition);
  if (owner_) {
    // Tested again because FixCoincidentControlPoints makes the curve anew and can leave it null.
    if (curve_) recut_over_seam(*curve_, CurveRange());
    SetEdgeGeometry();
    SnapVerticesOfClosedEdge();
  }
  return curve_ != nullptr;
}

// Leaves curve_ null on failure, which is how callers learn of it.
void KVORQelmCurveImporter::MakeBs3Curve(KVORBSplineDef3D& definition) {
  curve_.reset();
  if (definition.size() < 2 || !isInvertible(map_)) return;
  // Corners are natural to a curve of degree 1, so only higher degrees are smoothed.
  if (definition.degree() > 1 && !noG1Fix_ && Qe_OptionDoc::CheckAndFixG13dCrv.IsOn())
    smoothKinks(definition);
  definition.apply(map_);

  bs3_curve_ptr bs = toKernel(definition, morph_);
  if (!bs) return;
  if (!bs3_curve_periodic(bs.get())) bs3_curve_set_form(bs.get());
  bs3_curve_fix_extra_knots(bs.get());
  // The intcurve takes over the B-spline that is released here.
  curve_ = std::make_unique<intcurve>(bs.release(), ZEQresabs);
  if (Qe_OptionDoc::FixCrvSelfIntxn.IsOn()) refitIfSelfIntersecting(curve_);
  // The map is now part of the definition. Without this reset, a second call on the same or a
  // corrected definition would apply it twice.
  map_ = {};
}

void KVORQelmCurveImporter::FixCoincidentControlPoints(const KVORBSplineDef3D& definition) {
  if (!Qe_OptionDoc::FixCntrlPtCoincidence.IsOn()) return;
  if (bs3_curve_check(static_cast<const intcurve&>(*curve_).cur(), {check_coincident_vertices})
          .empty())
    return;

  constexpr double kMargin = 2.7;
  // Divided by the scale because the definition is still in source units; toKernel applies the
  // morph later. Degree 3 and scale 1 give 0.9 * ZEQresabs, and scale 1000 gives a thousandth of
  // that.
  const double tolerance = ZEQresabs / definition.degree() * kMargin / morph_.scaleFactor();
  KVORBSplineDef3D corrected = Gk_SplineUtil::correctCrvCoincidentVertices(definition, tolerance);
  MakeBs3Curve(corrected);
}

bool KVORQelmCurveImporter::NeedsClosedControlPolygon(const KVORBSplineDef3D& definition) const {
  constexpr double kSameLength = 1e-5, kOtherLength = 1e-4, kLargestGap = 1e-4, kShortestCurve = 10;
  if (!owner_ || range_.length() < kSameLength || !definition.isPeriodic()) return false;
  const bs3_curve bs = bsplineOf(*owner_);
  if (!bs || !bs3_curve_open(bs)) return false;

  // A curve that just fails to close leaves the edge on the stretch that the source did not mean.
  const double edgeLength = owner_->param_range().length();
  // With a domain of length 1, a source range of 0.3 and an edge of 0.7, the lengths differ by 0.4
  // and add up to 1, so the edge lies on the other stretch. Two halves of 0.5 do not count, as
  // equal lengths cannot tell the stretches apart.
  const bool complementary =
      std::abs(edgeLength - range_.length()) > kOtherLength &&
      std::abs(definition.getDomain().length() - (edgeLength + range_.length())) < kSameLength;
  const double gap =
      (definition.polygon().front().coords - definition.polygon().back().coords).Length();
  return complementary && gap <= kLargestGap && bs3_curve_length(bs) >= kShortestCurve;
}

// Moves the one vertex of a closed edge onto the start of the curve, but only across a small gap.
// From FuzzSnap upwards the vertex is left alone.
void KVORQelmCurveImporter::SnapVerticesOfClosedEdge() const {
  const VERTEX* vertex = owner_->start();
  if (!owner_->closed() || !curve_ || !vertex || !vertex->geometry()) return;
  const ZEQposition onCurve = curve_->eval_position(CurveRange().start_pt());
  const double gap = distance(onCurve, vertex->position());
  // A vertex that admits the gap stays where the source put it, for its other edges.
  if (gap <= vertex->get_tolerance()) return;
  if (gap > ZEQresabs && gap < Gk_Def::FuzzSnap) vertex->geometry()->set_coords(onCurve);
}

// Gives an edge without vertices a single one that serves as both start and end. An edge with
// either vertex is left as it is.
void KVORQelmCurveImporter::AddVertexToOpenEdge() const {
  if (owner_->start() || owner_->end()) return;
  auto* vertex = new VERTEX(new APOINT(curve_->eval_position(CurveRange().start_pt())));
  owner_->set_start(vertex);
  owner_->set_end(vertex);
  vertex->set_edge(owner_);
}

void KVORQelmCurveImporter::FixComplementRange() const {
  // Comes first because the range of the edge is found from its vertices.
  AddVertexToOpenEdge();
  const curve& equation = owner_->geometry()->equation();
  // Otherwise there is nothing to undo, and finding the range from the vertices is costly.
  if (!equation.subsetted() && !owner_->stored_range()) return;

  ZEQinterval used;
  if (!apiBlock([&] { used = owner_->curve_range(); }).ok()) return;
  const double period = equation.natural_range().length();
  // With period 1, a source range of [0.3, 1] and a used range of [0, 0.3], the used end meets the
  // source's low end and the outer ends lie one period apart: the edge is on the complement. The
  // limits and the stored range are then dropped, and the callers' SetEdgeRange can store the
  // intended one.
  if (std::abs(used.end_pt() - range_.low()) < ZEQresabs &&
      std::abs(std::abs(range_.high() - used.start_pt()) - period) < ZEQresabs) {
    owner_->geometry()->equation_for_update().unlimit();
    owner_->set_param_range({});
  }
}
