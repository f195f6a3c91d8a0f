#pragma once

#include "qe_attrib_class.h"
#include "qe_export.h"

class SURFACE;

/// Keeps a face's analytic surface while the face itself is a spline. A copy of the face, or a
/// piece split off it, gets a surface of its own. The surface is not saved.
class QE_EXPORT ATTRIB_ANALYT_SURF final : public Qe_AttribOf<ATTRIB_ANALYT_SURF, ATTRIB> {
 public:
  static const entity_class kClass;

  /// Holds a use of `surface`.
  explicit ATTRIB_ANALYT_SURF(ENTITY* face = nullptr, SURFACE* surface = nullptr);

  /// Null on a restored attribute.
  SURFACE* analyticSurface() const { return surface_; }

  ENTITY* copy_data() const override;
  void lose() override;
  void split_owner(ENTITY* piece) override;

 private:
  SURFACE* surface_ = nullptr;
};
QE_DECLARE_ATTRIB(ATTRIB_ANALYT_SURF);
