// Surfaces, curves and points that belong to no body: each becomes a body of its own.

#include "KVORQelmBRepAttribTransfer.h"
#include "KVORQelmCurveImporter.h"
#include "KVORQelmEntityTransfer.h"
#include "KVORQelmSourceCount.h"
#include "kernel/edits/make.h"
#include "kernel/geometry/entities.h"
#include "kernel/state/api_block.h"
#include "kernel/topology/walk.h"
#include "qe_stitchcntl.h"
#include "qe_value_types.h"
#include "toolkit/base/error_manager.h"
#include "toolkit/events/events.h"
#include "toolkit/qelm/option_doc.h"
#include "toolkit/translation/attribute_exporter.h"

namespace {

using Marks = KVORQelmBRepAttribTransfer;

/// How a source lists one kind of free geometry.
struct FreeKind {
  const char* name;
  // Pointers to member functions let one loop serve surfaces, curves and points; they are called
  // on the source with `.*`.
  KVORResult (KVORBRepExporter::*getCount)(int&);
  KVORResult (KVORBRepExporter::*getItem)(int, KVORIdentifier&);
};

/// Runs `importItem` on every item, whatever becomes of the others. The last failure is the result.
template <class ImportItem>
KVORResult importAll(KVORBRepExporter& source, const FreeKind& kind, const ImportItem& importItem) {
  const int count = countFrom(source, kind.getCount);
  KVORGeometryExporter* geometry = nullptr;
  // With nothing to import the geometry exporter is not even requested. If it is requested and
  // stays null, each item below counts as a failure.
  if (count > 0) source.GetGeometryExporter(geometry);

  KVORResult result;
  for (int i = 0; i < count; ++i) {
    KVORIdentifier item;
    (source.*kind.getItem)(i, item);
    // The guard and the block are set up anew for each item, so an error ends the work on that
    // item and the loop goes on with the next.
    kvorRunDroppingExceptions([&] {
      const outcome ran =
          apiBlock([&] { result &= geometry ? importItem(*geometry, item) : KVOR_RESULT_FAILURE; });
      // An error raised inside the block can skip the assignment above, so the outcome of the
      // block is added to the result as well.
      result &= kvorResultOf(ran.ok());
    });
    // Fired for failed items too. The number is one-based: the item at index 0 is reported as 1.
    KVORStartTranslateEntityEvent::Fire(kind.name, "BRep", i + 1);
    KVORCallbackShared::IsAborted();
  }
  return result;
}

KVORAttributeExporter* attributeExporterOf(const KVORGeometryExporter& geometry) {
  KVORAttributeExporter* attributes = nullptr;
  geometry.GetAttributeExporter(attributes);
  return attributes;
}

// A plane gets both marks and the attributes, a spline surface gets the second mark and the
// attributes, and any other surface gets just the identity. The attributes of the source go on the
// body too, in ImportFreeSurface.
void decorateFreeFace(FACE& face, const KVORIdentifier& source,
                      const KVORQelmEntityTransfer& transfer) {
  if (is_PLANE(face.geometry())) Marks::SetPlaneUnboundedness(&face);
  if (is_PLANE(face.geometry()) || is_SPLINE(face.geometry())) {
    Marks::setSurfUnBoundness(&face);
    transfer.Attributes(&face, source);
  }
  transfer.Identity(&face, source, KVORQelmIdentityBit::FacesAndWireEdges);
}

// Free curves and free points share this step: one edge, and for a point an edge of a single
// position, becomes a wire body.
BODY* wireBodyOn(EDGE* edge) {
  BODY* body = nullptr;
  check_outcome(api_make_ewire({edge}, body));
  return body;
}

}  // namespace

KVORResult KVORQelmBRepImporter::ImportFreeSurfaces(KVORBRepExporter& source,
                                                    Gk_ImportContext& context) {
  return importAll(source,
                   {"FreeSurface", &KVORBRepExporter::GetNumberOfFreeSurfaces,
                    &KVORBRepExporter::GetFreeSurfaceAt},
                   [&](const auto& geometry, const auto& item) {
                     return ImportFreeSurface(geometry, item, context);
                   });
}

KVORResult KVORQelmBRepImporter::ImportFreeCurves(KVORBRepExporter& source,
                                                  Gk_ImportContext& context) {
  return importAll(
      source,
      {"FreeCurve", &KVORBRepExporter::GetNumberOfFreeCurves, &KVORBRepExporter::GetFreeCurveAt},
      [&](const auto& geometry, const auto& item) {
        return ImportFreeCurve(geometry, item, context);
      });
}

KVORResult KVORQelmBRepImporter::ImportFreePoints(KVORBRepExporter& source,
                                                  Gk_ImportContext& context) {
  return importAll(
      source,
      {"FreePoint", &KVORBRepExporter::GetNumberOfFreePoints, &KVORBRepExporter::GetFreePointAt},
      [&](const auto& geometry, const auto& item) {
        return ImportFreePoint(geometry, item, context);
      });
}

