/*
 * Records facts about translated geometry as attributes on entities and reads them back: an
 * analytic surface kept beside a face, an unbounded plane, free geometry, identifiers and the
 * source geometry type. The setters and getters share the attribute names below, so a pair stays
 * in step only through these constants. The transfer methods ask an exporter for a fact and pass
 * what they learn to the matching setter; their result tells whether the exporter could be asked,
 * not what it answered.
 */
#include "KVORQelmBRepAttribTransfer.h"

#include "kernel/attributes/named.h"
#include "kernel/geometry/entities.h"
#include "kernel/topology/walk.h"
#include "qe_attsrf.h"
#include "qe_bodytag.h"
#include "toolkit/translation/attribute_exporter.h"

namespace {

constexpr std::string_view kUnboundedPlane = "ZEQATTRIB_UNBOUNDED_PLANE";
constexpr std::string_view kFreeSurface = "ZEQATTRIB_FREE_SURFACE";
constexpr std::string_view kFreeCurve = "ZEQATTRIB_FREE_CURVE";
constexpr std::string_view kFreePoint = "ZEQATTRIB_FREE_POINT";
constexpr std::string_view kSourceGeomType = "ZEQATTRIB_SRC_ENTITY_GEOM_TYPE";

/// A piece that is split off a marked entity is marked too.
constexpr attrib_actions kMarkerActions{.split = SplitCopy};

// False when the kernel could not add the attribute.
bool addMarker(ENTITY* entity, std::string_view name, int value) {
  return api_add_generic_named_attribute(entity, name, value, kMarkerActions).ok();
}

// An empty identifier adds nothing and still counts as success.
bool addIdentifier(ENTITY* entity, std::string_view name, const KVORString& identifier) {
  if (identifier.length() > 0)
    api_add_generic_named_attribute(entity, name, KVORStringAsciiCharUtil(identifier));
  return true;
}

bool canAsk(const ENTITY* entity, const KVORIdentifier& id, const KVORAttributeExporter* exporter) {
  return entity && id.IsValid() && exporter;
}

/// The face itself, or the only face of a trim body; otherwise null.
const FACE* soleFaceOf(const ENTITY* entity) {
  const BODY* body = as<BODY>(entity);
  if (!body) return as<FACE>(entity);
  // A body that is not a trim body gives null even when it has a single face.
  if (!tagOf(body)->isTrimBody()) return nullptr;
  const std::vector<FACE*> faces = facesOf(body);
  return faces.size() == 1 ? faces.front() : nullptr;
}

}  // namespace

bool KVORQelmBRepAttribTransfer::getAnalyticSurface(const ENTITY* face, SURFACE*& surface) {
  // The result tells whether the attribute exists. It can be true with a null surface, because the
  // attribute may hold none.
  const auto* kept = find_attrib<ATTRIB_ANALYT_SURF>(face);
  surface = kept ? kept->analyticSurface() : nullptr;
  return kept;
}

bool KVORQelmBRepAttribTransfer::setAnalyticSurface(ENTITY* face, SURFACE* surface) {
  // The new attribute hangs itself on the face, so its pointer need not be kept here.
  return apiBlock([&] { new ATTRIB_ANALYT_SURF(&required(face), surface); }).ok();
}

bool KVORQelmBRepAttribTransfer::GetPlaneUnboundedness(const ENTITY* entity) {
  // The mark is looked up on a face, also when the entity is a trim body. A missing mark, or a
  // value other than 1, means a bounded plane.
  const int* mark = named_value_of<ATTRIB_GEN_INTEGER>(soleFaceOf(entity), kUnboundedPlane);
  return mark && *mark == 1;
}

bool KVORQelmBRepAttribTransfer::SetPlaneUnboundedness(ENTITY* entity) {
  return addMarker(entity, kUnboundedPlane, 1);
}

bool KVORQelmBRepAttribTransfer::transferPlaneUnboundedness(ENTITY* entity,
                                                            const KVORIdentifier& id,
                                                            KVORAttributeExporter* exporter) {
  // False is kept for a question that could not be put. A bounded plane, or an exporter that fails
  // to answer, still ends in true and leaves the entity unmarked.
  if (!canAsk(entity, id, exporter)) return false;
  bool unbounded = false;
  if (exporter->GetPlaneUnboundedness(id, unbounded).IsSuccess() && unbounded)
    SetPlaneUnboundedness(entity);
  return true;
}

bool KVORQelmBRepAttribTransfer::SetPSETIndentifier(ENTITY* entity, const KVORString& identifier) {
  return addIdentifier(entity, "PSET", identifier);
}

bool KVORQelmBRepAttribTransfer::SetMDIIndentifier(ENTITY* entity, const KVORString& identifier) {
  return addIdentifier(entity, "MDI", identifier);
}

void KVORQelmBRepAttribTransfer::SetFreeSurface(BODY* body) { addMarker(body, kFreeSurface, 1); }

void KVORQelmBRepAttribTransfer::SetFreeCurve(BODY* body) { addMarker(body, kFreeCurve, 1); }

void KVORQelmBRepAttribTransfer::SetFreePoint(BODY* body) { addMarker(body, kFreePoint, 1); }

// The presence of the attribute decides here, unlike for unbounded planes, where its value counts
// as well. The same holds for free curves and points.
bool KVORQelmBRepAttribTransfer::IsFreeSurface(const BODY* body) {
  return find_named_attrib(body, kFreeSurface);
}

bool KVORQelmBRepAttribTransfer::IsFreeCurve(const BODY* body) {
  return find_named_attrib(body, kFreeCurve);
}

bool KVORQelmBRepAttribTransfer::IsFreePoint(const BODY* body) {
  return find_named_attrib(body, kFreePoint);
}

bool KVORQelmBRepAttribTransfer::SetSourceEntityGeomType(ENTITY* entity, int type) {
  return addMarker(entity, kSourceGeomType, type);
}

bool KVORQelmBRepAttribTransfer::transferSourceEntityGeomType(ENTITY* entity,
                                                              const KVORIdentifier& id,
                                                              KVORAttributeExporter* exporter) {
  // canAsk has to come first, because it rules out the null exporter that the second test would
  // call.
  if (!canAsk(entity, id, exporter) || !exporter->IsMerovanExporter()) return false;
  // The type starts out negative, and a negative type is not stored, so an answer that sets
  // nothing leaves no attribute. Type 0 is stored.
  int type = -1;
  if (exporter->GetGeomType(id, type).IsSuccess() && type >= 0)
    SetSourceEntityGeomType(entity, type);
  return true;
}
