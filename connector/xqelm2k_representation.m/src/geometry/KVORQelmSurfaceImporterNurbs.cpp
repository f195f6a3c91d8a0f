// The surface importer's NURBS branch, which is also what the swept and offset ones fall back on.

#include <bit>
#include <optional>

#include "KVORQelmSourceData.h"
#include "KVORQelmSurfaceImporter.h"
#include "kernel/checks/geometry_check.h"
#include "kernel/geometry/bs_surface.h"
#include "kernel/geometry/extension.h"
#include "kernel/geometry/seam.h"
#include "kernel/geometry/spline.h"
#include "kernel/state/api_block.h"
#include "toolkit/events/events.h"
#include "toolkit/geometry/spline_util.h"
#include "toolkit/qelm/option_doc.h"

namespace {

using bspline::Form;

/// A net on its way to a kernel surface, copied only once something must change it: most nets
/// are made as they stand.
class NetInWork {
 public:
  explicit NetInWork(const KVORBSplineNetDef3D& source) : source_(source) {}

  const KVORBSplineNetDef3D& get() const { return copy_ ? *copy_ : source_; }
  // The first call copies the source, and get() answers with the copy from then on; a reference
  // from an earlier get() still shows the source net.
  KVORBSplineNetDef3D& change() {
    if (!copy_) copy_ = source_;
    return *copy_;
  }

