/*
 * Answers the point, curve and pcurve queries from the toolkit's own geometry. For the data of a
 * 3D curve, the identifier is resolved, a describer traverses the curve, and the callback for its
 * kind leaves data and a map, from which the type asked for is picked. Nothing is kept between
 * queries, so they can come in any order. Lines and splines absorb the curve's map into their
 * data; conics do so only where they still start at an axis.
 */
#include <variant>

#include "toolkit/brep/gk_geometry_exporter.h"
#include "toolkit/geometry/curve.h"

namespace {

/// A curve as the exporter gives it: the curve at t is `data` at map(t).
struct CurveDescription {
  // `std::monostate` stays when the definition is undefined, and makes a read fail. Circles have
  // no alternative of their own: they are held as ellipses with equal radii.
  std::variant<std::monostate, KVORLineData, KVOREllipseData, KVORBSplineDef3D> data;
  Gk_LinMap map;
};

KVOREllipseData dataOf(const KVOREllipseDef3D& ellipse) {
  // The second axis's direction is dropped, since readers rebuild it as N x X; this holds only for
  // axes at right angles.
  return {ellipse.majorAxis.Length(), ellipse.minorAxis.Length(), ellipse.centre,
          ellipse.majorAxis.Normalized(), ellipse.normal()};
}

/// The ellipse with its first axis where `curve` is at 0. A definition may start elsewhere, so as
/// to have its longer axis first.
template <class Curve>
KVOREllipseDef3D startingAtZero(const Curve& curve, const KVOREllipseDef3D& ellipse) {
  // For c + A cos t + B sin t, the point at 0 less c is A and the first derivative is B. If radii
  // 3 and 2 start a quarter turn on, the axes come out as B and -A, with radii 2 and 3.
  KVORCurveDerivatives3D start(2);
  curve.eval(0, &start);
  return {ellipse.centre, start[0] - ellipse.centre, start[1]};
}

class CurveDescriber : public KVORCurveCallback3D {
 public:
  explicit CurveDescriber(const KVORCurve3D& curve) : curve_(curve) { curve.traverse(*this); }
  CurveDescription take() { return std::move(description_); }

  void doCallback(const KVORLineDef3D& line) override {
    if (!line.isDefined()) return;
    const Gk_LinMap map = getMap().inverse();
    // A line P + s D with s = 2t + 3 becomes P + 3D with direction 2D, so t = 1 gives P + 5D
    // either way and the description's map stays the identity.
    description_.data = KVORLineData{line.eval(map.shift()), line.direction * map.scale()};
  }

  void doCallback(const KVOREllipseDef3D& ellipse) override {
    if (!ellipse.isDefined()) return;
    if (const KVOREllipseDef3D own = inOwnParameter(ellipse); own.isDefined()) {
      description_.data = dataOf(own);
    } else {
      // These axes come from the base curve, without the curve's map, so the map has to be handed
      // over beside them.
      description_ = {dataOf(startingAtZero(curve_.base(), ellipse)), getMap().inverse()};
    }
  }

  void doCallback(const KVORBSCurveDef3D& spline) override { takeSpline(spline.getData()); }
  void doDefaultCallback(const KVORBaseCurve3D& base) override { takeSpline(base.bspline()); }

 private:
  /// The same ellipse with its first axis at the curve's t = 0; empty when t is no such angle.
  KVOREllipseDef3D inOwnParameter(const KVOREllipseDef3D& ellipse) const {
    // The derivative grows with the speed of the angle: run at 2t, a circle of radius 3 would read
    // as an ellipse of 3 by 6. A scale of -1 passes, as it just reverses the second axis and with
    // it the normal.
    if (!Gk_Func::equal(std::abs(getMap().scale()), 1, Gk_Def::FuzzReal)) return {};
    const KVOREllipseDef3D own = startingAtZero(curve_, ellipse);
    const double skew = dot(own.majorAxis.Normalized(), own.minorAxis.Normalized());
    // Radii 3 and 2 started 45 degrees on give axes whose cosine is -2.5 / 6.5, about -0.38, so
    // they are refused; a circle passes at any start.
    return Gk_Func::equal(skew, 0, Gk_Def::FuzzKnot) ? own : KVOREllipseDef3D();
  }

  void takeSpline(KVORBSplineDef3D spline) {
    if (!spline.isDefined()) return;
    spline.apply(getMap().inverse());
    description_.data = std::move(spline);
  }

  const KVORCurve3D& curve_;
  CurveDescription description_;
};

template <class Data>
KVORResult readCurve(const KVORIdentifier& identifier, Data& data) {
  const KVORCurve3D* curve = KVORCurve3D::FromIdentifier(identifier);
  if (!curve) return KVOR_RESULT_INVALID_IDENTIFIER;
  CurveDescription description = CurveDescriber(*curve).take();
  // `std::get_if` compiles only for a type the variant holds, so `KVORCircleData` cannot be asked
  // for here.
  Data* found = std::get_if<Data>(&description.data);
  if (found) data = std::move(*found);
  return kvorResultOf(found);
}

KVOR3DCurveType exporterTypeOf(KVORCurveType type) {
  switch (type) {
    case KVORCurveType::Line:
      return KVOR3DCurveType::Line;
    case KVORCurveType::Circle:
      return KVOR3DCurveType::Circle;
    case KVORCurveType::Ellipse:
      return KVOR3DCurveType::Ellipse;
    default:
      return KVOR3DCurveType::Nurbs;
  }
}

struct PCurveReader : KVORCurveCallback2D {
  void doCallback(const KVORBSCurveDef2D& definition) override { spline = definition.getData(); }

