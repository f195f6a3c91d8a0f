// Faces that cover a whole surface, for sources that give no boundary.

#include "KVORQelmBRepImporter.h"
#include "KVORQelmGeometryImporter.h"
#include "KVORQelmSurfaceImporter.h"
#include "kernel/edits/make.h"
#include "kernel/geometry/entities.h"
#include "kernel/topology/walk.h"
#include "qe_facetag.h"
#include "qe_stitch_support.h"
#include "qe_stitchcntl.h"
#include "toolkit/qelm/entity_utils.h"
#include "toolkit/qelm/option_doc.h"

namespace {

constexpr double kImportTolerance = 1e-4;
// The side of a square made on the plain road, and the least side in
// `CreateFaceFromFreeFaceSurface`, where a shrinking morph would otherwise give a smaller one.
constexpr double kUnitSide = 1.0;

KVORMorph3D morphOf(const Gk_ImportContext* context) {
  return context ? context->GetMorph() : KVORMorph3D();
}

std::unique_ptr<surface> importSurface(const KVORGeometryExporter& geometry,
                                       const KVORIdentifier& source, bool sameSense,
                                       const KVORMorph3D& morph) {
  KVORQelmSurfaceImporter importer(&geometry, source, sameSense, std::nullopt, morph,
                                   kImportTolerance, false);
  importer.Import();
  return importer.TakeSurface();
}

/// By the importer's plain geometry importer, which keeps the entity; null when there is none.
const SURFACE* convertSurface(const KVORQelmBRepImporter* importer, const KVORIdentifier& source) {
  SURFACE* converted = nullptr;
  if (importer && importer->GetGeometryImporter())
    importer->GetGeometryImporter()->ConvertSurface(source, converted);
  return converted;
}

/// Under `UseDefaultGeomImporter`, for the kinds of surface that the plain road knows; swept and
/// offset surfaces take the full road there too.
bool takesPlainRoad(const KVORQelmBRepImporter* importer, const KVORIdentifier& source) {
  if (!Qe_OptionDoc::UseDefaultGeomImporter.IsOn()) return false;
  const KVORQelmGeometryImporter* plain = importer ? importer->GetGeometryImporter() : nullptr;
  // Without a plain importer the answer is yes as well. `convertSurface` then gives null and no
  // face is made, so the full road is no fallback for that case.
  return !plain || plain->TakesSurface(source);
}

FACE* squareOf(const plane& equation, double side) {
  FACE* face = nullptr;
  api_face_plane(equation.root_point, side, side, equation.normal, face);
  return face;
}

/// A face whose only loops are single points.
FACE* faceWithApexes(const surface& equation, const std::vector<ZEQposition>& apexes) {
  std::vector<LOOP*> loops;
  for (const ZEQposition& apex : apexes) {
    // Each apex becomes a loop with one coedge, on an edge that is just a point. With no apexes
    // the face has no loops at all and covers the whole surface, as for a sphere.
    loops.push_back(new LOOP);
    set_coedges(*loops.back(), {new COEDGE(make_point_edge(apex), FORWARD)});
  }
  auto* face = new FACE(nullptr, nullptr, make_surface(equation));
  set_loops(*face, loops);
  return face;
}

std::vector<ZEQposition> apexesOf(const torus& ring) {
  if (torus_doughnut(ring)) return {};
  // The height above the centre at which the tube meets the axis: a ring radius of 3 and a tube
  // radius of 5 give 4, so one apex lies 4 above the centre and one 4 below. Equal radii give 0,
  // where the two fall together and are listed once.
  const double height = torus_apex_dist(ring);
  if (height < ZEQresabs) return {ring.centre};
  return {ring.centre + height * ring.normal, ring.centre - height * ring.normal};
}

/// An endless face has no box of its own.
FACE* endlessFaceOn(const cone& conical) {
  FACE* face = conical.cylinder() ? faceWithApexes(conical, {})
                                  : faceWithApexes(conical, {conical.get_apex()});
  // The box is the same for each cone and cylinder, so it says nothing about where the face lies.
  face->set_bound(ZEQbox(ZEQposition(-1, -1, -1), ZEQposition(1, 1, 1)));
  return face;
}

// The side matters for planes alone, which get a square; the other kinds listed are covered whole.
// A type that is not listed gives null.
FACE* faceOver(const surface& equation, double side) {
  switch (equation.type()) {
    case spline_type:
      return make_face_spline(equation);
    case torus_type:
      return faceWithApexes(equation, apexesOf(static_cast<const torus&>(equation)));
    case sphere_type:
      return faceWithApexes(equation, {});
    case plane_type:
      return squareOf(static_cast<const plane&>(equation), side);
    case cone_type:
      return endlessFaceOn(static_cast<const cone&>(equation));
  }
  return nullptr;
}

}  // namespace

