#pragma once

#include <optional>

#include "model/model.h"
#include "toolkit/base/domain.h"

namespace model {

/// The part of a surface that one face lies on.
struct Patch {
  const Model* model = nullptr;
  const Surface* surface = nullptr;
  Range u, v;

  /// Whether it lies on the inner portion of a torus that crosses its own axis.
  bool isLemon() const;
  /// For a patch beyond the apex of its cone: the same surface, based in the middle of the patch.
  /// The toolkit's cones end at the apex.
  std::optional<Cone> farNappe() const;
  /// From the model's parameters to those of the toolkit's data for this kind of surface.
  Gk_BiLinMap dataMap() const;

  struct Sample {
    Vec3 point, normal;
  };
  /// Nothing when the surface's data is unsound.
  std::optional<Sample> at(const KVORPoint2D& uv) const;
  /// A net with the parameters of `dataMap`: the surface's own, or else one fitted over the patch.
  std::optional<NurbsSurface> asNurbs() const;
};

}  // namespace model
