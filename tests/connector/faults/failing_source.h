#pragma once

#include "support/connector/featured_source.h"
#include "toolkit/base/countdown.h"

/// Picks the query that fails, among all that the exporters below are asked.
inline KVORCountdown untilQueryFails;

#define FAILING(name, parameters, arguments)                                    \
  KVORResult name parameters QUALIFIER override {                               \
    return untilQueryFails.Tick() ? KVOR_RESULT_FAILURE : Base::name arguments; \
  }
#define FAILING_1(name, A) FAILING(name, (A a), (a))
#define FAILING_2(name, A, B) FAILING(name, (A a, B b), (a, b))
#define FAILING_3(name, A, B, C) FAILING(name, (A a, B b, C c), (a, b, c))
#define FAILING_4(name, A, B, C, D) FAILING(name, (A a, B b, C c, D d), (a, b, c, d))

#define QUALIFIER
struct FailingTopology : model::BRepSource {
  using Base = model::BRepSource;
  using Base::Base;

  FAILING_1(GetGeometryExporter, KVORGeometryExporter*&)
  FAILING_1(GetAttributeExporter, KVORAttributeExporter*&)
  FAILING_1(GetNumberOfBodies, int&)
  FAILING_2(GetBodyAt, int, Id&)
  FAILING_1(GetNumberOfFreeSurfaces, int&)
  FAILING_2(GetFreeSurfaceAt, int, Id&)
  FAILING_1(GetNumberOfFreeCurves, int&)
  FAILING_2(GetFreeCurveAt, int, Id&)
  FAILING_1(GetNumberOfFreePoints, int&)
  FAILING_2(GetFreePointAt, int, Id&)
  FAILING_2(GetNumberOfLumpsFromBody, const Id&, int&)
  FAILING_3(GetLumpFromBodyAt, const Id&, int, Id&)
  FAILING_2(GetNumberOfShellsFromBody, const Id&, int&)
  FAILING_3(GetShellFromBodyAt, const Id&, int, Id&)
  FAILING_2(GetNumberOfWiresFromBody, const Id&, int&)
  FAILING_3(GetWireFromBodyAt, const Id&, int, Id&)
  FAILING_2(GetNumberOfAcornsFromBody, const Id&, int&)
  FAILING_3(GetAcornFromBodyAt, const Id&, int, Id&)
  FAILING_2(GetNumberOfVolumesFromLump, const Id&, int&)
  FAILING_3(GetVolumeFromLumpAt, const Id&, int, Id&)
  FAILING_2(GetNumberOfShellsFromVolume, const Id&, int&)
  FAILING_3(GetShellFromVolumeAt, const Id&, int, Id&)
  FAILING_2(GetNumberOfFacesFromShell, const Id&, int&)
  FAILING_3(GetFaceFromShellAt, const Id&, int, Id&)
  FAILING_2(GetNumberOfEdgesFromWire, const Id&, int&)
  FAILING_3(GetEdgeFromWireAt, const Id&, int, Id&)
  FAILING_2(GetNumberOfVerticesFromAcorn, const Id&, int&)
  FAILING_3(GetVertexFromAcornAt, const Id&, int, Id&)
  FAILING_2(GetNumberOfLoopsFromFace, const Id&, int&)
  FAILING_3(GetLoopFromFaceAt, const Id&, int, Id&)
  FAILING_2(GetNumberOfCoedgesFromLoop, const Id&, int&)
  FAILING_3(GetCoedgeFromLoopAt, const Id&, int, Id&)
  FAILING_2(GetNumberOfCoedgesFromEdge, const Id&, int&)
  FAILING_3(GetCoedgeFromEdgeAt, const Id&, int, Id&)
  FAILING_2(GetNumberOfEdgesFromVertex, const Id&, int&)
  FAILING_3(GetEdgeFromVertexAt, const Id&, int, Id&)
  FAILING_2(IsShellOpen, const Id&, bool&)
  FAILING_2(IsShellOuter, const Id&, bool&)
  FAILING_2(GetFaceShellOrientation, const Id&, bool&)
  FAILING_2(GetFaceSurfaceOrientation, const Id&, bool&)
  FAILING_2(GetFaceSurface, const Id&, Id&)
  FAILING_3(GetFaceSpan, const Id&, Range&, Range&)
  FAILING_2(GetEdgeGeometryPreferenceFromFace, const Id&, int&)
  FAILING_2(IsLoopDegenerate, const Id&, bool&)
  FAILING_2(GetFaceFromLoop, const Id&, Id&)
  FAILING_2(GetVertexFromDegenerateLoop, const Id&, Id&)
  FAILING_2(GetCoedgeEdgeOrientation, const Id&, bool&)
  FAILING_2(GetEdgeFromCoedge, const Id&, Id&)
  FAILING_2(GetLoopFromCoedge, const Id&, Id&)
  FAILING_2(GetCoedgePartner, const Id&, Id&)
  FAILING_2(GetCoedgePCurve, const Id&, Id&)
  FAILING_2(GetCoedgePCurveOrientation, const Id&, bool&)
  FAILING_2(GetCoedgeDomain, const Id&, Range&)
  FAILING_2(GetEdgeStartVertex, const Id&, Id&)
  FAILING_2(GetEdgeEndVertex, const Id&, Id&)
  FAILING_2(GetEdgeDomain, const Id&, Range&)
  FAILING_2(GetEdgeCurve, const Id&, Id&)
  FAILING_2(GetEdgeCurveOrientation, const Id&, bool&)
  FAILING_2(GetVertexPoint, const Id&, Id&)
  FAILING_3(IsVertexPrecise, const Id&, bool&, double&)
  FAILING_3(IsEdgePrecise, const Id&, bool&, double&)
};
#undef QUALIFIER

