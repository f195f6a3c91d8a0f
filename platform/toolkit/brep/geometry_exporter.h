#pragma once

#include <string_view>

#include "toolkit/base/domain.h"
#include "toolkit/base/identifier.h"
#include "toolkit/base/nurbs_data.h"
#include "toolkit/base/result.h"

class KVORAttributeExporter;

enum class KVOR3DCurveType { Unknown = 0, Line, Circle, Ellipse, Nurbs, Intersection };
enum class KVOR2DCurveType { Unknown = 0, Nurbs };
enum class KVORSurfaceType {
  Unknown = 0,
  Plane,
  Cylinder,
  Cone,
  Sphere,
  Torus,
  Nurbs,
  Revolved,
  Extruded,
  Offset,
};

// Each kind of data below has parameters of its own: t for a curve, (a, b) for a surface. The
// data's normal is d/da x d/db. X is `reference` and N is `normal` or `axis`, unit vectors at right
// angles; e(t) = cos t X + sin t (N x X). Angles are in radians.

/// point + t direction. The direction may have any length.
struct KVORLineData {
  KVORPoint3D point, direction;
};

/// centre + radius e(t)
struct KVORCircleData {
  double radius = 0;
  KVORPoint3D centre, reference, normal;
};

/// centre + majorRadius cos t X + minorRadius sin t (N x X)
struct KVOREllipseData {
  double majorRadius = 0, minorRadius = 0;
  KVORPoint3D centre, reference, normal;
};

/// origin + a X + b (N x X). Here X may have any length.
struct KVORPlaneData {
  KVORPoint3D origin, reference, normal;
};

/// centre + radius (e(b) - a N). Its normal points outward.
struct KVORCylinderData {
  double radius = 0;
  KVORPoint3D centre, reference, axis;
};

/// centre + radius ((1 - a sin h) e(b) - a cos h N), with h the half angle, which is positive when
/// the cone widens along N. Its normal points outward. Radius 0 gives a cone by its apex: the shape
/// is then defined, but not a.
struct KVORConeData {
  double radius = 0, halfAngle = 0;
  double negatedSine = 0;  ///< -sin h
  KVORPoint3D centre, reference, axis;
};

/// centre + radius (cos a e(-b) + sin a N). Its normal points outward.
struct KVORSphereData {
  double radius = 0;
  KVORPoint3D centre, reference, axis;
};

/// A torus whose minor radius exceeds its major one has an outer portion and an inner one.
enum class KVORToroidalType { Unknown = 0, Doughnut, Apple, Lemon };

/// centre + (R + r cos a) e(-b) + r sin a N, with R the major radius, negated for a lemon, and r
/// the minor one. Its normal points outward.
struct KVORTorusData {
  double majorRadius = 0, minorRadius = 0;
  KVORToroidalType type = KVORToroidalType::Unknown;
  KVORPoint3D centre, reference, axis;
};

/// The profile curve at a, turned right-handedly by b about the axis through `point`.
struct KVORRevolvedData {
  KVORPoint3D point, axis;
  KVORIdentifier profile;
};

/// The profile curve at a, plus b direction. The direction may have any length.
struct KVORExtrudedData {
  KVORPoint3D direction;
  KVORIdentifier profile;
};

/// The data of the base surface at (a, b), plus `distance` times the base surface's own normal.
struct KVOROffsetData {
  double distance = 0;
  KVORIdentifier base;
};

/// Answers questions on the points, curves, pcurves and surfaces that a B-rep exporter identifies.
/// Every query fails by default, and a failed query leaves its outputs as they were.
class KVORGeometryExporter {
 public:
  using Id = KVORIdentifier;

  /// Identifier types.
  static constexpr std::string_view KVORGeometryTypePoint = "KVORGeometryTypePoint";
  static constexpr std::string_view KVORGeometryTypeCurve = "KVORGeometryTypeCurve";
  static constexpr std::string_view KVORGeometryTypePCurve = "KVORGeometryTypePCurve";
  static constexpr std::string_view KVORGeometryTypeSurface = "KVORGeometryTypeSurface";

  virtual ~KVORGeometryExporter();

  /// The exporter of the attributes on free geometry.
  virtual KVORResult GetAttributeExporter(KVORAttributeExporter*& exporter) const;

