/*
 * Builds a sheet face in the kernel from a source face, surface first and loops second. seed
 * drives the work: addSurface returns the import context, with the parameter map and the pcurve
 * preference, and addLoops hands that context to a contour for each source loop. A face that ends
 * up with neither a surface nor an acceptable set of loops is discarded, and seed returns false.
 * The object also holds the map from kernel curves to source edges, which is filled only while the
 * options want attributes on edges.
 */
#include "qe_trimfacecntl.h"

#include "KVORQelmEntityTransfer.h"
#include "kernel/checks/geometry_check.h"
#include "kernel/geometry/entities.h"
#include "kernel/state/api_block.h"
#include "kernel/topology/delete.h"
#include "kernel/topology/walk.h"
#include "qe_facetag.h"
#include "qe_stitch_support.h"
#include "qe_stitchcntl.h"
#include "toolkit/brep/brep_exporter_utils.h"
#include "toolkit/events/events.h"
#include "toolkit/qelm/option_doc.h"

namespace {

// The preference starts at 0, so a null source counts as preferring pcurves.
bool prefersPCurves(KVORBRepExporter* source, const KVORIdentifier& face) {
  int preference = 0;
  if (source) source->GetEdgeGeometryPreferenceFromFace(face, preference);
  return preference == 0 || preference == 1;
}

/// Lets the kernel mend a bad closure. It never fails the face.
void checkSplineSurface(SURFACE& entity) {
  constexpr std::string_view kTask = "SplineSurfaceCheck";
  ZEQCStartTaskEvent::Fire(kTask, kTask);
  // The trap keeps a kernel error from skipping the end event, so start and end stay paired.
  errorTrap([&] {
    d3_sf_check(entity.equation_for_update(), check_fix{ZEQresabs}, {check_bad_closure});
  });
  KVOREndTaskEvent::Fire(kTask, kTask);
}

// The two options are bit masks, so the edge bit in either one is enough.
bool edgesGetAnyAttribute() {
  const int bits = KVOROptionUtils::GetIntValue(Qe_OptionDoc::TransferAttributePID) |
                   KVOROptionUtils::GetIntValue(Qe_OptionDoc::TransferAttributePName);
  return Qe_OptionDoc::TransferAttribute.IsOn() ||
         (bits & static_cast<int>(KVORQelmIdentityBit::Edges));
}

}  // namespace

Qe_TrimFaceCntl::Qe_TrimFaceCntl(const Gk_ImportContext* context) : context_(context) {
  verifyTrim(context_ != nullptr, 2618);
}

void Qe_TrimFaceCntl::noteSourceEdge(const CURVE* curve, const KVORIdentifier& sourceEdge) {
  if (edgesGetAnyAttribute()) edgeMap_.add(curve, sourceEdge);
}

KVORIdentifier Qe_TrimFaceCntl::sourceEdgeOf(const CURVE* curve) const {
  return edgeMap_.get(curve);
}

bool Qe_TrimFaceCntl::seed(const KVORIdentifier& sourceFace, KVORBRepExporter* source) {
  auto* face = new FACE;
  markAsSheet(*face);
  const Qe_TrimImportContext trim = addSurface(face, sourceFace, source);
  if (!face->geometry()) {
    face->lose();
    if (source) requireSourceSurface(*face, sourceFace, *source);
    return false;
  }

  addLoops(*face, trim, sourceFace, *source);
  // A sphere or torus closes on itself and can be a face without loops; a cylinder with none is
  // dropped.
  if (!face->loop() && !is_SPHERE(face->geometry()) && !is_TORUS(face->geometry())) {
    KVORWarningEvent::Fire("Ignoring face with invalid loop");
    api_delent(face);
    return false;
  }
  // Only the first face that succeeds is recorded.
  if (sheets_.empty()) sheets_.push_back(tagOf(face));
  return true;
}

Qe_TrimImportContext Qe_TrimFaceCntl::addSurface(FACE* face, const KVORIdentifier& sourceFace,
                                                 KVORBRepExporter* source) const {
  Gk_BiLinMap map;
  if (context_) tagOf(face)->addSurface(sourceFace, source, context_->GetMorph(), &map, false);
  const bool preferPCurve = prefersPCurves(source, sourceFace);
  if (face->geometry()) checkSplineSurface(*face->geometry());
  return {preferPCurve, map, tagOf(face)->getSurface(), context_};
}

void Qe_TrimFaceCntl::addLoops(FACE& face, const Qe_TrimImportContext& trim,
                               const KVORIdentifier& sourceFace, KVORBRepExporter& source) {
  KVORAttributeExporter* attributes = nullptr;
  source.GetAttributeExporter(attributes);
  const KVORQelmEntityTransfer transfer(nullptr, attributes);

  // All contours are seeded before the first loop is made. One that fails to seed is left out and
  // does not fail the face.
  std::vector<std::pair<Qe_ContourCntl, KVORIdentifier>> contours;
  for (const KVORIdentifier& sourceLoop :
       KVORBRepExporterUtils::GetLoopsFromFace(source, sourceFace)) {
    Qe_ContourCntl contour(&trim);
    if (contour.seed(sourceLoop, &source, this))
      contours.emplace_back(std::move(contour), sourceLoop);
  }

  std::vector<LOOP*> loops;
  for (auto& [contour, sourceLoop] : contours) {
    LOOP* loop = contour.makeLoop(&face, this, &source);
    if (!loop) continue;
    transfer.AttributesWithoutLayer(loop, sourceLoop);
    transfer.Announce(loop, sourceLoop, KVORBRepExporter::KVORBRepTypeLoop);
    loops.push_back(loop);
  }
  // The list may be empty here; seed then decides whether the surface can stand without loops.
  set_loops(face, loops);
}