#define QUALIFIER const
struct FailingGeometry : model::GeometrySource {
  using Base = model::GeometrySource;

  FAILING_1(GetAttributeExporter, KVORAttributeExporter*&)
  FAILING_2(GetCartesianPointData, const Id&, KVORPoint3D&)
  FAILING_2(GetCurveType, const Id&, KVOR3DCurveType&)
  FAILING_2(GetCurveDomain, const Id&, Gk_Domain&)
  FAILING_2(GetLinearCurveData, const Id&, KVORLineData&)
  FAILING_2(GetCircularCurveData, const Id&, KVORCircleData&)
  FAILING_2(GetEllipticalCurveData, const Id&, KVOREllipseData&)
  FAILING_2(GetNurbsCurveData, const Id&, KVORNurbsCurveData&)
  FAILING_2(GetPCurveType, const Id&, KVOR2DCurveType&)
  FAILING_2(GetNurbsPCurveData, const Id&, KVORNurbsPCurveData&)
  FAILING_2(GetSurfaceType, const Id&, KVORSurfaceType&)
  FAILING_3(GetSurfaceParameterization, const Id&, Gk_BiLinMap&, bool&)
  FAILING_2(GetSurfaceSpan, const Id&, Gk_Span&)
  FAILING_4(GetSurfaceEvalAtParam, const Id&, const KVORPoint2D&, KVORPoint3D&, KVORPoint3D&)
  FAILING_2(GetPlanarSurfaceData, const Id&, KVORPlaneData&)
  FAILING_2(GetCylindricalSurfaceData, const Id&, KVORCylinderData&)
  FAILING_2(GetConicalSurfaceData, const Id&, KVORConeData&)
  FAILING_2(GetSphericalSurfaceData, const Id&, KVORSphereData&)
  FAILING_2(GetToroidalSurfaceData, const Id&, KVORTorusData&)
  FAILING_2(GetRevolvedSurfaceData, const Id&, KVORRevolvedData&)
  FAILING_2(GetExtrudedSurfaceData, const Id&, KVORExtrudedData&)
  FAILING_2(GetOffsetSurfaceData, const Id&, KVOROffsetData&)
  FAILING_2(GetNurbsSurfaceData, const Id&, KVORNurbsSurfaceData&)
};
#undef QUALIFIER

/// A model with names, layers, a selection set and a group, whose queries can be made to fail.
struct FailingSource : FeaturedSource {
  explicit FailingSource(model::Model model) : FeaturedSource(std::move(model)) {
    geometry = std::make_unique<FailingGeometry>();
    about(body(0)).name = "first";
    about(body(0)).layer = 7;
    selectionSets.push_back({{body(0)}});
    groups.push_back({{body(0)}});
  }

  KVORExportRepresentationHandle GetExportRep(KVORRepType type) override {
    if (type == kKVORRepTypeBRep) return new FailingTopology(*this);
    return FeaturedSource::GetExportRep(type);
  }
};
