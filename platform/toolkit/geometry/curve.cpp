#include "toolkit/geometry/curve.h"

#include "toolkit/geometry/geometry_identifier.h"

namespace {

constexpr KVORGeometryIdentity<KVORCurve3D> kCurve{"KVORGeometryTypeCurve", "KVORCurve3D"};
constexpr KVORGeometryIdentity<KVORCurve2D> kPCurve{"KVORGeometryTypePCurve", "KVORCurve2D"};

template <class Base, class Point>
Point evalThrough(const Gk_LinMap& map, const Base& base, double t,
                  std::vector<Point>* derivatives) {
  const Point point = base.eval(map.apply(t), derivatives);
  if (derivatives) {
    double factor = 1;
    for (Point& derivative : *derivatives) {
      derivative = derivative * factor;
      factor *= map.scale();
    }
  }
  return point;
}

}  // namespace

KVORCurve3DHandle KVORCurve3D::Create(const KVORBaseCurve3DHandle& base, const Gk_LinMap& map) {
  return base.IsValid() ? new KVORCurve3D(base, map) : nullptr;
}

KVORPoint3D KVORCurve3D::eval(double t, KVORCurveDerivatives3D* derivatives) const {
  return evalThrough(map_, *base_, t, derivatives);
}

double KVORCurve3D::invert(const KVORPoint3D& point) const {
  return map_.inverse().apply(base_->invert(point));
}

void KVORCurve3D::traverse(KVORCurveCallback3D& callback) const {
  callback.getMap() = map_.inverse().compose(callback.getMap());
  base_->traverse(&callback);
}

KVORIdentifier KVORCurve3D::GetIdentifier(const void* exporter) const {
  return kCurve.identify(*this, exporter);
}

const KVORCurve3D* KVORCurve3D::FromIdentifier(const KVORIdentifier& identifier) {
  return kCurve.resolve(identifier);
}

KVORCurve2DHandle KVORCurve2D::Create(const KVORBaseCurve2DHandle& base, const Gk_LinMap& map) {
  return base.IsValid() ? new KVORCurve2D(base, map) : nullptr;
}

KVORPoint2D KVORCurve2D::eval(double t, KVORCurveDerivatives2D* derivatives) const {
  return evalThrough(map_, *base_, t, derivatives);
}

void KVORCurve2D::traverse(KVORCurveCallback2D& callback) const {
  callback.getMap() = map_.inverse().compose(callback.getMap());
  base_->traverse(&callback);
}

KVORIdentifier KVORCurve2D::GetIdentifier(const void* exporter) const {
  return kPCurve.identify(*this, exporter);
}

const KVORCurve2D* KVORCurve2D::FromIdentifier(const KVORIdentifier& identifier) {
  return kPCurve.resolve(identifier);
}
