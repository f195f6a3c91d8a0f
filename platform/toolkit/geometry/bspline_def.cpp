#include "toolkit/geometry/bspline_def.h"

#include <algorithm>

namespace {

template <class WeightPoints>
bool weightsVary(const WeightPoints& points) {
  return std::ranges::any_of(points, [&](const auto& point) {
    return !Gk_Func::equal(point.weight, points.front().weight, Gk_Def::FuzzReal);
  });
}

template <class Data>
bool weightsFit(const Data& data) {
  return data.weights.empty() || data.weights.size() == data.points.size();
}

template <class Data, class WeightPoints>
void readPoints(const Data& data, WeightPoints&& points) {
  // Mostly there are no weights, and the loop then asks nothing of them.
  if (data.weights.empty()) {
    for (std::size_t i = 0; i < points.size(); ++i) points[i] = {data.points[i], 1.0};
    return;
  }
  for (std::size_t i = 0; i < points.size(); ++i) points[i] = {data.points[i], data.weights[i]};
}

template <class WeightPoints, class Data>
void writePoints(const WeightPoints& points, Data& data) {
  const bool rational = weightsVary(points);
  data.points.reserve(points.size());
  for (const auto& [coords, weight] : points) {
    data.points.push_back(coords);
    if (rational) data.weights.push_back(weight);
  }
}

void writeKnots(const Gk_Partition& partition, std::vector<double>& knots,
                std::vector<int>& multiplicities) {
  for (const auto& [value, multiplicity] : partition.breaks()) {
    knots.push_back(value);
    multiplicities.push_back(multiplicity);
  }
}

KVORClosureType closureOf(bool periodic) {
  return periodic ? KVORClosureType::Periodic : KVORClosureType::Open;
}

}  // namespace

template <class Point>
KVORBSplineDef<Point>::KVORBSplineDef(const KVORNurbsData<Point>& data) {
  Gk_Partition partition(data.degree, data.knots, data.multiplicities);
  if (!partition.fits(static_cast<int>(data.points.size())) || !weightsFit(data)) return;
  *this = {std::move(partition), Polygon(data.points.size()), wrapsAround(data.closure)};
  readPoints(data, polygon_);
}

template <class Point>
bool KVORBSplineDef<Point>::isRational() const {
  return weightsVary(polygon_);
}

template <class Point>
void KVORBSplineDef<Point>::apply(const Gk_LinMap& map) {
  partition_.apply(map);
  if (map.scale() < 0) std::ranges::reverse(polygon_);
}

template <class Point>
KVORNurbsData<Point> KVORBSplineDef<Point>::toData() const {
  KVORNurbsData<Point> data;
  data.degree = degree();
  data.closure = closureOf(periodic_);
  writePoints(polygon_, data);
  writeKnots(partition_, data.knots, data.multiplicities);
  return data;
}

template class KVORBSplineDef<KVORPoint2D>;
template class KVORBSplineDef<KVORPoint3D>;

KVORBSplineNetDef3D::KVORBSplineNetDef3D(Gk_Partition u, Gk_Partition v, KVORPolygonNetWeight3D net,
                                         bool uPeriodic, bool vPeriodic)
    : u_(std::move(u)),
      v_(std::move(v)),
      net_(std::move(net)),
      uPeriodic_(uPeriodic),
      vPeriodic_(vPeriodic) {}

KVORBSplineNetDef3D::KVORBSplineNetDef3D(const KVORNurbsSurfaceData& data) {
  Gk_Partition u(data.uDegree, data.uKnots, data.uMultiplicities);
  Gk_Partition v(data.vDegree, data.vKnots, data.vMultiplicities);
  if (!u.fits(data.uCount) || !v.fits(data.vCount) || !weightsFit(data) ||
      std::ssize(data.points) != 1LL * data.uCount * data.vCount) {
    return;
  }
  *this = {std::move(u), std::move(v), KVORPolygonNetWeight3D(data.uCount, data.vCount),
           wrapsAround(data.uClosure), wrapsAround(data.vClosure)};
  readPoints(data, net_.points());
}

bool KVORBSplineNetDef3D::isRational() const { return weightsVary(net_.points()); }

void KVORBSplineNetDef3D::apply(const Gk_BiLinMap& map) {
  const int uSize = net_.uSize(), vSize = net_.vSize();
  const bool reversesU = map.getUMap().scale() < 0, reversesV = map.getVMap().scale() < 0;
  auto mapped =
      map.isCross() ? KVORPolygonNetWeight3D(vSize, uSize) : KVORPolygonNetWeight3D(uSize, vSize);
  for (int i = 0; i < uSize; ++i) {
    for (int j = 0; j < vSize; ++j) {
      (map.isCross() ? mapped.at(j, i) : mapped.at(i, j)) =
          net_.at(reversesU ? uSize - 1 - i : i, reversesV ? vSize - 1 - j : j);
    }
  }
  net_ = std::move(mapped);
  u_.apply(map.getUMap());
  v_.apply(map.getVMap());
  if (map.isCross()) {
    std::swap(u_, v_);
    std::swap(uPeriodic_, vPeriodic_);
  }
}

KVORNurbsSurfaceData KVORBSplineNetDef3D::toData() const {
  KVORNurbsSurfaceData data;
  data.uDegree = u_.degree();
  data.vDegree = v_.degree();
  data.uCount = net_.uSize();
  data.vCount = net_.vSize();
  data.uClosure = closureOf(uPeriodic_);
  data.vClosure = closureOf(vPeriodic_);
  writePoints(net_.points(), data);
  writeKnots(u_, data.uKnots, data.uMultiplicities);
  writeKnots(v_, data.vKnots, data.vMultiplicities);
  return data;
}
