#include "toolkit/geometry/spline_util.h"

#include <array>

#include "spline/analysis.h"
#include "spline/creases.h"

namespace {

using bspline::Polygons;
using bspline::Vec;

/// A sharper turn is a corner that was meant, however short its legs.
constexpr double kCornerAngle = 0.1;

Vec toVec(const KVORPoint2D& p) { return {p.u, p.v, 0}; }
Vec toVec(const KVORPoint3D& p) { return {p.x, p.y, p.z}; }
void assign(KVORPoint2D& p, const Vec& v) { p = {v.x, v.y}; }
void assign(KVORPoint3D& p, const Vec& v) { p = {v.x, v.y, v.z}; }

std::vector<Vec> readPoints(const auto& controlPoints) {
  std::vector<Vec> points;
  points.reserve(controlPoints.size());
  for (const auto& point : controlPoints) points.push_back(toVec(point.coords));
  return points;
}

void writePoints(const std::vector<Vec>& points, auto&& controlPoints) {
  for (std::size_t i = 0; i < points.size(); ++i) assign(controlPoints[i].coords, points[i]);
}

/// A copy of a curve's control points, to work on.
struct CurvePoints {
  explicit CurvePoints(const KVORBSplineDef3D& curve)
      : points(readPoints(curve.polygon())),
        degree(curve.degree()),
        knots(curve.partition().knotList()) {}
  Polygons polygon() { return {points, degree, knots}; }

  std::vector<Vec> points;
  int degree;
  std::vector<double> knots;
};

/// A copy of a surface's control points, to work on.
struct NetPoints {
  explicit NetPoints(const KVORBSplineNetDef3D& surface)
      : points(readPoints(surface.net().points())),
        vCount(surface.net().vSize()),
        degrees{surface.uPartition().degree(), surface.vPartition().degree()},
        knots{surface.uPartition().knotList(), surface.vPartition().knotList()} {}
  Polygons along(int direction) {
    return Polygons::ofNet(points, vCount, direction, degrees[direction], knots[direction]);
  }

  std::vector<Vec> points;
  int vCount;
  std::array<int, 2> degrees;
  std::array<std::vector<double>, 2> knots;
};

template <class Curve>
Curve withPointsSpread(Curve curve, double tolerance) {
  std::vector<Vec> points = readPoints(curve.polygon());
  if (bspline::spreadCoincidentPoints(points, tolerance)) writePoints(points, curve.polygon());
  return curve;
}

void spreadEachPolygon(const Polygons& polygons, double tolerance) {
  std::vector<Vec> polygon(polygons.count());
  for (int line = 0; line < polygons.lines; ++line) {
    for (int k = 0; k < polygons.count(); ++k) polygon[k] = polygons.at(k, line);
    bspline::spreadCoincidentPoints(polygon, tolerance);
    for (int k = 0; k < polygons.count(); ++k) polygons.at(k, line) = polygon[k];
  }
}

void joinEnds(const Polygons& polygons) {
  for (int line = 0; line < polygons.lines; ++line) {
    Vec& first = polygons.at(0, line);
    Vec& last = polygons.at(polygons.count() - 1, line);
    first = last = 0.5 * (first + last);
  }
}

/// Whether some weight differs from the one that is `du` and `dv` before it.
bool weightsStep(const KVORPolygonNetWeight3D& net, int du, int dv) {
  for (int i = du; i < net.uSize(); ++i) {
    for (int j = dv; j < net.vSize(); ++j) {
      if (!Gk_Func::equal(net.at(i, j).weight, net.at(i - du, j - dv).weight, Gk_Def::FuzzReal))
        return true;
    }
  }
  return false;
}

void collapse(int count, const auto& pointAt) {
  const KVORPoint3D first = pointAt(0);
  KVORPoint3D drift;
  for (int k = 1; k < count; ++k) drift = drift + (pointAt(k) - first);
  for (int k = 0; k < count; ++k) pointAt(k) = first + drift / count;
}

}  // namespace

bool KVORBSplineDiscUtil3D::isG1AtAllKnotDegreeMultiplicities() const {
  return !curve_.isDefined() || sharpestCrease(CurvePoints(curve_).polygon()) <= tolerance_;
}

bool KVORBSplineDiscUtil3D::isG1AtSeam() const {
  return !curve_.isDefined() || seamAngle(CurvePoints(curve_).polygon()) <= tolerance_;
}

void KVORBSplineDiscUtil3D::makeG1() {
  if (!curve_.isDefined()) return;
  CurvePoints copy(curve_);
  if (smoothCreases(copy.polygon(), tolerance_, kCornerAngle))
    writePoints(copy.points, curve_.polygon());
}

bool Gk_BSplNetDiscUtil::isG1AtSeam(int direction) const {
  return !surface_.isDefined() || seamAngle(NetPoints(surface_).along(direction)) <= tolerance_;
}

void Gk_BSplNetDiscUtil::makeG1() {
  if (!surface_.isDefined()) return;
  NetPoints copy(surface_);
  for (const int direction : {0, 1}) smoothCreases(copy.along(direction), tolerance_, kCornerAngle);
  writePoints(copy.points, surface_.net().points());
}

KVORBSplineDef2D Gk_SplineUtil::correctCrvCoincidentVertices(KVORBSplineDef2D curve,
                                                             double tolerance) {
  return withPointsSpread(std::move(curve), tolerance);
}

KVORBSplineDef3D Gk_SplineUtil::correctCrvCoincidentVertices(KVORBSplineDef3D curve,
                                                             double tolerance) {
  return withPointsSpread(std::move(curve), tolerance);
}

KVORBSplineNetDef3D Gk_SplineUtil::correctSrfCoincidentVertices(KVORBSplineNetDef3D surface,
                                                                double tolerance) {
  if (!surface.isDefined()) return surface;
  NetPoints copy(surface);
  for (const int direction : {0, 1}) spreadEachPolygon(copy.along(direction), tolerance);
  writePoints(copy.points, surface.net().points());
  return surface;
}

KVORBSplineNetDef3D Gk_SplineUtil::correctSrfClosure(KVORBSplineNetDef3D surface,
                                                     double tolerance) {
  if (!surface.isDefined()) return surface;
  NetPoints copy(surface);
  for (const int direction : {0, 1}) {
    const bool clamped =
        (direction == 0 ? surface.uPartition() : surface.vPartition()).isClampedEnds();
    if (clamped && nearlyClosed(copy.along(direction), 0, tolerance))
      joinEnds(copy.along(direction));
  }
  writePoints(copy.points, surface.net().points());
  return surface;
}

bool Gk_PolygonUtil::checkRationality(const KVORPolygonNetWeight3D& net) {
  return weightsStep(net, 1, 0);
}

bool Gk_PolygonUtil::checkCrossRationality(const KVORPolygonNetWeight3D& net) {
  return weightsStep(net, 0, 1);
}

void KVORPolynetUtil::collapseUPlgn(KVORPolygonNetWeight3D& net, int uIndex) {
  collapse(net.vSize(), [&](int j) -> KVORPoint3D& { return net.at(uIndex, j).coords; });
}

void KVORPolynetUtil::collapseVPlgn(KVORPolygonNetWeight3D& net, int vIndex) {
  collapse(net.uSize(), [&](int i) -> KVORPoint3D& { return net.at(i, vIndex).coords; });
}
