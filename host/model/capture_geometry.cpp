/*
 * Turns the exporter's curves and surfaces into the model's records and works out how parameters
 * change on the way. Each add method composes two maps, first from the source's parameters to
 * those of its data, then from the data's to the record's, and returns the result with the new
 * index. Surfaces built on a profile or a base add that first, through the same methods, so its
 * index is the lower one. Nothing is looked up: adding one curve twice makes two records.
 */
#include "model/capture_geometry.h"

#include <numbers>

#include "model/capture.h"
#include "model/patch.h"

namespace model {
namespace {

using Exporter = KVORGeometryExporter;

Frame frameOf(const Vec3& origin, const Vec3& reference, const Vec3& normal) {
  // Takes the part along the normal out of the reference: normal (0, 0, 2) and reference (3, 0, 4)
  // leave (3, 0, 0), hence (1, 0, 0). The two must not be parallel, or nothing is left to
  // normalize.
  const Vec3 n = normal.Normalized();
  return {origin, (reference - dot(reference, n) * n).Normalized(), n};
}

template <class Record>
int append(std::vector<Record>& records, Record record) {
  records.push_back(std::move(record));
  return static_cast<int>(records.size()) - 1;
}

struct Parameterization {
  Gk_BiLinMap toData;
  bool sense = true;
};

Parameterization parameterizationOf(const Exporter& source, const KVORIdentifier& surface) {
  Parameterization p;
  source.GetSurfaceParameterization(surface, p.toData, p.sense);
  return p;
}

}  // namespace

void expect(KVORResult answer, const char* what) {
  if (answer.IsFailure()) throw CaptureError(std::string("the exporter does not give ") + what);
}

Vec3 GeometryCapture::point(const KVORIdentifier& id) const {
  return ask(&Exporter::GetCartesianPointData, id);
}

GeometryCapture::AddedCurve GeometryCapture::addCurve(const KVORIdentifier& id) {
  auto [record, fromData] = convertCurve(id);
  Gk_LinMap toData;
  source_.GetCurveParameterization(id, toData);
  return {append(model_.curves, std::move(record)), toData.compose(fromData)};
}

GeometryCapture::Converted<Curve, Gk_LinMap> GeometryCapture::convertCurve(
    const KVORIdentifier& id) const {
  switch (ask(&Exporter::GetCurveType, id)) {
    case KVOR3DCurveType::Line: {
      const auto d = ask(&Exporter::GetLinearCurveData, id);
      // The record's direction has unit length, so the parameter takes up the old length: with
      // direction (0, 3, 4), parameter 2 becomes 10.
      return {Line{d.point, d.direction.Normalized()}, {d.direction.Length(), 0}};
    }
    case KVOR3DCurveType::Circle: {
      const auto d = ask(&Exporter::GetCircularCurveData, id);
      return {Circle{frameOf(d.centre, d.reference, d.normal), d.radius}};
    }
    case KVOR3DCurveType::Ellipse: {
      const auto d = ask(&Exporter::GetEllipticalCurveData, id);
      return {Ellipse{frameOf(d.centre, d.reference, d.normal), d.majorRadius, d.minorRadius}};
    }
    default:
      return {ask(&Exporter::GetNurbsCurveData, id)};
  }
}

GeometryCapture::AddedSurface GeometryCapture::addSurface(const KVORIdentifier& id) {
  const KVORSurfaceType type = ask(&Exporter::GetSurfaceType, id);
  auto [record, fromData] = convertSurface(id, type);
  auto [toData, sense] = parameterizationOf(source_, id);

  // For these two types sense is relative to the surface's own parameters, so a toData that is not
  // forward turns it around before it speaks of the data's normal. The step from data to record
  // can turn it once more: a torus with sense true, a toData that is not forward and a forward
  // fromData ends with sameNormal false.
  const bool senseIsOfOwnParameters =
      type == KVORSurfaceType::Torus || type == KVORSurfaceType::Revolved;
  const bool hasDataNormal = senseIsOfOwnParameters ? sense == toData.isForward() : sense;
  return {append(model_.surfaces, std::move(record)), toData.compose(fromData),
          hasDataNormal == fromData.isForward()};
}

GeometryCapture::ConvertedSurface GeometryCapture::convertSurface(const KVORIdentifier& id,
                                                                  KVORSurfaceType type) {
  const auto turned = [&](const Surface& record, double latitude = 0) -> ConvertedSurface {
    return {record, Patch{&model_, &record, {}, {latitude, latitude}}.dataMap().inverse()};
  };
  switch (type) {
    case KVORSurfaceType::Plane: {
      const auto d = ask(&Exporter::GetPlanarSurfaceData, id);
      const Gk_LinMap scale(d.reference.Length(), 0);
      return {Plane{frameOf(d.origin, d.reference, d.normal)}, Gk_BiLinMap::straight(scale, scale)};
    }
    case KVORSurfaceType::Cylinder: {
      const auto d = ask(&Exporter::GetCylindricalSurfaceData, id);
      return turned(Cylinder{frameOf(d.centre, d.reference, d.axis), d.radius});
    }
    case KVORSurfaceType::Cone: {
      const auto d = ask(&Exporter::GetConicalSurfaceData, id);
      return turned(Cone{frameOf(d.centre, d.reference, d.axis), d.radius, d.halfAngle});
    }
    case KVORSurfaceType::Sphere: {
      const auto d = ask(&Exporter::GetSphericalSurfaceData, id);
      return turned(Sphere{frameOf(d.centre, d.reference, d.axis), d.radius});
    }
    case KVORSurfaceType::Torus: {
      const auto d = ask(&Exporter::GetToroidalSurfaceData, id);
      // The record's major radius is never negative. With -3 and a minor radius of 5, latitude 0
      // lies 2 from the axis; with 3 that place is at latitude pi, where 3 - 5 = -2 is on the
      // other side.
      return turned(
          Torus{frameOf(d.centre, d.reference, d.axis), std::abs(d.majorRadius), d.minorRadius},
          d.type == KVORToroidalType::Lemon ? std::numbers::pi : 0);
    }
    case KVORSurfaceType::Revolved:
      return convertRevolved(id);
    case KVORSurfaceType::Extruded:
      return convertExtruded(id);
    case KVORSurfaceType::Offset:
      return convertOffset(id);
    default:
      return {ask(&Exporter::GetNurbsSurfaceData, id)};
  }
}

GeometryCapture::ConvertedSurface GeometryCapture::convertRevolved(const KVORIdentifier& id) {
  const auto d = ask(&Exporter::GetRevolvedSurfaceData, id);
  const auto [curve, toModel] = addCurve(d.profile);
  return {Revolved{d.point, d.axis.Normalized(), curve, profileRange(id, d.profile, toModel)},
          Gk_BiLinMap::straight(toModel, {})};
}

GeometryCapture::ConvertedSurface GeometryCapture::convertExtruded(const KVORIdentifier& id) {
  const auto d = ask(&Exporter::GetExtrudedSurfaceData, id);
  const auto [curve, toModel] = addCurve(d.profile);
  // The second parameter becomes a distance along the unit direction: at a length of 4, 0.5
  // becomes 2.
  return {Extruded{d.direction.Normalized(), curve, profileRange(id, d.profile, toModel)},
          Gk_BiLinMap::straight(toModel, {d.direction.Length(), 0})};
}

GeometryCapture::ConvertedSurface GeometryCapture::convertOffset(const KVORIdentifier& id) {
  const auto d = ask(&Exporter::GetOffsetSurfaceData, id);
  const AddedSurface base = addSurface(d.base);
  // Parameters of the base's data are led back to the base's own, which is where base.toModel
  // starts.
  Gk_BiLinMap fromData = parameterizationOf(source_, d.base).toData.inverse();
  // A base whose normal was turned needs the opposite distance: 2 becomes -2.
  return {Offset{base.sameNormal ? d.distance : -d.distance, base.index},
          fromData.compose(base.toModel)};
}

Range GeometryCapture::profileRange(const KVORIdentifier& surface, const KVORIdentifier& profile,
                                    const Gk_LinMap& toModel) const {
  // An extrusion may have no span, as it need not end in its direction.
  Gk_Span span;
  // A span, where there is one, limits the profile to the part that the surface uses; it is in the
  // surface's own parameters and has to reach the data's before toModel fits.
  Gk_Domain along = source_.GetSurfaceSpan(surface, span).IsSuccess()
                        ? span.apply(parameterizationOf(source_, surface).toData).uDomain()
                        : ask(&Exporter::GetCurveDomain, profile);
  along.apply(toModel);
  return {along.low(), along.high()};
}

}  // namespace model
