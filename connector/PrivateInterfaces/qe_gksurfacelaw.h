#pragma once

#include <optional>

#include "kernel/geometry/law.h"
#include "toolkit/geometry/surface.h"

/// A kernel law from (u, v) to the position of a toolkit surface, or to one partial derivative.
///
/// A law and its derivatives share one evaluation of the surface, so such a family is evaluated
/// from one thread at a time.
class Qe_GkSurfaceLaw : public unary_data_law {
 public:
  struct CacheData : KVORReferenceCount {
    /// Where `derivatives` was evaluated; nothing until it has been.
    std::optional<KVORPoint2D> uv;
    Gk_Flat3 derivatives{2};
  };
  using CacheDataHandle = KVORHandle<CacheData>;

  explicit Qe_GkSurfaceLaw(Gk_Surface3Handle surface);

  /// 0 differentiates in u and 1 in v; anything else gives null.
  std::unique_ptr<law> deriv(int which) const override;
  void evaluate(const double* x, double* answer) const override;
  bool isa(int classId) const override { return classId == id() || law::isa(classId); }
  int type() const override { return id(); }
  const char* class_name() const override { return "qelm_gk_surface_law"; }
  int return_dim() const override { return 3; }
  int take_dim() const override { return 2; }
  int date() const override { return 501; }
  static int id();

 protected:
  Qe_GkSurfaceLaw(Gk_Surface3Handle surface, CacheDataHandle cache, int du, int dv);
  /// Whether the cache holds this law's derivative at `uv`.
  bool validateCache(const KVORPoint2D& uv) const;

 private:
  void fillCache(const KVORPoint2D& uv) const;

  CacheDataHandle cache_;
  Gk_Surface3Handle surface_;
  int du_, dv_;
};
