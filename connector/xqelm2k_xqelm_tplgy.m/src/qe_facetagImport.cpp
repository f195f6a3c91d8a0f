/*
 * Builds the surface of a face from the source's, and brings over the source's pcurves.
 * attachSurface first has addSurface import the surface, and extend it when it is a spline that
 * ends short of the face, and then pairs the face's coedges with the source's. The surface has to
 * be in place before the pcurves, which are imported against it, and the parameter map found with
 * the surface is passed on to them. The face's loops must therefore have been built already.
 */
#include "KVORQelmPCurveImporter.h"
#include "KVORQelmSurfaceImporter.h"
#include "kernel/checks/check_entity.h"
#include "kernel/geometry/entities.h"
#include "kernel/geometry/extension.h"
#include "kernel/queries/pcurves.h"
#include "kernel/state/api_block.h"
#include "kernel/topology/walk.h"
#include "qe_export_steps.h"
#include "qe_facetag.h"
#include "qe_numbering.h"
#include "qe_surfacetag.h"
#include "qe_value_types.h"
#include "toolkit/base/error_manager.h"
#include "toolkit/brep/brep_exporter_utils.h"
#include "toolkit/qelm/attrib_transfer.h"
#include "toolkit/qelm/option_doc.h"

namespace {

using Source = KVORBRepExporterUtils;

std::optional<Gk_Span> spanOf(KVORBRepExporter& exporter, const KVORIdentifier& face) {
  KVORBRepExporter::Range u{};
  KVORBRepExporter::Range v{};
  // Nothing means that the source gave no span, which callers keep apart from a span that is
  // infinite.
  if (exporter.GetFaceSpan(face, u, v).IsFailure()) return std::nullopt;
  return Gk_Span(Gk_Domain(u[0], u[1]), Gk_Domain(v[0], v[1]));
}

bool IsSplineSurfaceParBoxShorterThanFace(const spline& on, const ZEQpar_box& box) {
  // Falling short in one direction is enough: a spline over u [0, 1] is too short for a face over
  // u [0, 1.2], even if v fits.
  return !(on.param_range_u() >> box.u_range()) || !(on.param_range_v() >> box.v_range());
}

bool IsSplineSurfacePeriodic(const spline& on) { return on.periodic_u() || on.periodic_v(); }
bool IsSplineSurfaceHasPoles(const spline& on) { return !on.singularities().empty(); }

/// A copy of the spline that covers `box` too; nothing when the kernel cannot take it that far.
std::optional<spline> ExtendSurface(spline on, const ZEQpar_box& box) {
  // The spline came in by value, so the imported one stays as it was and can be put back later.
  ZEQpar_box reached;
  const outcome extended =
      apiBlock([&] { reached = extend_surface(on, box | on.param_range()).reached; });
  // The kernel may stop early without reporting an error, so what it reached is compared with what
  // the face needs.
  if (!extended.ok() || !(reached.u_range() >> box.u_range()) ||
      !(reached.v_range() >> box.v_range()))
    return std::nullopt;
  return on;
}

/// The imported surface, extended, when it is a spline that ends short of the face and can grow.
std::optional<spline> extendedToCover(const KVORQelmSurfaceImporter& imported,
                                      std::optional<Gk_Span> span,
                                      const KVORGeometryExporter& geometry,
                                      const KVORIdentifier& source) {
  if (!is_spline(*imported.GetSurface())) return std::nullopt;
  // Where the face has no span, or the surface is an offset, the surface's own extended span is
  // used instead. It replaces only this method's copy.
  if (!span || imported.GetSurfaceType() == KVORSurfaceType::Offset) {
    if (geometry.GetSurfaceExtendedSpan(source, span.emplace()).IsFailure()) return std::nullopt;
  }
  // No extension could cover an infinite span.
  if (!span->isFinite()) return std::nullopt;

  const auto& on = static_cast<const spline&>(*imported.GetSurface());
  // The span is in the source's parameters and has to go through the import's map before it can be
  // compared with the new spline.
  const ZEQpar_box box = Qe_Span(span->apply(imported.GetParamMap())).box();
  if (!IsSplineSurfaceParBoxShorterThanFace(on, box) || IsSplineSurfacePeriodic(on) ||
      IsSplineSurfaceHasPoles(on))
    return std::nullopt;
  return ExtendSurface(on, box);
}

/// Takes an extension back when it has spoilt the surface, and remakes the pcurves either way.
void settleExtension(FACE& face, const surface& unextended) {
  insanity_list problems;
  api_check_face(&face, problems);
  // Only problems of the surface itself undo the extension; others that the check finds are left
  // alone.
  if (problems.exist(SURFACE_INSANITY)) face.set_geometry(make_surface(unextended));
  apiBlock([&] { RenewPCurves(face); });
}

void importPCurve(COEDGE& coedge, KVORBRepExporter& exporter, const KVORIdentifier& source,
                  const Gk_BiLinMap& map) {
  KVORIdentifier sourcePCurve;
  exporter.GetCoedgePCurve(source, sourcePCurve);
  // A coedge for which the source has no pcurve is left as it is.
  if (!sourcePCurve.IsValid()) return;

  KVORGeometryExporter* geometry = nullptr;
  exporter.GetGeometryExporter(geometry);
  bool forward = true;
  exporter.GetCoedgePCurveOrientation(source, forward);
  // Reads the surface from the coedge's face, which must therefore have its geometry by now.
  KVORQelmPCurveImporter(geometry, sourcePCurve, &coedge, map, forward)
      .Import(&coedge.face()->geometry()->equation());
}

/// Pairs the coedges with the source's loop by loop, passing over source loops that were not built.
void importPCurves(const FACE& face, KVORBRepExporter& exporter, const KVORIdentifier& source,
                   const Gk_BiLinMap& map) {
  const LOOP* loop = face.loop();
  for (const KVORIdentifier& sourceLoop : Source::GetLoopsFromFace(exporter, source)) {
    if (!loop) return;
    // The face's own loop is not advanced here, which keeps the pairs in step. With source loops
    // 1, 2, 3, of which 2 is invalid, the face's first loop goes with 1 and its second with 3.
    if (!Source::IsLoopValid(exporter, sourceLoop)) continue;

    const KVORIdentifiers sourceCoedges = Source::GetCoedgesFromLoop(exporter, sourceLoop);
    int index = 0;
    for (COEDGE* coedge : coedgesOf(*loop)) {
      // If the loop has more coedges than the source's, those left over get no pcurve from it.
      if (index < sourceCoedges.count())
        importPCurve(*coedge, exporter, sourceCoedges[index++], map);
    }
    loop = loop->next();
  }
}

}  // namespace