KVORResult KVORQelmBRepImporter::ImportFreeSurface(const KVORGeometryExporter& geometry,
                                                   const KVORIdentifier& surface,
                                                   const Gk_ImportContext& context) {
  const KVORQelmEntityTransfer transfer(this, attributeExporterOf(geometry));
  // The creator works in a cocoon of its own, so the face does not mix with the bodies of the
  // thread. Just the finished body is put into the thread's cocoon at the end.
  Qe_BaseStitchCreator creator(new Qe_CocoonTag, &context, this);
  FACE* face = nullptr;
  // Creation and decoration share one block, so a face whose decoration fails is not used either.
  const outcome made = apiBlock([&] {
    face = creator.CreateFaceFromFreeSurface(&geometry, surface);
    if (face) decorateFreeFace(*face, surface, transfer);
  });
  KVORStartTranslateEntityEvent::Fire("FreeSurface", "BRep", 1);
  // A surface that gives no face is left out and still reported as success, so it does not make
  // the whole import of free surfaces fail.
  if (!made.ok() || !face) return KVOR_RESULT_SUCCESS;

  BODY* body = nullptr;
  check_outcome(api_mk_by_faces({face}, body));
  // The import summary tests this mark before it looks at the sides of the faces. Without it the
  // body would be counted as a sheet or solid body.
  Marks::SetFreeSurface(body);
  transfer.Attributes(body, surface);
  transfer.Layer(body, surface);
  GetThreadCocoon().insertSolids(tagOf(body));
  return KVOR_RESULT_SUCCESS;
}

KVORResult KVORQelmBRepImporter::ImportFreeCurve(const KVORGeometryExporter& geometry,
                                                 const KVORIdentifier& curve,
                                                 const Gk_ImportContext& context) {
  // The range 0 to 1 is a starting value for a source that gives no domain; `bounded` remembers
  // whether it gave one.
  Gk_Domain domain(0.0, 1.0);
  const bool bounded = geometry.GetCurveDomain(curve, domain).IsSuccess();
  KVORQelmCurveImporter importer(&geometry, curve, domain, ZEQresfit, context.GetMorph(),
                                 /*noG1Fix=*/false,
                                 /*limitFreeCurve=*/true);
  importer.Import();
  EDGE* edge = nullptr;
  // As with surfaces, a curve that cannot be made is passed over without a failure.
  if (!importer.GetCurve() || !api_make_edge_from_curve(importer.GetCurve(), edge).ok())
    return KVOR_RESULT_SUCCESS;
  BODY* body = wireBodyOn(edge);
  Marks::SetFreeCurve(body);

  KVORAttributeExporter* attributes = attributeExporterOf(geometry);
  const KVORQelmEntityTransfer transfer(this, attributes);
  if (transfer.TransfersAttributes()) {
    // A straight line is marked even if the source gave it a domain. With a domain of 0 to 5, a
    // line gets the mark and a spline does not; without a domain both get it.
    if (is_STRAIGHT(edge->geometry()) || !bounded) Marks::SetCurveUnboundness(edge);
    transfer.Attributes(body, curve);
    if (attributes) transfer.Layer(body, curve);
  }
  GetThreadCocoon().insertSolids(tagOf(body));
  return KVOR_RESULT_SUCCESS;
}

KVORResult KVORQelmBRepImporter::ImportFreePoint(const KVORGeometryExporter& geometry,
                                                 const KVORIdentifier& point,
                                                 const Gk_ImportContext& context) {
  Qe_Pt3 position;
  // Unlike a surface or curve that cannot be made, a point without coordinates is a failure.
  if (geometry.GetCartesianPointData(point, position).IsFailure()) return KVOR_RESULT_FAILURE;
  // The position must be moved before the edge is made, since edge and vertex take their place
  // from it.
  position.Transform(context.GetMorph());
  EDGE* edge = make_point_edge(position);
  BODY* body = wireBodyOn(edge);
  Marks::SetFreePoint(body);

  VERTEX* vertex = edge->start();
  KVORAttributeExporter* attributes = attributeExporterOf(geometry);
  const KVORQelmEntityTransfer transfer(this, attributes);
  // Vertex and body both stand for the source point, so both receive its attributes; the identity
  // goes on the vertex alone.
  transfer.Attributes(vertex, point);
  transfer.Attributes(body, point);
  transfer.Identity(vertex, point, KVORQelmIdentityBit::Vertices);
  if (attributes) {
    transfer.Layer(vertex, point);
    // With the option for output as VERTEX on, the layer is set on the vertex alone.
    if (!Qe_OptionDoc::OutputAcornBodyAsVERTEX.IsOn()) transfer.Layer(body, point);
    // The identifiers are looked up by the native entity of the point, not by the identifier that
    // the other calls use.
    transfer.PointSetIdentifiers(body, KVORIdentifier(point.GetNativeEntity()));
  }
  GetThreadCocoon().insertSolids(tagOf(body));
  return KVOR_RESULT_SUCCESS;
}
