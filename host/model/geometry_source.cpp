/*
 * Answers the toolkit's geometry queries by turning an identifier back into the record it points
 * at and filling the caller's output from it. A getter finds the record by the identifier's type
 * string, then picks the variant alternative it serves, so an identifier of another kind ends as a
 * null pointer and a failure. On failure the output arguments keep their old values. Surfaces go
 * through a `SurfaceNode`, whose patch adds the bounds and the model that a bare surface record
 * lacks.
 */
#include "model/geometry_source.h"

#include <numbers>

namespace model {
namespace {

using Id = KVORIdentifier;
using Exporter = KVORGeometryExporter;
using SurfaceNode = GeometrySource::SurfaceNode;

constexpr double kFullTurn = 2 * std::numbers::pi;

// The type string is the sole check before an unchecked cast, so `T` must be the record type that
// `idOf` pairs with that string.
template <class T>
const T* recordOf(const Id& id, std::string_view type) {
  return id.GetType() == type ? static_cast<const T*>(id.GetNativeEntity()) : nullptr;
}
// A free curve carries the same type string as a plain curve. The class name must be tested first,
// or a `Curve` would be read as a `FreeCurve`.
const FreeCurve* freeCurveOf(const Id& id) {
  return id.GetClassName() == GeometrySource::kFreeCurve
             ? recordOf<FreeCurve>(id, Exporter::KVORGeometryTypeCurve)
             : nullptr;
}
// Tries the free curve first, since its pointer leads to a `FreeCurve` and must not be cast
// straight to `Curve`.
const Curve* curveOf(const Id& id) {
  const FreeCurve* free = freeCurveOf(id);
  return free ? &free->curve : recordOf<Curve>(id, Exporter::KVORGeometryTypeCurve);
}
const PCurve* pcurveOf(const Id& id) {
  return recordOf<PCurve>(id, Exporter::KVORGeometryTypePCurve);
}
const SurfaceNode* nodeOf(const Id& id) {
  return recordOf<SurfaceNode>(id, Exporter::KVORGeometryTypeSurface);
}

// `std::get_if` returns null for a null variant pointer, so an unknown identifier needs no test of
// its own here.
template <class Kind>
const Kind* curveAs(const Id& id) {
  return std::get_if<Kind>(curveOf(id));
}
template <class Kind>
const Kind* surfaceAs(const Id& id) {
  const SurfaceNode* node = nodeOf(id);
  return node ? std::get_if<Kind>(node->patch.surface) : nullptr;
}

// Needs an identifier already known to be a surface, as the node is not tested. The result points
// into the model's curve list, so that list must not reallocate while the identifier is in use.
Id profileOf(const Id& surface, int curve) {
  return GeometrySource::idOf(nodeOf(surface)->patch.model->curves[curve]);
}

Gk_Domain domainOf(const Range& range) { return {range.low, range.high}; }
// Takes the knots as ascending, so the first and last are the ends; an empty list gives a default
// domain.
Gk_Domain domainOf(const std::vector<double>& knots) {
  return knots.empty() ? Gk_Domain() : Gk_Domain(knots.front(), knots.back());
}

/// Where the surface has no bounds of its own, the patch's stand in.
Gk_Span spanOf(const SurfaceNode& node) {
  // An offset shares its base's parameters. Offsets of offsets recurse until a node without a
  // base.
  if (node.base) return spanOf(*node.base);
  const Patch& patch = node.patch;
  if (const auto* s = std::get_if<NurbsSurface>(patch.surface))
    return {domainOf(s->uKnots), domainOf(s->vKnots)};
  // Here u runs along the profile and v is the angle. A profile range of 0 to 5 gives u from 0 to
  // 5 and v from 0 to 2 pi, whatever the patch's own bounds.
  if (const auto* s = std::get_if<Revolved>(patch.surface))
    return {domainOf(s->range), {0, kFullTurn}};
  // The profile bounds u, but nothing in the record bounds the sweep, so v comes from the patch.
  if (const auto* s = std::get_if<Extruded>(patch.surface))
    return {domainOf(s->range), domainOf(patch.v)};
  return {domainOf(patch.u), domainOf(patch.v)};
}

}  // namespace

KVORResult GeometrySource::GetAttributeExporter(KVORAttributeExporter*& exporter) const {
  if (attributes) exporter = attributes;
  return kvorResultOf(attributes);
}

KVORResult GeometrySource::GetCartesianPointData(const Id& point, KVORPoint3D& position) const {
  const auto* p = recordOf<Vec3>(point, KVORGeometryTypePoint);
  if (p) position = *p;
  return kvorResultOf(p);
}

KVORResult GeometrySource::GetCurveType(const Id& curve, KVOR3DCurveType& type) const {
  using enum KVOR3DCurveType;
  // Indexed by the variant's position, so the order must match the alternatives of `Curve`: a
  // `Circle` has index 1 and gives `Circle`. A new alternative needs an entry at the same place.
  static constexpr KVOR3DCurveType kTypes[] = {Line, Circle, Ellipse, Nurbs};
  const Curve* c = curveOf(curve);
  if (c) type = kTypes[c->index()];
  return kvorResultOf(c);
}

KVORResult GeometrySource::GetCurveDomain(const Id& curve, Gk_Domain& domain) const {
  // A free curve's own range comes before the kind of curve. A free line with range 0 to 10
  // therefore has a domain, while the same line without a range fails below as unbounded.
  if (const FreeCurve* free = freeCurveOf(curve); free && free->range) {
    domain = domainOf(*free->range);
    return KVOR_RESULT_SUCCESS;
  }
  if (!curveOf(curve) || curveAs<Line>(curve)) return KVOR_RESULT_FAILURE;
  const auto* nurbs = curveAs<Nurbs>(curve);
  // What is left without knots is a circle or an ellipse, which spans one full turn.
  domain = nurbs ? domainOf(nurbs->knots) : Gk_Domain(0, kFullTurn);
  return KVOR_RESULT_SUCCESS;
}

KVORResult GeometrySource::GetLinearCurveData(const Id& curve, KVORLineData& data) const {
  const auto* c = curveAs<Line>(curve);
  if (c) data = {c->point, c->direction};
  return kvorResultOf(c);
}

KVORResult GeometrySource::GetCircularCurveData(const Id& curve, KVORCircleData& data) const {
  const auto* c = curveAs<Circle>(curve);
  if (c) data = {c->radius, c->frame.origin, c->frame.x, c->frame.normal};
  return kvorResultOf(c);
}

KVORResult GeometrySource::GetEllipticalCurveData(const Id& curve, KVOREllipseData& data) const {
  const auto* c = curveAs<Ellipse>(curve);
  // Filled by position: swapping the two radii would still compile.
  if (c) data = {c->major, c->minor, c->frame.origin, c->frame.x, c->frame.normal};
  return kvorResultOf(c);
}

KVORResult GeometrySource::GetNurbsCurveData(const Id& curve, KVORNurbsCurveData& data) const {
  const auto* c = curveAs<Nurbs>(curve);
  if (c) data = *c;
  return kvorResultOf(c);
}

KVORResult GeometrySource::GetPCurveType(const Id& pcurve, KVOR2DCurveType& type) const {
  const PCurve* c = pcurveOf(pcurve);
  // `PCurve` is a single spline type, not a variant, so there is no other kind to report.
  if (c) type = KVOR2DCurveType::Nurbs;
  return kvorResultOf(c);
}

KVORResult GeometrySource::GetNurbsPCurveData(const Id& pcurve, KVORNurbsPCurveData& data) const {
  const PCurve* c = pcurveOf(pcurve);
  if (c) data = *c;
  return kvorResultOf(c);
}

KVORResult GeometrySource::GetSurfaceType(const Id& surface, KVORSurfaceType& type) const {
  using enum KVORSurfaceType;
  // In the order of the alternatives of `Surface`, for the same reason as the curve table.
  static constexpr KVORSurfaceType kTypes[] = {Plane, Cylinder, Cone,     Sphere, Torus,
                                               Nurbs, Revolved, Extruded, Offset};
  const SurfaceNode* node = nodeOf(surface);
  if (node) type = kTypes[node->patch.surface->index()];
  return kvorResultOf(node);
}

KVORResult GeometrySource::GetSurfaceParameterization(const Id& surface, Gk_BiLinMap& map,
                                                      bool& sense) const {
  const SurfaceNode* node = nodeOf(surface);
  if (!node) return KVOR_RESULT_FAILURE;
  map = node->patch.dataMap();
  // A model's normal is du x dv. Readers allow for a torus's map themselves.
  sense = map.isForward() || surfaceAs<Torus>(surface);
  return KVOR_RESULT_SUCCESS;
}

KVORResult GeometrySource::GetSurfaceSpan(const Id& surface, Gk_Span& span) const {
  const SurfaceNode* node = nodeOf(surface);
  if (node) span = spanOf(*node);
  return kvorResultOf(node);
}

KVORResult GeometrySource::GetSurfaceEvalAtParam(const Id& surface, const KVORPoint2D& uv,
                                                 KVORPoint3D& position, KVORPoint3D& normal) const {
  const SurfaceNode* node = nodeOf(surface);
  // An unknown identifier and a point the patch cannot evaluate both end as an empty sample, and
  // so as a failure.
  const auto sample = node ? node->patch.at(uv) : std::nullopt;
  if (!sample) return KVOR_RESULT_FAILURE;
  position = sample->point;
  normal = sample->normal;
  return KVOR_RESULT_SUCCESS;
}

KVORResult GeometrySource::GetPlanarSurfaceData(const Id& surface, KVORPlaneData& data) const {
  const auto* s = surfaceAs<Plane>(surface);
  if (s) data = {s->frame.origin, s->frame.x, s->frame.normal};
  return kvorResultOf(s);
}

KVORResult GeometrySource::GetCylindricalSurfaceData(const Id& surface,
                                                     KVORCylinderData& data) const {
  const auto* s = surfaceAs<Cylinder>(surface);
  if (s) data = {s->radius, s->frame.origin, s->frame.x, s->frame.normal};
  return kvorResultOf(s);
}

KVORResult GeometrySource::GetConicalSurfaceData(const Id& surface, KVORConeData& data) const {
  const auto* whole = surfaceAs<Cone>(surface);
  if (!whole) return KVOR_RESULT_FAILURE;
  // The patch may supply a cone of its own in place of the surface's; otherwise the record's cone
  // is used. All the values below come from that one choice, so angle and sine agree. A half angle
  // of pi/6 gives -0.5 for the third value.
  const auto [frame, radius, halfAngle] = nodeOf(surface)->patch.farNappe().value_or(*whole);
  data = {radius, halfAngle, -std::sin(halfAngle), frame.origin, frame.x, frame.normal};
  return KVOR_RESULT_SUCCESS;
}

KVORResult GeometrySource::GetSphericalSurfaceData(const Id& surface, KVORSphereData& data) const {
  const auto* s = surfaceAs<Sphere>(surface);
  if (s) data = {s->radius, s->frame.origin, s->frame.x, s->frame.normal};
  return kvorResultOf(s);
}

KVORResult GeometrySource::GetToroidalSurfaceData(const Id& surface, KVORTorusData& data) const {
  const auto* s = surfaceAs<Torus>(surface);
  if (!s) return KVOR_RESULT_FAILURE;
  using enum KVORToroidalType;
  // Equal radii count as a doughnut. With major 2 and minor 5 the tube crosses the axis, and the
  // patch, not the surface record, tells lemon from apple.
  const auto type = s->major >= s->minor               ? Doughnut
                    : nodeOf(surface)->patch.isLemon() ? Lemon
                                                       : Apple;
  data = {s->major, s->minor, type, s->frame.origin, s->frame.x, s->frame.normal};
  return KVOR_RESULT_SUCCESS;
}

KVORResult GeometrySource::GetRevolvedSurfaceData(const Id& surface, KVORRevolvedData& data) const {
  const auto* s = surfaceAs<Revolved>(surface);
  // The profile's range is not part of this data; it reaches the caller as u of `GetSurfaceSpan`.
  if (s) data = {s->point, s->axis, profileOf(surface, s->curve)};
  return kvorResultOf(s);
}

KVORResult GeometrySource::GetExtrudedSurfaceData(const Id& surface, KVORExtrudedData& data) const {
  const auto* s = surfaceAs<Extruded>(surface);
  if (s) data = {s->direction, profileOf(surface, s->curve)};
  return kvorResultOf(s);
}

KVORResult GeometrySource::GetOffsetSurfaceData(const Id& surface, KVOROffsetData& data) const {
  const auto* s = surfaceAs<Offset>(surface);
  // An offset's node must have its base set, as it is dereferenced untested. The identifier names
  // the base's node, so its patch comes along.
  if (s) data = {s->distance, idOf(*nodeOf(surface)->base)};
  return kvorResultOf(s);
}

KVORResult GeometrySource::GetNurbsSurfaceData(const Id& surface,
                                               KVORNurbsSurfaceData& data) const {
  const SurfaceNode* node = nodeOf(surface);
  // Asks the patch rather than testing for a `NurbsSurface`, so the patch decides which surfaces
  // have a spline form.
  auto net = node ? node->patch.asNurbs() : std::nullopt;
  // Moving the net out leaves the optional engaged, so the test below still reports success.
  if (net) data = std::move(*net);
  return kvorResultOf(net.has_value());
}

}  // namespace model