 private:
  const KVORBSplineNetDef3D& source_;
  std::optional<KVORBSplineNetDef3D> copy_;
};

/// Whether the weights vary along u or along v. Mostly they are all one finite number, which
/// settles it in a single pass.
bool hasVaryingWeights(const KVORPolygonNetWeight3D& net) {
  const std::span<const KVORWeightPoint3D> points = net.points();
  const double first = points.empty() ? 0 : points.front().weight;
  // The comparison is exact, so a first weight that is not finite, or a single differing one, goes
  // on to the slower checks. An empty net counts as alike.
  const bool alike = std::isfinite(first) && std::ranges::all_of(points, [&](const auto& point) {
                       return point.weight == first;
                     });
  return !alike &&
         (Gk_PolygonUtil::checkRationality(net) || Gk_PolygonUtil::checkCrossRationality(net));
}

/// Takes the source's points to kernel space. The identity moves a finite point p to p + 0
/// exactly, which turns -0 into +0 and nothing else, and so does the addition alone.
void placeByMorph(KVORPolygonNetWeight3D& net, const KVORMorph3D& morph) {
  const KVORPoint3D& shift = morph.GetTranslation();
  // Only +0 will do: -0 + -0 stays -0, so a shift of -0 would not match the addition of 0.0 below.
  const auto isPositiveZero = [](double c) { return std::bit_cast<std::uint64_t>(c) == 0; };
  const bool identity = morph.scaleFactor() == 1 && morph.GetAffine().IsIdentity() &&
                        isPositiveZero(shift.x) && isPositiveZero(shift.y) &&
                        isPositiveZero(shift.z);
  if (!identity) {
    for (KVORWeightPoint3D& point : net.points()) point.coords = morph.mapPosition(point.coords);
    return;
  }
  for (KVORWeightPoint3D& point : net.points()) {
    // A finite sum has finite terms.
    KVORPoint3D& p = point.coords;
    // Large finite coordinates can overflow the sum, as 1e308 twice does; the point then merely
    // takes the general path.
    p = std::isfinite(p.x + p.y + p.z) ? KVORPoint3D{p.x + 0.0, p.y + 0.0, p.z + 0.0}
                                       : morph.mapPosition(p);
  }
}

std::vector<ZEQposition> positionsOf(const KVORPolygonNetWeight3D& net) {
  const std::span<const KVORWeightPoint3D> points = net.points();
  std::vector<ZEQposition> positions(points.size());
  for (std::size_t i = 0; i < points.size(); ++i) positions[i] = Qe_Pt3(points[i]).position();
  return positions;
}

/// Makes true poles of the end rows that are all but one point, and tells which they are;
/// `positions` are the net's, and stay so.
std::array<bspline::Poles, 2> collapsePoles(NetInWork& definition,
                                            std::vector<ZEQposition>& positions) {
  const KVORBSplineNetDef3D& source = definition.get();
  // The tolerance grows with the higher of the two degrees: degrees 3 and 5 allow 5 * ZEQresabs.
  const int degree = std::max(source.uPartition().degree(), source.vPartition().degree());
  const auto poles =
      set_poles(positions, source.net().uSize(), source.net().vSize(), degree * ZEQresabs);
  if (poles[0] == bspline::kNoPole && poles[1] == bspline::kNoPole) return poles;
  KVORPolygonNetWeight3D& net = definition.change().net();
  // The poles are bit flags, as both ends of one direction may need collapsing.
  if (poles[0] & bspline::kLowPole) KVORPolynetUtil::collapseUPlgn(net, 0);
  if (poles[0] & bspline::kHighPole) KVORPolynetUtil::collapseUPlgn(net, net.uSize() - 1);
  if (poles[1] & bspline::kLowPole) KVORPolynetUtil::collapseVPlgn(net, 0);
  if (poles[1] & bspline::kHighPole) KVORPolynetUtil::collapseVPlgn(net, net.vSize() - 1);
  // Read again, so that the positions match the collapsed net, whose weights may be passed on
  // beside them.
  positions = positionsOf(net);
  return poles;
}

// Chooses a form for each direction. One that the source does not call periodic is open. A
// periodic one is closed if its ends are clamped and the seam is not G1, and periodic otherwise,
// so unclamped ends give periodic without a look at the seam.
std::array<Form, 2> formsOf(NetInWork& work) {
  constexpr double kSeamAngle = 0.0032845;
  std::array forms{Form::Open, Form::Open};
  if (!work.get().isUPeriodic() && !work.get().isVPeriodic()) return forms;
  KVORBSplineNetDef3D& definition = work.change();
  const Gk_BSplNetDiscUtil seams(kSeamAngle, definition);
  if (definition.isUPeriodic()) {
    forms[0] = definition.uPartition().isClampedEnds() && !seams.isG1AtUSeam() ? Form::Closed
                                                                               : Form::Periodic;
  }
  if (definition.isVPeriodic()) {
    forms[1] = definition.vPartition().isClampedEnds() && !seams.isG1AtVSeam() ? Form::Closed
                                                                               : Form::Periodic;
  }
  return forms;
}

bs3_surface_ptr toKernel(NetInWork& definition, bool rational) {
  std::vector<ZEQposition> positions = positionsOf(definition.get().net());
  const auto poles = collapsePoles(definition, positions);
  const auto forms = formsOf(definition);
  // Fetched only after collapsePoles and formsOf, either of which may switch get() from the source
  // to the copy.
  const KVORPolygonNetWeight3D& net = definition.get().net();
  const Gk_Partition &u = definition.get().uPartition(), &v = definition.get().vPartition();
  return bs3_surface_ptr(bs3_surface_from_ctrlpts(
      {u.degree(), net.uSize(), u.knotList(), forms[0], poles[0]},
      {v.degree(), net.vSize(), v.knotList(), forms[1], poles[1]}, positions,
      rational ? weightsOf(net.points()) : std::vector<double>(), ZEQresabs, ZEQresnor));
}

// The cast is unchecked: `made` must be a spline, as the surfaces from MakeSplineFromNet are.
bs3_surface netOf(const surface& made) { return static_cast<const spline&>(made).sur(); }

bool hasDefect(const surface& made, check_status status) {
  constexpr char kTask[] = "SplineSurfaceCheck";
  ZEQCStartTaskEvent::Fire(kTask, kTask);
  const bool found = bs3_surface_check(netOf(made), {status}).starts_with(status);
  KVOREndTaskEvent::Fire(kTask, kTask);
  return found;
}

/// Whether the kernel found a gap where the source says that the surface closes.
bool failedToClose(const surface& made, const KVORBSplineNetDef3D& definition) {
  // A direction that is not periodic in the source is not tested, so an open one cannot fail.
  return (definition.isUPeriodic() && !bs3_surface_closed_u(netOf(made))) ||
         (definition.isVPeriodic() && !bs3_surface_closed_v(netOf(made)));
}

}  // namespace

