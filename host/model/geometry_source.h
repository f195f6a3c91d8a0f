/*
 * Declares the exporter through which the toolkit reads a model's curves, surfaces and points. A
 * caller wraps a record with `idOf` and hands the identifier to the getters, which recover the
 * record from its address and type string. The type getters tell which data getter fits; one for
 * another kind of curve or analytic surface fails.
 */
#pragma once

#include "model/patch.h"
#include "toolkit/brep/geometry_exporter.h"

namespace model {

/// A model's geometry behind the toolkit's geometry exporter. It holds no state: an identifier
/// points at its record, which must outlive it.
class GeometrySource : public KVORGeometryExporter {
 public:
  /// A face's patch, and for an offset the same patch of its base.
  struct SurfaceNode {
    Patch patch;
    // Null for a surface that is not an offset. Not owned, and a chain of bases must end in null,
    // since the span is found by following it.
    const SurfaceNode* base = nullptr;
  };

  // Tells a `FreeCurve` from a `Curve`, as both use the curve type string.
  static constexpr std::string_view kFreeCurve = "FreeCurve";

  // These overloads keep the address of their argument, so a temporary would leave the identifier
  // dangling.
  static Id idOf(const Vec3& point) { return Id(&point, KVORGeometryTypePoint); }
  static Id idOf(const Curve& curve) { return Id(&curve, KVORGeometryTypeCurve); }
  // Pass the whole `FreeCurve`: its `curve` member alone would pick the overload above and lose
  // the range.
  static Id idOf(const FreeCurve& curve) {
    return Id(&curve, KVORGeometryTypeCurve, nullptr, kFreeCurve);
  }
  static Id idOf(const PCurve& pcurve) { return Id(&pcurve, KVORGeometryTypePCurve); }
  // Takes the node, not a `Surface`, because the getters cast back to `SurfaceNode`.
  static Id idOf(const SurfaceNode& surface) { return Id(&surface, KVORGeometryTypeSurface); }

  /// Of free geometry; may be null.
  KVORAttributeExporter* attributes = nullptr;

  KVORResult GetAttributeExporter(KVORAttributeExporter*& exporter) const override;
  KVORResult GetCartesianPointData(const Id& point, KVORPoint3D& position) const override;

  KVORResult GetCurveType(const Id& curve, KVOR3DCurveType& type) const override;
  // Fails for a line unless it is a free curve with a range.
  KVORResult GetCurveDomain(const Id& curve, Gk_Domain& domain) const override;
  KVORResult GetLinearCurveData(const Id& curve, KVORLineData& data) const override;
  KVORResult GetCircularCurveData(const Id& curve, KVORCircleData& data) const override;
  KVORResult GetEllipticalCurveData(const Id& curve, KVOREllipseData& data) const override;
  KVORResult GetNurbsCurveData(const Id& curve, KVORNurbsCurveData& data) const override;

  KVORResult GetPCurveType(const Id& pcurve, KVOR2DCurveType& type) const override;
  KVORResult GetNurbsPCurveData(const Id& pcurve, KVORNurbsPCurveData& data) const override;

  KVORResult GetSurfaceType(const Id& surface, KVORSurfaceType& type) const override;
  KVORResult GetSurfaceParameterization(const Id& surface, Gk_BiLinMap& map,
                                        bool& sense) const override;
  KVORResult GetSurfaceSpan(const Id& surface, Gk_Span& span) const override;
  KVORResult GetSurfaceEvalAtParam(const Id& surface, const KVORPoint2D& uv, KVORPoint3D& position,
                                   KVORPoint3D& normal) const override;
  KVORResult GetPlanarSurfaceData(const Id& surface, KVORPlaneData& data) const override;
  KVORResult GetCylindricalSurfaceData(const Id& surface, KVORCylinderData& data) const override;
  KVORResult GetConicalSurfaceData(const Id& surface, KVORConeData& data) const override;
  KVORResult GetSphericalSurfaceData(const Id& surface, KVORSphereData& data) const override;
  KVORResult GetToroidalSurfaceData(const Id& surface, KVORTorusData& data) const override;
  KVORResult GetRevolvedSurfaceData(const Id& surface, KVORRevolvedData& data) const override;
  KVORResult GetExtrudedSurfaceData(const Id& surface, KVORExtrudedData& data) const override;
  KVORResult GetOffsetSurfaceData(const Id& surface, KVOROffsetData& data) const override;
  // Not limited to surfaces whose type is `Nurbs`; it succeeds wherever the patch yields a net.
  KVORResult GetNurbsSurfaceData(const Id& surface, KVORNurbsSurfaceData& data) const override;
};

}  // namespace model
