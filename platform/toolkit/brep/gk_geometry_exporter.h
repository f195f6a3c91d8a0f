#pragma once

#include "toolkit/brep/geometry_exporter.h"

/// The geometry exporter of a connector that presents its geometry through the toolkit's own
/// interfaces. It answers for identifiers made by `GetIdentifier` of `KVORCurve3D`, `KVORCurve2D`
/// and `Gk_Surface3`, and for those of type `KVORGeometryTypePoint` on a `KVORPoint3D`. Geometry of
/// no known kind goes as NURBS. It holds no state, so any thread may ask.
///
/// Circles and ellipses are given in the curve's own parameter wherever that can be done, since
/// readers ignore their maps; an ellipse's first radius may then be the shorter.
class KVORGkGeometryExporter : public KVORGeometryExporter {
 public:
  KVORResult GetCartesianPointData(const Id& point, KVORPoint3D& position) const override;

  KVORResult GetCurveType(const Id& curve, KVOR3DCurveType& type) const override;
  KVORResult GetCurveParameterization(const Id& curve, Gk_LinMap& map) const override;
  KVORResult GetCurveDomain(const Id& curve, Gk_Domain& domain) const override;
  KVORResult GetLinearCurveData(const Id& curve, KVORLineData& data) const override;
  KVORResult GetCircularCurveData(const Id& curve, KVORCircleData& data) const override;
  KVORResult GetEllipticalCurveData(const Id& curve, KVOREllipseData& data) const override;
  KVORResult GetNurbsCurveData(const Id& curve, KVORNurbsCurveData& data) const override;

  KVORResult GetPCurveType(const Id& pcurve, KVOR2DCurveType& type) const override;
  KVORResult GetPCurveParameterization(const Id& pcurve, Gk_LinMap& map) const override;
  KVORResult GetNurbsPCurveData(const Id& pcurve, KVORNurbsPCurveData& data) const override;

  KVORResult GetSurfaceType(const Id& surface, KVORSurfaceType& type) const override;
  KVORResult GetSurfaceParameterization(const Id& surface, Gk_BiLinMap& map,
                                        bool& sense) const override;
  KVORResult GetSurfaceSpan(const Id& surface, Gk_Span& span) const override;
  KVORResult GetSurfaceExtendedSpan(const Id& surface, Gk_Span& span) const override;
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
  KVORResult GetNurbsSurfaceData(const Id& surface, KVORNurbsSurfaceData& data) const override;
};
