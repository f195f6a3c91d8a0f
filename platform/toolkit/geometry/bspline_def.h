#pragma once

#include <utility>
#include <vector>

#include "toolkit/base/nurbs_data.h"
#include "toolkit/geometry/partition.h"

using KVORPolygonWeight2D = std::vector<KVORWeightPoint2D>;
using KVORPolygonWeight3D = std::vector<KVORWeightPoint3D>;

/// A B-spline curve, rational or not. Empty by default.
template <class Point>
class KVORBSplineDef {
 public:
  using Polygon = std::vector<KVORWeightPoint<Point>>;

  KVORBSplineDef() = default;
  KVORBSplineDef(Gk_Partition partition, Polygon polygon, bool periodic)
      : partition_(std::move(partition)), polygon_(std::move(polygon)), periodic_(periodic) {}
  /// Periodic when the closure wraps around. Empty when the data's counts or knots do not fit.
  explicit KVORBSplineDef(const KVORNurbsData<Point>& data);

  /// Whether partition and polygon fit together.
  bool isDefined() const { return partition_.fits(size()); }
  int degree() const { return partition_.degree(); }
  /// The number of control points.
  int size() const { return static_cast<int>(polygon_.size()); }
  const Gk_Partition& partition() const { return partition_; }
  const Polygon& polygon() const { return polygon_; }
  Polygon& polygon() { return polygon_; }
  Gk_Domain getDomain() const { return partition_.getDomain(); }
  bool isPeriodic() const { return periodic_; }
  bool isClampedEnds() const { return partition_.isClampedEnds(); }
  /// Whether the weights vary.
  bool isRational() const;

  /// Reparametrises so that the new curve at t is the old at map(t); a negative scale reverses.
  void apply(const Gk_LinMap& map);
  KVORBSplineDef Copy() const { return *this; }
  KVORNurbsData<Point> toData() const;

 private:
  Gk_Partition partition_;
  Polygon polygon_;
  bool periodic_ = false;
};

extern template class KVORBSplineDef<KVORPoint2D>;
extern template class KVORBSplineDef<KVORPoint3D>;
using KVORBSplineDef2D = KVORBSplineDef<KVORPoint2D>;
using KVORBSplineDef3D = KVORBSplineDef<KVORPoint3D>;
using KVORBSpline2D = KVORBSplineDef2D;

/// A B-spline as curve callbacks receive it.
template <class Point>
class KVORBSCurveDef {
 public:
  explicit KVORBSCurveDef(KVORBSplineDef<Point> data) : data_(std::move(data)) {}
  const KVORBSplineDef<Point>& getData() const { return data_; }

 private:
  KVORBSplineDef<Point> data_;
};
using KVORBSCurveDef2D = KVORBSCurveDef<KVORPoint2D>;
using KVORBSCurveDef3D = KVORBSCurveDef<KVORPoint3D>;

/// A grid of control points; v runs fastest.
class KVORPolygonNetWeight3D {
 public:
  KVORPolygonNetWeight3D() = default;
  KVORPolygonNetWeight3D(int uSize, int vSize)
      : uSize_(uSize), vSize_(vSize), points_(static_cast<std::size_t>(uSize) * vSize) {}

  int uSize() const { return uSize_; }
  int vSize() const { return vSize_; }
  const KVORWeightPoint3D& at(int i, int j) const { return points_[i * vSize_ + j]; }
  KVORWeightPoint3D& at(int i, int j) { return points_[i * vSize_ + j]; }
  std::span<const KVORWeightPoint3D> points() const { return points_; }
  std::span<KVORWeightPoint3D> points() { return points_; }

 private:
  int uSize_ = 0, vSize_ = 0;
  KVORPolygonWeight3D points_;
};

/// A B-spline surface, rational or not. Empty by default.
class KVORBSplineNetDef3D {
 public:
  KVORBSplineNetDef3D() = default;
  KVORBSplineNetDef3D(Gk_Partition u, Gk_Partition v, KVORPolygonNetWeight3D net, bool uPeriodic,
                      bool vPeriodic);
  /// Periodic where the closure wraps around. Empty when the data's counts or knots do not fit.
  explicit KVORBSplineNetDef3D(const KVORNurbsSurfaceData& data);

  /// Whether partitions and net fit together.
  bool isDefined() const { return u_.fits(net_.uSize()) && v_.fits(net_.vSize()); }
  const Gk_Partition& uPartition() const { return u_; }
  const Gk_Partition& vPartition() const { return v_; }
  const KVORPolygonNetWeight3D& net() const { return net_; }
  KVORPolygonNetWeight3D& net() { return net_; }
  Gk_Span getSpan() const { return {u_.getDomain(), v_.getDomain()}; }
  bool isUPeriodic() const { return uPeriodic_; }
  bool isVPeriodic() const { return vPeriodic_; }
  /// Whether the weights vary.
  bool isRational() const;

  /// Reparametrises so that the new surface at (u, v) is the old at map(u, v).
  void apply(const Gk_BiLinMap& map);
  KVORNurbsSurfaceData toData() const;

 private:
  Gk_Partition u_, v_;
  KVORPolygonNetWeight3D net_;
  bool uPeriodic_ = false, vPeriodic_ = false;
};