// Shared by all faces, hence atomic.
KVORAtomicCounter Qe_FaceTag::_faceIndex;

bool Qe_FaceTag::addSurface(const KVORIdentifier& source, KVORBRepExporter* exporter,
                            const KVORMorph3D& morph, Gk_BiLinMap* map, bool makeG1) {
  KVORGeometryExporter* geometry = nullptr;
  if (!source.IsValid() || !exporter || exporter->GetGeometryExporter(geometry).IsFailure() ||
      !geometry)
    return false;
  FACE& face = *getDef();
  // The number is taken before the import is tried, so a face that fails uses one up as well.
  numberInTurn(_faceIndex, face);

  KVORIdentifier sourceSurface;
  exporter->GetFaceSurface(source, sourceSurface);
  const std::optional<Gk_Span> span = spanOf(*exporter, source);
  bool forward = true;
  exporter->GetFaceSurfaceOrientation(source, forward);

  KVORQelmSurfaceImporter importer(geometry, sourceSurface, forward, span, morph, ZEQresfit,
                                   makeG1);
  const surface* made = importer.Import().IsSuccess() ? importer.GetSurface() : nullptr;
  // Handed out even when the import fails; callers should look at the result before using it.
  if (map) *map = importer.GetParamMap();
  face.set_sense(sense_of(importer.IsSameSense()));

  if (!made) {
    // Bad data accepted here gives true for a face that may have no surface, so the result alone
    // does not prove that there is one.
    if (Qe_OptionDoc::AcceptBadData.IsOn()) return true;
    Gk_ErrMgr::verify(false, "xqelm2k_xqelm_tplgy.m/src/qe_facetag", 608);
    return face.geometry() != nullptr;
  }
  const std::optional<spline> extended = extendedToCover(importer, span, *geometry, sourceSurface);
  face.set_geometry(make_surface(extended ? *extended : *made));
  // The surface as imported is passed along, so that a spoilt extension can be exchanged for it.
  if (extended) settleExtension(face, *made);
  return true;
}

bool Qe_FaceTag::sourceGivesSurface(const KVORIdentifier& face, KVORBRepExporter& exporter) {
  KVORIdentifier surface;
  return exporter.GetFaceSurface(face, surface).IsSuccess() && surface.IsValid();
}

bool Qe_FaceTag::attachSurface(const KVORIdentifier& source, KVORBRepExporter* exporter,
                               const KVORMorph3D& morph) {
  Gk_BiLinMap map;
  // The surface is tested as well, because addSurface may accept bad data without one. A null
  // exporter also ends here, which is why it can be dereferenced below.
  if (!addSurface(source, exporter, morph, &map, false) || !getSurface()) return false;
  // For analytic surfaces the source's pcurves are taken only when the option asks for them.
  if (!getSurface()->isAnalytic() || Qe_OptionDoc::AcceptPCurvesForAnalytics.IsOn())
    importPCurves(*getDef(), *exporter, source, map);
  return true;
}