// Makes the spline from the source's net, then remakes it from a corrected net where an option
// asks for that and the defect is found.
KVORResult KVORQelmSurfaceImporter::ImportNurbs() {
  surface_.reset();
  KVORNurbsSurfaceData data;
  if (const KVORResult read = exporter_->GetNurbsSurfaceData(source_, data); read.IsFailure())
    return read;
  KVORBSplineNetDef3D definition(data);
  // The data goes back as soon as the definition is built, since everything below works on the
  // definition.
  exporter_->DeleteNurbsSurfaceData(data);
  // Done once and in place: the remakes below start from points already placed and must not apply
  // the morph again.
  placeByMorph(definition.net(), morph_);
  if (MakeSplineFromNet(definition).IsFailure()) return KVOR_RESULT_FAILURE;
  ExtendToSpan();

  if (Qe_OptionDoc::FixCntrlPtCoincidence.IsOn() &&
      hasDefect(*surface_, check_coincident_vertices)) {
    surface_.reset();
    if (MakeSplineFromNet(Gk_SplineUtil::correctSrfCoincidentVertices(definition, ZEQresabs))
            .IsFailure())
      return KVOR_RESULT_FAILURE;
  }
  if (Qe_OptionDoc::FixBadSurfaceClosure.IsOn() &&
      (hasDefect(*surface_, check_bad_closure) || failedToClose(*surface_, definition))) {
    // A failure here is harmless to surface_: MakeSplineFromNet sets it as its last step, so the
    // present surface stands.
    MakeSplineFromNet(Gk_SplineUtil::correctSrfClosure(definition));
  }
  // The map is applied to a copy, so span_ keeps its own values.
  if (span_) recut_over_seam(*surface_, Qe_Span(Gk_Span(*span_).apply(map_)).box());
  return KVOR_RESULT_SUCCESS;
}

// Leaves `source` untouched, because ImportNurbs may need it again: changes go to the copy inside
// NetInWork.
KVORResult KVORQelmSurfaceImporter::MakeSplineFromNet(const KVORBSplineNetDef3D& source) {
  constexpr double kLargestG1Move = 0.001;
  if (!source.isDefined()) return KVOR_RESULT_FAILURE;
  NetInWork definition(source);
  const bool rational = hasVaryingWeights(source.net());
  // Only non-rational nets are smoothed, and before toKernel, so that poles and forms are judged
  // on the smoothed net.
  if (makeG1_ && !rational) Gk_BSplNetDiscUtil(kLargestG1Move, definition.change()).makeG1();

  bs3_surface_ptr bs = toKernel(definition, rational);
  if (!bs) return KVOR_RESULT_FAILURE;
  bs3_surface_determine_form_u(bs.get());
  bs3_surface_determine_form_v(bs.get());
  bs3_surface_remove_extra_knots(bs.get());
  surface_ = std::make_unique<spline>(bs.release());
  return KVOR_RESULT_SUCCESS;
}

// Widens the spline to cover span_, but only if the resurface option is 2, healing is on and a
// span was given. The spline must have been made already.
void KVORQelmSurfaceImporter::ExtendToSpan() {
  constexpr int kExtendOnImport = 2;
  if (KVOROptionUtils::GetIntValue(Qe_OptionDoc::DoSplineResurface) != kExtendOnImport) return;
  if (!Qe_OptionDoc::HealBody.IsOn() || !span_) return;

  const ZEQpar_box needed = Qe_Span(*span_).box();
  // Extends only when the present range does not contain all of `needed`.
  if (!(surface_->param_range() >> needed))
    apiBlock([&] { extend_surface(static_cast<spline&>(*surface_), needed); });
}
