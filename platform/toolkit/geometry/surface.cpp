#include "toolkit/geometry/surface.h"

#include <cmath>
#include <utility>

#include "toolkit/geometry/geometry_identifier.h"
#include "toolkit/geometry/surface_callback.h"

namespace {

constexpr KVORGeometryIdentity<Gk_Surface3> kSurface{"KVORGeometryTypeSurface", "Gk_Surface3"};

/// Turns derivatives by the map's result into derivatives by its argument; the normal stays.
void pullBack(const Gk_BiLinMap& map, Gk_Flat3& flat) {
  if (map == Gk_BiLinMap()) return;
  const Gk_Flat3 ofBase = flat;
  for (int i = 0; i < flat.uSize(); ++i) {
    for (int j = 0; j < flat.uSize(); ++j) {
      const double factor = std::pow(map.uPart().scale(), i) * std::pow(map.vPart().scale(), j);
      flat.elem(i, j) = factor * (map.isCross() ? ofBase.elem(j, i) : ofBase.elem(i, j));
    }
  }
  if (!map.isForward()) flat.flipNormal();
}

}  // namespace

Gk_Surface3Handle Gk_Surface3::Create(const Gk_BaseSurface3Handle& base, bool sense,
                                      const Gk_BiLinMap& map) {
  return base.IsValid() ? new Gk_Surface3(base, sense, map) : nullptr;
}

KVORPoint3D Gk_Surface3::eval(const KVORPoint2D& uv, Gk_Flat3* flat) const {
  const KVORPoint3D point = base_->eval(map_.apply(uv), flat);
  if (flat) {
    pullBack(map_, *flat);
    if (!sense_) flat->flipNormal();
  }
  return point;
}

KVORPoint2D Gk_Surface3::invert(const KVORPoint3D& point) const {
  return map_.inverse().apply(base_->invert(point));
}

void Gk_Surface3::traverse(Gk_SurfaceCallback3& callback) const {
  callback.getMap().compose(map_);
  base_->traverse(&callback);
}

KVORIdentifier Gk_Surface3::GetIdentifier(const void* exporter) const {
  return kSurface.identify(*this, exporter);
}

const Gk_Surface3* Gk_Surface3::FromIdentifier(const KVORIdentifier& identifier) {
  return kSurface.resolve(identifier);
}
