/*
 * Supplies the base answers of the exporter interface, so that an exporter overrides just the
 * queries its geometry can meet. The query bodies leave their parameters unnamed and return at
 * once, so an identifier is not even looked at and an output cannot be half written. A reader
 * therefore has to test the result before it uses an output. The one method that does work here
 * releases the arrays of a NURBS surface, and belongs after a successful query for them.
 */
#include "toolkit/brep/geometry_exporter.h"

#include <type_traits>

// Virtual, so deleting an exporter through a pointer to this base runs the derived destructor
// first.
KVORGeometryExporter::~KVORGeometryExporter() = default;

// The pointer stays as the caller had it, so one that was not set beforehand must not be read
// after the failure. `KVORGkGeometryExporter` does not override this query and so gives this
// answer.
KVORResult KVORGeometryExporter::GetAttributeExporter(KVORAttributeExporter*&) const {
  return KVOR_RESULT_FAILURE;
}

KVORResult KVORGeometryExporter::GetCartesianPointData(const Id&, KVORPoint3D&) const {
  return KVOR_RESULT_FAILURE;
}

KVORResult KVORGeometryExporter::GetCurveType(const Id&, KVOR3DCurveType&) const {
  return KVOR_RESULT_FAILURE;
}

KVORResult KVORGeometryExporter::GetCurveParameterization(const Id&, Gk_LinMap&) const {
  return KVOR_RESULT_FAILURE;
}

// An exporter that keeps this answer presents its curves as unbounded.
KVORResult KVORGeometryExporter::GetCurveDomain(const Id&, Gk_Domain&) const {
  return KVOR_RESULT_FAILURE;
}

KVORResult KVORGeometryExporter::GetLinearCurveData(const Id&, KVORLineData&) const {
  return KVOR_RESULT_FAILURE;
}

KVORResult KVORGeometryExporter::GetCircularCurveData(const Id&, KVORCircleData&) const {
  return KVOR_RESULT_FAILURE;
}

KVORResult KVORGeometryExporter::GetEllipticalCurveData(const Id&, KVOREllipseData&) const {
  return KVOR_RESULT_FAILURE;
}

KVORResult KVORGeometryExporter::GetNurbsCurveData(const Id&, KVORNurbsCurveData&) const {
  return KVOR_RESULT_FAILURE;
}

KVORResult KVORGeometryExporter::GetPCurveType(const Id&, KVOR2DCurveType&) const {
  return KVOR_RESULT_FAILURE;
}

KVORResult KVORGeometryExporter::GetPCurveParameterization(const Id&, Gk_LinMap&) const {
  return KVOR_RESULT_FAILURE;
}

KVORResult KVORGeometryExporter::GetNurbsPCurveData(const Id&, KVORNurbsPCurveData&) const {
  return KVOR_RESULT_FAILURE;
}

KVORResult KVORGeometryExporter::GetSurfaceType(const Id&, KVORSurfaceType&) const {
  return KVOR_RESULT_FAILURE;
}

KVORResult KVORGeometryExporter::GetSurfaceParameterization(const Id&, Gk_BiLinMap&, bool&) const {
  return KVOR_RESULT_FAILURE;
}

KVORResult KVORGeometryExporter::GetSurfaceSpan(const Id&, Gk_Span&) const {
  return KVOR_RESULT_FAILURE;
}

KVORResult KVORGeometryExporter::GetSurfaceExtendedSpan(const Id&, Gk_Span&) const {
  return KVOR_RESULT_FAILURE;
}

KVORResult KVORGeometryExporter::GetSurfaceEvalAtParam(const Id&, const KVORPoint2D&, KVORPoint3D&,
                                                       KVORPoint3D&) const {
  return KVOR_RESULT_FAILURE;
}

KVORResult KVORGeometryExporter::GetPlanarSurfaceData(const Id&, KVORPlaneData&) const {
  return KVOR_RESULT_FAILURE;
}

KVORResult KVORGeometryExporter::GetCylindricalSurfaceData(const Id&, KVORCylinderData&) const {
  return KVOR_RESULT_FAILURE;
}

KVORResult KVORGeometryExporter::GetConicalSurfaceData(const Id&, KVORConeData&) const {
  return KVOR_RESULT_FAILURE;
}

KVORResult KVORGeometryExporter::GetSphericalSurfaceData(const Id&, KVORSphereData&) const {
  return KVOR_RESULT_FAILURE;
}

KVORResult KVORGeometryExporter::GetToroidalSurfaceData(const Id&, KVORTorusData&) const {
  return KVOR_RESULT_FAILURE;
}

KVORResult KVORGeometryExporter::GetRevolvedSurfaceData(const Id&, KVORRevolvedData&) const {
  return KVOR_RESULT_FAILURE;
}

KVORResult KVORGeometryExporter::GetExtrudedSurfaceData(const Id&, KVORExtrudedData&) const {
  return KVOR_RESULT_FAILURE;
}

KVORResult KVORGeometryExporter::GetOffsetSurfaceData(const Id&, KVOROffsetData&) const {
  return KVOR_RESULT_FAILURE;
}

KVORResult KVORGeometryExporter::GetNurbsSurfaceData(const Id&, KVORNurbsSurfaceData&) const {
  return KVOR_RESULT_FAILURE;
}

void KVORGeometryExporter::DeleteNurbsSurfaceData(KVORNurbsSurfaceData& data) const {
  // Swapping with an empty temporary hands it the storage, which goes when the statement ends;
  // `clear()` on a `std::vector` that held 1000 points would keep room for 1000 allocated.
  // `decltype(values)` is a reference type, so the decay is needed to name something that can be
  // constructed empty.
  const auto release = [](auto& values) { std::decay_t<decltype(values)>().swap(values); };
  release(data.points);
  release(data.weights);
  release(data.uKnots);
  release(data.uMultiplicities);
  release(data.vKnots);
  release(data.vMultiplicities);
}
