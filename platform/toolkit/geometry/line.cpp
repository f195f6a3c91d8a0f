#include "toolkit/geometry/line.h"

#include <algorithm>

bool KVORLine3D::GetParamScale(double& scale) const {
  scale = 1;
  return true;
}

KVORPoint3D KVORLine3D::eval(double t, KVORCurveDerivatives3D* derivatives) const {
  for (std::size_t order = 0; derivatives && order < derivatives->size(); ++order) {
    (*derivatives)[order] = order == 0 ? def_.eval(t) : order == 1 ? def_.direction : KVORPoint3D();
  }
  return def_.eval(t);
}

double KVORLine3D::invert(const KVORPoint3D& point, KVORCurveDerivatives3D* derivatives) const {
  const double t = dot(point - def_.root, def_.direction);
  eval(t, derivatives);
  return t;
}

void KVORLine3D::apply(const KVORMorph3D& morph) {
  def_ = {morph.mapPosition(def_.root), morph.mapDirection(def_.direction).Normalized()};
}

KVORResult KVORLine3D::GetBoundingBox(const Gk_Domain& domain, KVORBox3D& box) const {
  if (!domain.isFinite()) return KVOR_RESULT_FAILURE;
  KVORPoint3D low = def_.eval(domain.low()), high = def_.eval(domain.high());
  for (int axis = 0; axis < 3; ++axis) {
    if (low[axis] > high[axis]) std::swap(low[axis], high[axis]);
  }
  box.Set(low, high);
  return KVOR_RESULT_SUCCESS;
}

KVORBSplineDef3D KVORLine3D::bspline(const Gk_Domain& domain) const {
  if (!domain.isFinite()) return {};
  const double a = domain.low(), b = domain.high();
  const double knots[] = {a, a, b, b};
  return {Gk_Partition(1, knots), {{def_.eval(a)}, {def_.eval(b)}}, false};
}

void KVORLine3D::traverse(KVORCurveCallback3D* callback) const {
  if (callback) callback->doCallback(def_);
}