// Leaves the face out of `faces_`, so a caller who wants `MakeSheets` to use it must add it, as
// `CreateFaceFromPlane` does. A null equation gives null.
FACE* Qe_BaseStitchCreator::CreateFaceFromSurface(const surface* equation, double side) {
  FACE* face = equation ? faceOver(*equation, side) : nullptr;
  if (face) markAsSheet(*face);
  return face;
}

Qe_FaceTag* Qe_BaseStitchCreator::CreateFaceFromPlane(const plane& equation, double side) {
  Qe_FaceTag* face = tagOf(CreateFaceFromSurface(&equation, side));
  if (face) faces_.push_back(face);
  return face;
}

// Only planes give a face here. Other kinds give null without an error, while a missing surface
// raises one unless bad data is accepted.
Qe_FaceTag* Qe_BaseStitchCreator::CreateFaceFromFreeFaceSurface(const KVORIdentifier& sourceFace,
                                                                KVORBRepExporter* source) {
  const KVORGeometryExporter* geometry = geometryExporterOf(source);
  if (!geometry) return nullptr;
  KVORIdentifier sourceSurface;
  source->GetFaceSurface(sourceFace, sourceSurface);
  if (!sourceSurface.IsValid()) {
    if (!Qe_OptionDoc::AcceptBadData.IsOn()) sys_error(API_BAD_GEOMETRY, kFaceWithoutSourceSurface);
    return nullptr;
  }

  if (Qe_OptionDoc::UseDefaultGeomImporter.IsOn()) {
    const auto* converted = as<PLANE>(convertSurface(importer_, sourceSurface));
    return converted ? CreateFaceFromPlane(converted->equation(), kUnitSide) : nullptr;
  }

  KVORSurfaceType type = KVORSurfaceType::Unknown;
  geometry->GetSurfaceType(sourceSurface, type);
  if (type != KVORSurfaceType::Plane) return nullptr;
  bool sameSense = true;
  source->GetFaceSurfaceOrientation(sourceFace, sameSense);
  const KVORMorph3D morph = morphOf(context_);
  const std::unique_ptr<surface> made = importSurface(*geometry, sourceSurface, sameSense, morph);
  // The type tested above is the source's; the cast below depends on the kind of surface that the
  // import really made.
  if (!made || !is_plane(*made)) return nullptr;
  // The square grows with the morph but does not shrink with it: a scale of 1000 gives a side of
  // 1000, a scale of 0.001 gives 1.
  return CreateFaceFromPlane(static_cast<const plane&>(*made),
                             std::max(kUnitSide, morph.scaleFactor()));
}

FACE* Qe_BaseStitchCreator::CreateFaceFromFreeSurface(const KVORGeometryExporter* geometry,
                                                      const KVORIdentifier& sourceSurface) {
  if (!geometry || !sourceSurface.IsValid()) return nullptr;
  FACE* face = nullptr;
  if (!takesPlainRoad(importer_, sourceSurface)) {
    const KVORMorph3D morph = morphOf(context_);
    // The imported surface is destroyed at the end of this statement, so the face must not hold a
    // pointer to it.
    face = CreateFaceFromSurface(importSurface(*geometry, sourceSurface, true, morph).get(),
                                 morph.scaleFactor());
  } else if (const SURFACE* converted = convertSurface(importer_, sourceSurface);
             is_PLANE(converted) || is_SPLINE(converted)) {
    // Reached for planes and splines alone; another converted kind leaves `face` null.
    face = CreateFaceFromSurface(&converted->equation(), kUnitSide);
  }
  // Sent even if no face was made, with `face` null. The face is not added to `faces_`, so it is
  // left to the caller.
  KVORQelmEntityEventUtil::FireTranslateEntityEvent(sourceSurface, importer_, face,
                                                    KVORBRepExporter::KVORBRepTypeFace, "ENTITY");
  return face;
}
