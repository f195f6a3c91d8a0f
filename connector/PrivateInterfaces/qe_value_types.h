#pragma once

#include "kernel/math/box.h"
#include "kernel/math/param.h"
#include "kernel/math/transf.h"
#include "toolkit/base/box.h"
#include "toolkit/base/domain.h"
#include "toolkit/base/morph.h"

// The toolkit's values, with conversions from and to the kernel's. They add no data, so
// `ZEQposition p = Qe_Pt3(point);` and `KVORPoint3D point = Qe_Pt3(p);` both do what they say.

struct Qe_Pt3 : KVORPoint3D {
  using KVORPoint3D::KVORPoint3D;
  Qe_Pt3(const KVORPoint3D& p) : KVORPoint3D(p) {}
  Qe_Pt3(const KVORWeightPoint3D& p) : KVORPoint3D(p.GetCoords()) {}
  Qe_Pt3(const ZEQposition& p) : KVORPoint3D(p.x, p.y, p.z) {}
  Qe_Pt3(const ZEQvector& v) : KVORPoint3D(v.x, v.y, v.z) {}

  ZEQposition position() const { return {x, y, z}; }
  ZEQvector vector() const { return {x, y, z}; }
  ZEQunit_vector unitVector() const { return {x, y, z}; }
  operator ZEQposition() const { return position(); }
  operator ZEQvector() const { return vector(); }
  operator ZEQunit_vector() const { return unitVector(); }
};

struct Qe_Vec3 : KVORPoint3D {
  using KVORPoint3D::KVORPoint3D;
  Qe_Vec3(const KVORPoint3D& v) : KVORPoint3D(v) {}
  Qe_Vec3(const ZEQvector& v) : KVORPoint3D(v.x, v.y, v.z) {}

  operator ZEQunit_vector() const { return {x, y, z}; }
};

struct Qe_Box3 : KVORBox3D {
  Qe_Box3() = default;
  Qe_Box3(const KVORBox3D& box) : KVORBox3D(box) {}
  Qe_Box3(const ZEQbox& box);

  operator ZEQbox() const;
};

struct Qe_Pt2 : KVORPoint2D {
  using KVORPoint2D::KVORPoint2D;
  Qe_Pt2(const KVORPoint2D& p) : KVORPoint2D(p) {}
  Qe_Pt2(const ZEQpar_pos& p) : KVORPoint2D(p.u, p.v) {}

  operator ZEQposition() const { return {u, v, 0.0}; }
  operator ZEQpar_pos() const { return {u, v}; }
};

struct Qe_Vec2 : KVORPoint2D {
  using KVORPoint2D::KVORPoint2D;
  Qe_Vec2(const ZEQpar_vec& d) : KVORPoint2D(d.du, d.dv) {}
};

struct Qe_Box2 : KVORBox2D {
  using KVORBox2D::KVORBox2D;
};

struct Qe_Domain : Gk_Domain {
  Qe_Domain() = default;
  Qe_Domain(const Gk_Domain& domain) : Gk_Domain(domain) {}
  Qe_Domain(const ZEQinterval& interval);

  /// Bounded at the ends at which the domain is.
  ZEQinterval interval() const;
  operator ZEQinterval() const { return interval(); }
};

struct Qe_Span : Gk_Span {
  Qe_Span() = default;
  Qe_Span(const Gk_Span& span) : Gk_Span(span) {}
  Qe_Span(const ZEQpar_box& box) : Gk_Span(Qe_Domain(box.u_range()), Qe_Domain(box.v_range())) {}

  /// Each direction as `Qe_Domain::interval` gives it.
  ZEQpar_box box() const {
    return {Qe_Domain(uDomain()).interval(), Qe_Domain(vDomain()).interval()};
  }
};

struct Qe_Morph : KVORMorph3D {
  Qe_Morph() = default;
  Qe_Morph(const KVORMorph3D& morph) : KVORMorph3D(morph) {}
  Qe_Morph(const ZEQtransf& transform);

  ZEQtransf transform() const;
  operator ZEQtransf() const { return transform(); }
};

struct Qe_BiLinMap : Gk_BiLinMap {
  Qe_BiLinMap() = default;
  Qe_BiLinMap(const Gk_BiLinMap& map) : Gk_BiLinMap(map) {}
  Qe_BiLinMap(const ZEQpar_transf& transform);

  /// The kernel's transform cannot exchange u and v: it takes the maps that give them.
  operator ZEQpar_transf() const;
};