  virtual KVORResult GetCartesianPointData(const Id& point, KVORPoint3D& position) const;

  virtual KVORResult GetCurveType(const Id& curve, KVOR3DCurveType& type) const;
  /// The curve at t is its data at map(t). Readers take a failure as the identity, and follow the
  /// map for lines and NURBS only.
  virtual KVORResult GetCurveParameterization(const Id& curve, Gk_LinMap& map) const;
  /// In the curve's parameter. Fails for an unbounded curve.
  virtual KVORResult GetCurveDomain(const Id& curve, Gk_Domain& domain) const;
  virtual KVORResult GetLinearCurveData(const Id& curve, KVORLineData& data) const;
  virtual KVORResult GetCircularCurveData(const Id& curve, KVORCircleData& data) const;
  virtual KVORResult GetEllipticalCurveData(const Id& curve, KVOREllipseData& data) const;
  virtual KVORResult GetNurbsCurveData(const Id& curve, KVORNurbsCurveData& data) const;

  virtual KVORResult GetPCurveType(const Id& pcurve, KVOR2DCurveType& type) const;
  /// The pcurve at t is its data at map(t).
  virtual KVORResult GetPCurveParameterization(const Id& pcurve, Gk_LinMap& map) const;
  /// The points are (u, v) of the surface, not (a, b) of its data.
  virtual KVORResult GetNurbsPCurveData(const Id& pcurve, KVORNurbsPCurveData& data) const;

  virtual KVORResult GetSurfaceType(const Id& surface, KVORSurfaceType& type) const;
  /// The surface at (u, v) is its data at (a, b) = map(u, v); pcurves and spans are in (u, v).
  /// `sense` tells whether the surface's own normal, to which a face's orientation refers, is its
  /// data's normal. For a torus and a revolved surface it tells whether it is d/du x d/dv, which is
  /// the same unless the map is not forward. Readers take a failure as the identity and true, and
  /// expect the identity of a revolved or an extruded surface.
  ///
  /// A cylinder or cone with u the angle and v the length along a generator has the map
  /// crossed({1, 0}, {-1 / radius, 0}); a sphere or torus with u the angle round the axis and v the
  /// latitude has crossed({-1, 0}, {1, 0}). Both are forward.
  virtual KVORResult GetSurfaceParameterization(const Id& surface, Gk_BiLinMap& map,
                                                bool& sense) const;
  /// The box of (u, v) over which the surface is defined.
  virtual KVORResult GetSurfaceSpan(const Id& surface, Gk_Span& span) const;
  /// The box of (u, v) that the faces on the surface need, where that is known.
  virtual KVORResult GetSurfaceExtendedSpan(const Id& surface, Gk_Span& span) const;
  /// The point at (u, v), and the surface's own unit normal there.
  virtual KVORResult GetSurfaceEvalAtParam(const Id& surface, const KVORPoint2D& uv,
                                           KVORPoint3D& position, KVORPoint3D& normal) const;
  virtual KVORResult GetPlanarSurfaceData(const Id& surface, KVORPlaneData& data) const;
  virtual KVORResult GetCylindricalSurfaceData(const Id& surface, KVORCylinderData& data) const;
  virtual KVORResult GetConicalSurfaceData(const Id& surface, KVORConeData& data) const;
  virtual KVORResult GetSphericalSurfaceData(const Id& surface, KVORSphereData& data) const;
  virtual KVORResult GetToroidalSurfaceData(const Id& surface, KVORTorusData& data) const;
  virtual KVORResult GetRevolvedSurfaceData(const Id& surface, KVORRevolvedData& data) const;
  virtual KVORResult GetExtrudedSurfaceData(const Id& surface, KVORExtrudedData& data) const;
  virtual KVORResult GetOffsetSurfaceData(const Id& surface, KVOROffsetData& data) const;
  /// Any surface can be had as NURBS, under the same map and sense as its own data. Readers ask so
  /// for an offset whose result is analytic, and whenever they cannot use the surface's own kind.
  virtual KVORResult GetNurbsSurfaceData(const Id& surface, KVORNurbsSurfaceData& data) const;
  /// Frees the six arrays that `GetNurbsSurfaceData` filled, once the reader has taken them in.
  void DeleteNurbsSurfaceData(KVORNurbsSurfaceData& data) const;
};
