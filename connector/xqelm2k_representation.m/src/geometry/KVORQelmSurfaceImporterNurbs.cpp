// The surface importer's NURBS branch, which is also what the swept and offset ones fall back on.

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

std::vector<ZEQposition> positionsOf(const KVORPolygonNetWeight3D& net) {
  std::vector<ZEQposition> positions;
  positions.reserve(net.points().size());
  for (const KVORWeightPoint3D& point : net.points()) positions.push_back(Qe_Pt3(point).position());
  return positions;
}

/// Makes true poles of the end rows that are all but one point, and tells which they are;
/// `positions` are the net's, and stay so.
std::array<bspline::Poles, 2> collapsePoles(KVORBSplineNetDef3D& definition,
                                            std::vector<ZEQposition>& positions) {
  KVORPolygonNetWeight3D& net = definition.net();
  const int degree = std::max(definition.uPartition().degree(), definition.vPartition().degree());
  const auto poles = set_poles(positions, net.uSize(), net.vSize(), degree * ZEQresabs);
  if (poles[0] == bspline::kNoPole && poles[1] == bspline::kNoPole) return poles;
  if (poles[0] & bspline::kLowPole) KVORPolynetUtil::collapseUPlgn(net, 0);
  if (poles[0] & bspline::kHighPole) KVORPolynetUtil::collapseUPlgn(net, net.uSize() - 1);
  if (poles[1] & bspline::kLowPole) KVORPolynetUtil::collapseVPlgn(net, 0);
  if (poles[1] & bspline::kHighPole) KVORPolynetUtil::collapseVPlgn(net, net.vSize() - 1);
  positions = positionsOf(net);
  return poles;
}

std::array<Form, 2> formsOf(KVORBSplineNetDef3D& definition) {
  constexpr double kSeamAngle = 0.0032845;
  const Gk_BSplNetDiscUtil seams(kSeamAngle, definition);
  std::array forms{Form::Open, Form::Open};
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

bs3_surface_ptr toKernel(KVORBSplineNetDef3D& definition, bool rational) {
  std::vector<ZEQposition> positions = positionsOf(definition.net());
  const auto poles = collapsePoles(definition, positions);
  const auto forms = formsOf(definition);
  const KVORPolygonNetWeight3D& net = definition.net();
  const Gk_Partition &u = definition.uPartition(), &v = definition.vPartition();
  return bs3_surface_ptr(bs3_surface_from_ctrlpts(
      {u.degree(), net.uSize(), u.knotList(), forms[0], poles[0]},
      {v.degree(), net.vSize(), v.knotList(), forms[1], poles[1]}, positions,
      rational ? weightsOf(net.points()) : std::vector<double>(), ZEQresabs, ZEQresnor));
}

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
  return (definition.isUPeriodic() && !bs3_surface_closed_u(netOf(made))) ||
         (definition.isVPeriodic() && !bs3_surface_closed_v(netOf(made)));
}

}  // namespace

KVORResult KVORQelmSurfaceImporter::ImportNurbs() {
  surface_.reset();
  KVORNurbsSurfaceData data;
  if (const KVORResult read = exporter_->GetNurbsSurfaceData(source_, data); read.IsFailure())
    return read;
  KVORBSplineNetDef3D definition(data);
  exporter_->DeleteNurbsSurfaceData(data);
  for (KVORWeightPoint3D& point : definition.net().points()) point.coords.Transform(morph_);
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
    MakeSplineFromNet(Gk_SplineUtil::correctSrfClosure(definition));
  }
  if (span_) recut_over_seam(*surface_, Qe_Span(Gk_Span(*span_).apply(map_)).box());
  return KVOR_RESULT_SUCCESS;
}

KVORResult KVORQelmSurfaceImporter::MakeSplineFromNet(KVORBSplineNetDef3D definition) {
  constexpr double kLargestG1Move = 0.001;
  if (!definition.isDefined()) return KVOR_RESULT_FAILURE;
  const bool rational = Gk_PolygonUtil::checkRationality(definition.net()) ||
                        Gk_PolygonUtil::checkCrossRationality(definition.net());
  if (makeG1_ && !rational) Gk_BSplNetDiscUtil(kLargestG1Move, definition).makeG1();

  bs3_surface_ptr bs = toKernel(definition, rational);
  if (!bs) return KVOR_RESULT_FAILURE;
  bs3_surface_determine_form_u(bs.get());
  bs3_surface_determine_form_v(bs.get());
  bs3_surface_remove_extra_knots(bs.get());
  surface_ = std::make_unique<spline>(bs.release());
  return KVOR_RESULT_SUCCESS;
}

void KVORQelmSurfaceImporter::ExtendToSpan() {
  constexpr int kExtendOnImport = 2;
  if (KVOROptionUtils::GetIntValue(Qe_OptionDoc::DoSplineResurface) != kExtendOnImport) return;
  if (!Qe_OptionDoc::HealBody.IsOn() || !span_) return;

  const ZEQpar_box needed = Qe_Span(*span_).box();
  if (!(surface_->param_range() >> needed))
    apiBlock([&] { extend_surface(static_cast<spline&>(*surface_), needed); });
}
