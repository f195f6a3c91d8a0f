/*
 * Turns a toolkit surface into a kind, data, map, sense and span for readers. The surface behind
 * an identifier is traversed, and the callback for its kind fills one description, from which a
 * query takes its part; the parts thus agree without any state between calls. Definitions that are
 * undefined or of no known kind get no data and can be had just as a NURBS approximation. Profiles
 * and base surfaces are handed on as identifiers with the same owner. Evaluation and the extended
 * span go straight to the surface.
 */
#include <variant>

#include "toolkit/brep/gk_geometry_exporter.h"
#include "toolkit/geometry/surface_callback.h"

namespace {

constexpr Gk_LinMap kSame(1, 0);
constexpr Gk_LinMap kNegated(-1, 0);

/// A surface as the exporter gives it: the surface at (u, v) is `data` at map(u, v).
struct SurfaceDescription {
  KVORSurfaceType type = KVORSurfaceType::Nurbs;
  /// Nothing for a surface that can only be approximated.
  std::variant<std::monostate, KVORPlaneData, KVORCylinderData, KVORConeData, KVORSphereData,
               KVORTorusData, KVORBSplineNetDef3D, KVORRevolvedData, KVORExtrudedData,
               KVOROffsetData>
      data;
  Gk_BiLinMap map;
  /// Whether the surface's normal is its data's.
  bool sense = true;
  /// In the data's parameters; no range in a direction that is unbounded.
  Gk_Span span;
};

Gk_Domain fullTurn() { return {-KVORPI, KVORPI}; }

class SurfaceDescriber : public Gk_SurfaceCallback3 {
 public:
  static SurfaceDescription describe(const Gk_Surface3& surface, const void* exporter) {
    SurfaceDescriber describer(surface, exporter);
    surface.traverse(describer);
    return std::move(describer.result_);
  }

  void doCallback(const Gk_Plane3Def& plane, bool rightHanded) override {
    // Type, map and sense are still set, but the data stays empty, so of the data queries only the
    // NURBS one can answer.
    if (!plane.isDefined()) return approximate();
    set(KVORSurfaceType::Plane, rightHanded);
    // With uAxis (2, 0, 0) and vAxis (0, 2, 0) the normal is (0, 0, 1) and N x X is (0, 2, 0).
    // Normalising uAxis would lose the scale of both directions.
    result_.data =
        KVORPlaneData{plane.root, plane.uAxis, cross(plane.uAxis, plane.vAxis).Normalized()};
  }

  void doCallback(const Gk_Cone3Def& cone, bool rightHanded) override {
    if (!cone.isDefined()) return approximate();
    // The data's axis is the one along which the cone widens, opposite to the definition's.
    const double radius = cone.base.majorAxis.Length();
    // The axis is reversed, so the angle runs the other way and b = -v. With radius 2 and uScale
    // 2, u = 3 gives a = -3, which puts a cylinder's point 6 along the data's axis from the
    // centre.
    const KVORPoint3D reference = cone.base.majorAxis / radius, axis = -cone.base.normal();
    set(cone.cylinder ? KVORSurfaceType::Cylinder : KVORSurfaceType::Cone, rightHanded,
        Gk_BiLinMap::straight({-cone.uScale / radius, 0}, kNegated));
    if (cone.cylinder) {
      result_.data = KVORCylinderData{radius, cone.base.centre, reference, axis};
    } else {
      result_.data = KVORConeData{radius,     std::atan2(cone.sine, cone.cosine),
                                  -cone.sine, cone.base.centre,
                                  reference,  axis};
    }
  }

  void doCallback(const Gk_Ellipsoid3Def& sphere, bool rightHanded) override {
    if (!sphere.isDefined()) return approximate();
    set(KVORSurfaceType::Sphere, rightHanded, Gk_BiLinMap::crossed(kNegated, kSame));
    result_.data = KVORSphereData{sphere.xAxis.Length(), sphere.centre, sphere.xAxis.Normalized(),
                                  sphere.zAxis.Normalized()};
    // In (a, b), where a is the latitude: u = 30 and v = 45 degrees go to a = 45 and b = -30.
    result_.span = {{-KVORPI / 2, KVORPI / 2}, fullTurn()};
  }

  void doCallback(const Gk_Torus3Def& torus, bool rightHanded) override {
    const double major = torus.majorAxis.Length();
    // Without a major axis there is no direction for the reference, and the division below would
    // be by zero.
    if (!torus.isDefined() || major == 0) return approximate();
    // The portion is tested first, so an inner one is a lemon whatever its radii. For an outer
    // one, major 2 and minor 3 make an apple, 5 and 3 a doughnut, and equal radii a doughnut too.
    const KVORToroidalType type = !torus.outer                ? KVORToroidalType::Lemon
                                  : major < torus.minorRadius ? KVORToroidalType::Apple
                                                              : KVORToroidalType::Doughnut;
    set(KVORSurfaceType::Torus, rightHanded);
    result_.data = KVORTorusData{major,        torus.minorRadius,       type,
                                 torus.centre, torus.majorAxis / major, torus.normal};
    result_.span = {fullTurn(), fullTurn()};
  }

