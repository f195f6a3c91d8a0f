/*
 * Presents a toolkit surface, or one of its partial derivatives, to the kernel as a law of u and
 * v. A law differs from those derived from it only in its orders du_ and dv_. They share one
 * cache, so evaluating several of them at the same point costs one surface evaluation as long as
 * the cached orders suffice.
 */
#include "qe_gksurfacelaw.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "kernel/state/outcome.h"

Qe_GkSurfaceLaw::Qe_GkSurfaceLaw(Gk_Surface3Handle surface)
    : Qe_GkSurfaceLaw(std::move(surface), new CacheData, 0, 0) {}

Qe_GkSurfaceLaw::Qe_GkSurfaceLaw(Gk_Surface3Handle surface, CacheDataHandle cache, int du, int dv)
    : cache_(std::move(cache)), surface_(std::move(surface)), du_(du), dv_(dv) {}

int Qe_GkSurfaceLaw::id() {
  static const int classId = new_law_id();
  return classId;
}

std::unique_ptr<law> Qe_GkSurfaceLaw::deriv(int which) const {
  if (which != 0 && which != 1) return nullptr;
  // Raises one order by one: from orders (1, 0), which = 1 gives (1, 1) and which = 0 gives (2,
  // 0).
  return std::unique_ptr<law>(new Qe_GkSurfaceLaw(surface_, cache_, du_ + 1 - which, dv_ + which));
}

void Qe_GkSurfaceLaw::evaluate(const double* x, double* answer) const {
  const KVORPoint2D uv(x[0], x[1]);
  if (!validateCache(uv)) fillCache(uv);
  const KVORPoint3D& value = cache_->derivatives.elem(du_, dv_);
  // A derivative of higher order than the surface gives comes back as no number.
  if (!std::isfinite(value.x)) {
    sys_error(API_BAD_GEOMETRY, "the surface gives no derivative of order " + std::to_string(du_) +
                                    ", " + std::to_string(dv_));
  }
  for (int axis = 0; axis < 3; ++axis) answer[axis] = value[axis];
}

bool Qe_GkSurfaceLaw::validateCache(const KVORPoint2D& uv) const {
  // A cached point serves only if the table also reaches this law's orders: orders (2, 1) need a
  // size of at least 3.
  return cache_->uv && Gk_Func::equal((uv - *cache_->uv).Length(), 0.0, Gk_Def::FuzzPos) &&
         std::max(du_, dv_) < cache_->derivatives.uSize();
}

void Qe_GkSurfaceLaw::fillCache(const KVORPoint2D& uv) const {
  // The point is forgotten first and set again last, so an evaluation that throws does not leave a
  // half-filled table that passes for valid.
  cache_->uv.reset();
  const int order = std::max(du_, dv_);
  // The table only grows. A law of low order keeps the larger table that a higher one needed.
  if (order >= cache_->derivatives.uSize()) cache_->derivatives = Gk_Flat3(order + 1);
  surface_->eval(uv, &cache_->derivatives);
  cache_->uv = uv;
}