  KVORBSplineDef2D spline;
};

}  // namespace

KVORResult KVORGkGeometryExporter::GetCartesianPointData(const Id& point,
                                                         KVORPoint3D& position) const {
  // The cast below is unchecked, so the type name is what tells that the entity is a
  // `KVORPoint3D`.
  if (!point.IsValid() || point.GetType() != KVORGeometryTypePoint) {
    return KVOR_RESULT_INVALID_IDENTIFIER;
  }
  position = *static_cast<const KVORPoint3D*>(point.GetNativeEntity());
  return KVOR_RESULT_SUCCESS;
}

KVORResult KVORGkGeometryExporter::GetCurveType(const Id& id, KVOR3DCurveType& type) const {
  const KVORCurve3D* curve = KVORCurve3D::FromIdentifier(id);
  if (!curve) return KVOR_RESULT_INVALID_IDENTIFIER;
  type = exporterTypeOf(curve->base().GetKVORCurveType());
  return KVOR_RESULT_SUCCESS;
}

KVORResult KVORGkGeometryExporter::GetCurveParameterization(const Id& id, Gk_LinMap& map) const {
  const KVORCurve3D* curve = KVORCurve3D::FromIdentifier(id);
  if (!curve) return KVOR_RESULT_INVALID_IDENTIFIER;
  // Lines and B-splines always take the map into their data.
  const KVORCurveType type = curve->base().GetKVORCurveType();
  const bool conic = type == KVORCurveType::Circle || type == KVORCurveType::Ellipse;
  // Differs from the identity only for a conic whose own parameter is no angle from an axis, such
  // as a circle run once round over t from 0 to 1, which needs a scale of 2 pi.
  map = conic ? CurveDescriber(*curve).take().map : Gk_LinMap();
  return KVOR_RESULT_SUCCESS;
}

KVORResult KVORGkGeometryExporter::GetCurveDomain(const Id& id, Gk_Domain& domain) const {
  const KVORCurve3D* curve = KVORCurve3D::FromIdentifier(id);
  if (!curve) return KVOR_RESULT_INVALID_IDENTIFIER;
  const Gk_Domain found = curve->getDomain();
  if (found.isFinite()) domain = found;
  return kvorResultOf(found.isFinite());
}

KVORResult KVORGkGeometryExporter::GetLinearCurveData(const Id& curve, KVORLineData& data) const {
  return readCurve(curve, data);
}

KVORResult KVORGkGeometryExporter::GetCircularCurveData(const Id& curve,
                                                        KVORCircleData& data) const {
  KVOREllipseData ellipse;
  if (const KVORResult result = readCurve(curve, ellipse); result.IsFailure()) return result;
  // An ellipse proper fails here rather than pass as a circle of its first radius.
  if (!Gk_Func::equal(ellipse.majorRadius, ellipse.minorRadius, Gk_Def::FuzzPos)) {
    return KVOR_RESULT_FAILURE;
  }
  data = {ellipse.majorRadius, ellipse.centre, ellipse.reference, ellipse.normal};
  return KVOR_RESULT_SUCCESS;
}

KVORResult KVORGkGeometryExporter::GetEllipticalCurveData(const Id& curve,
                                                          KVOREllipseData& data) const {
  return readCurve(curve, data);
}

KVORResult KVORGkGeometryExporter::GetNurbsCurveData(const Id& id, KVORNurbsCurveData& data) const {
  const KVORCurve3D* curve = KVORCurve3D::FromIdentifier(id);
  if (!curve) return KVOR_RESULT_INVALID_IDENTIFIER;
  KVORBSplineDef3D spline;
  if (readCurve(id, spline).IsFailure()) {
    // Lines and conics land here too: the base curve is converted, then put in the curve's own
    // parameter.
    spline = curve->base().bspline();
    spline.apply(curve->getMap());
  }
  if (spline.isDefined()) data = spline.toData();
  return kvorResultOf(spline.isDefined());
}

KVORResult KVORGkGeometryExporter::GetPCurveType(const Id& pcurve, KVOR2DCurveType& type) const {
  if (!KVORCurve2D::FromIdentifier(pcurve)) return KVOR_RESULT_INVALID_IDENTIFIER;
  type = KVOR2DCurveType::Nurbs;
  return KVOR_RESULT_SUCCESS;
}

KVORResult KVORGkGeometryExporter::GetPCurveParameterization(const Id& pcurve,
                                                             Gk_LinMap& map) const {
  if (!KVORCurve2D::FromIdentifier(pcurve)) return KVOR_RESULT_INVALID_IDENTIFIER;
  // The identity holds because `GetNurbsPCurveData` applies the map to the spline itself; change
  // the two together.
  map = {};
  return KVOR_RESULT_SUCCESS;
}

KVORResult KVORGkGeometryExporter::GetNurbsPCurveData(const Id& id,
                                                      KVORNurbsPCurveData& data) const {
  const KVORCurve2D* pcurve = KVORCurve2D::FromIdentifier(id);
  if (!pcurve) return KVOR_RESULT_INVALID_IDENTIFIER;
  PCurveReader reader;
  pcurve->traverse(reader);
  if (!reader.spline.isDefined()) return KVOR_RESULT_FAILURE;
  reader.spline.apply(reader.getMap().inverse());
  data = reader.spline.toData();
  return KVOR_RESULT_SUCCESS;
}