  void doCallback(const Gk_BSSurface3Def& spline, bool rightHanded) override {
    if (!spline.isDefined()) return approximate();
    set(KVORSurfaceType::Nurbs, rightHanded);
    // Unlike a curve's spline, the net keeps its own parameters; the map carries the difference.
    result_.data = spline.net;
    result_.span = spline.net.getSpan();
  }

  void doCallback(const Gk_SpunSurface3Def& spun, bool rightHanded) override {
    if (!spun.isDefined()) return approximate();
    set(KVORSurfaceType::Revolved, rightHanded);
    result_.data = KVORRevolvedData{spun.axisPoint, spun.axisDirection,
                                    spun.profile->GetIdentifier(exporter_)};
    result_.span = {spun.domain, {0, 2 * KVORPI}};
  }

  void doCallback(const Gk_SweptSurface3Def& swept, bool rightHanded) override {
    if (!swept.isDefined()) return approximate();
    set(KVORSurfaceType::Extruded, rightHanded);
    result_.data = KVORExtrudedData{swept.direction, swept.profile->GetIdentifier(exporter_)};
    // No range is given along the sweep, which is unbounded.
    result_.span = {swept.profile->getDomain(), {}};
  }

  void doCallback(const Gk_OffsetSurface3Def& offset, bool runsWithBase) override {
    if (!offset.isDefined()) return approximate();
    const SurfaceDescription base = describe(*offset.base, exporter_);
    result_.type = KVORSurfaceType::Offset;
    result_.data = KVOROffsetData{offset.distance, offset.base->GetIdentifier(exporter_)};
    // The data is the base's at (a, b), so the map goes on from the base's (u, v) through the
    // base's own map.
    result_.map = Gk_BiLinMap(getMap()).compose(base.map);
    // Comparing booleans cancels two reversals. An offset that runs with a base of false sense, on
    // a surface of true sense, gives (true == false) == true, which is false.
    result_.sense = (runsWithBase == base.sense) == surface_.sense();
    result_.span = base.span;
  }

  void doDefaultCallback(const Gk_BaseSurface3&) override {
    approximate();
    result_.span = getSpan();
  }

 private:
  SurfaceDescriber(const Gk_Surface3& surface, const void* exporter)
      : surface_(surface), exporter_(exporter) {}

  /// `toData` takes the definition's parameters to the data's.
  void set(KVORSurfaceType type, bool rightHanded, const Gk_BiLinMap& toData = {}) {
    result_.type = type;
    result_.map = Gk_BiLinMap(getMap()).compose(toData);
    // The whole map includes the surface's own; comparing the two directions cancels that and
    // leaves the step from base to data.
    const bool baseToDataIsForward = result_.map.isForward() == surface_.getMap().isForward();
    // When handedness and direction agree, the base's normal is the data's, and the surface's
    // sense then tells whether it is reversed. With `rightHanded` false, a forward step and a true
    // sense, the result is false.
    result_.sense = (rightHanded == baseToDataIsForward) == surface_.sense();
  }

  void approximate() { set(KVORSurfaceType::Nurbs, surface_.base().IsRightHandedUV()); }

  const Gk_Surface3& surface_;
  const void* exporter_;
  SurfaceDescription result_;
};

/// Passes the surface and its description to `read`, which tells whether it could answer.
template <class Read>
KVORResult withSurface(const KVORIdentifier& identifier, const Read& read) {
  const Gk_Surface3* surface = Gk_Surface3::FromIdentifier(identifier);
  if (!surface) return KVOR_RESULT_INVALID_IDENTIFIER;
  return kvorResultOf(read(*surface, SurfaceDescriber::describe(*surface, identifier.GetOwner())));
}

template <class Data>
KVORResult readSurface(const KVORIdentifier& identifier, Data& data) {
  return withSurface(identifier, [&](const Gk_Surface3&, const SurfaceDescription& description) {
    const Data* found = std::get_if<Data>(&description.data);
    if (found) data = *found;
    return found != nullptr;
  });
}

/// Gives `span` mapped by the inverse of `map`, unless it is unbounded in both directions.
bool giveSpan(Gk_Span span, const Gk_BiLinMap& map, Gk_Span& result) {
  // One bounded direction is enough: an extruded surface over a finite profile has a span, with no
  // range along the sweep. A failure leaves `result` alone, which lets a caller try another span.
  const bool bounded = span.uDomain().isFinite() || span.vDomain().isFinite();
  if (bounded) result = span.apply(map.inverse());
  return bounded;
}

}  // namespace

KVORResult KVORGkGeometryExporter::GetSurfaceType(const Id& id, KVORSurfaceType& type) const {
  return withSurface(id, [&](const Gk_Surface3&, const SurfaceDescription& description) {
    type = description.type;
    return true;
  });
}

KVORResult KVORGkGeometryExporter::GetSurfaceParameterization(const Id& id, Gk_BiLinMap& map,
                                                              bool& sense) const {
  return withSurface(id, [&](const Gk_Surface3&, const SurfaceDescription& description) {
    const bool refersToOwnParameters =
        description.type == KVORSurfaceType::Torus || description.type == KVORSurfaceType::Revolved;
    map = description.map;
    // The data's normal is d/da x d/db, which points along d/du x d/dv only under a forward map;
    // so a true sense with a map that is not forward becomes false.
    sense = refersToOwnParameters ? description.sense == map.isForward() : description.sense;
    return true;
  });
}

KVORResult KVORGkGeometryExporter::GetSurfaceSpan(const Id& id, Gk_Span& span) const {
  return withSurface(id, [&](const Gk_Surface3& surface, const SurfaceDescription& description) {
    // The two spans are in different parameters: the base's own goes back through the surface's
    // map, the description's through the whole map to the data.
    return giveSpan(surface.base().GetSpan(), surface.getMap(), span) ||
           giveSpan(description.span, description.map, span);
  });
}

KVORResult KVORGkGeometryExporter::GetSurfaceExtendedSpan(const Id& id, Gk_Span& span) const {
  const Gk_Surface3* surface = Gk_Surface3::FromIdentifier(id);
  if (!surface) return KVOR_RESULT_INVALID_IDENTIFIER;
  return kvorResultOf(giveSpan(surface->base().getSpanForAllFaces(), surface->getMap(), span));
}

KVORResult KVORGkGeometryExporter::GetSurfaceEvalAtParam(const Id& id, const KVORPoint2D& uv,
                                                         KVORPoint3D& position,
                                                         KVORPoint3D& normal) const {
  const Gk_Surface3* surface = Gk_Surface3::FromIdentifier(id);
  if (!surface) return KVOR_RESULT_INVALID_IDENTIFIER;
  Gk_Flat3 flat;
  position = surface->eval(uv, &flat);
  normal = flat.normal();
  return KVOR_RESULT_SUCCESS;
}

KVORResult KVORGkGeometryExporter::GetNurbsSurfaceData(const Id& id,
                                                       KVORNurbsSurfaceData& data) const {
  return withSurface(id, [&](const Gk_Surface3& surface, const SurfaceDescription& description) {
    if (const auto* net = std::get_if<KVORBSplineNetDef3D>(&description.data)) {
      data = net->toData();
      return true;
    }
    KVORBSplineNetDef3D approximation = surface.base().bspline();
    if (!approximation.isDefined()) return false;
    // The approximation is in the base's parameters, but readers apply the same map as for the
    // exact data. So (a, b) goes back to (u, v) and on to the base: for a sphere whose surface map
    // is the identity, a = 45 and b = -30 degrees reach u = 30 and v = 45.
    approximation.apply(description.map.inverse().compose(surface.getMap()));
    data = approximation.toData();
    return true;
  });
}

KVORResult KVORGkGeometryExporter::GetPlanarSurfaceData(const Id& surface,
                                                        KVORPlaneData& data) const {
  // The type of `data` selects the variant's alternative, so asking for a kind other than the
  // surface's fails and leaves `data` alone.
  return readSurface(surface, data);
}

KVORResult KVORGkGeometryExporter::GetCylindricalSurfaceData(const Id& surface,
                                                             KVORCylinderData& data) const {
  return readSurface(surface, data);
}

KVORResult KVORGkGeometryExporter::GetConicalSurfaceData(const Id& surface,
                                                         KVORConeData& data) const {
  return readSurface(surface, data);
}

KVORResult KVORGkGeometryExporter::GetSphericalSurfaceData(const Id& surface,
                                                           KVORSphereData& data) const {
  return readSurface(surface, data);
}

KVORResult KVORGkGeometryExporter::GetToroidalSurfaceData(const Id& surface,
                                                          KVORTorusData& data) const {
  return readSurface(surface, data);
}

KVORResult KVORGkGeometryExporter::GetRevolvedSurfaceData(const Id& surface,
                                                          KVORRevolvedData& data) const {
  // The profile comes as an identifier, to be passed on to the curve queries.
  return readSurface(surface, data);
}

KVORResult KVORGkGeometryExporter::GetExtrudedSurfaceData(const Id& surface,
                                                          KVORExtrudedData& data) const {
  return readSurface(surface, data);
}

KVORResult KVORGkGeometryExporter::GetOffsetSurfaceData(const Id& surface,
                                                        KVOROffsetData& data) const {
  // An offset of an offset is given one step at a time: `base` then names the inner offset, to be
  // queried in turn.
  return readSurface(surface, data);
}
