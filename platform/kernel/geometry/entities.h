/*
 * Wraps the kernel's curve, surface and parameter-curve equations, and plain positions, as
 * entities that a model can hold. Callers read through a const reference to the equation, and
 * change it through a second accessor that calls `backup()` before it gives out a writable one. An
 * abstract curve or surface layer hides which equation is held, and one template supplies the
 * storage and both accessors for the concrete classes beneath it.
 */
#pragma once

#include "kernel/geometry/analytic_surfaces.h"
#include "kernel/geometry/intcurve.h"
#include "kernel/geometry/pcurve.h"
#include "kernel/geometry/spline.h"
#include "kernel/state/entity.h"

// Geometry as part of a model. Topology holds these by use count, and may share them.

class APOINT final : public entity_of<APOINT> {
 public:
  static constexpr entity_class kClass{APOINT_TYPE, "point"};

  explicit APOINT(const ZEQposition& coords = {}) : coords_(coords) {}

  const ZEQposition& coords() const { return coords_; }
  // Goes through `set` like `PCURVE::set_def`; no writable reference to `coords_` leaves the
  // class.
  void set_coords(const ZEQposition& coords) { set(coords_, coords); }

 private:
  ZEQposition coords_;
};

// Abstract: code that holds a `CURVE*` sees the equation only as a `curve`. The concrete classes
// come from `equation_entity`, whose accessors return the exact equation type instead.
class CURVE : public ENTITY {
 public:
  static constexpr entity_class kClass{CURVE_TYPE, "curve"};

  virtual const curve& equation() const = 0;
  /// The curve takes its new version here: read nothing worked out from it until the change made
  /// through the reference is done, since that would be kept as the changed curve's.
  virtual curve& equation_for_update() = 0;
};

class SURFACE : public ENTITY {
 public:
  static constexpr entity_class kClass{SURFACE_TYPE, "surface"};

  virtual const surface& equation() const = 0;
  /// As for a curve: read nothing worked out from it until the change is done.
  virtual surface& equation_for_update() = 0;
};

/// A curve or surface entity that holds its equation by value.
template <class Self, class Base, class Equation>
class equation_entity : public entity_of<Self, Base> {
 public:
  // The equation is copied in, so later changes to the caller's object don't reach the entity.
  // There is no default constructor, so the concrete classes can't be made without an equation.
  explicit equation_entity(const Equation& equation) : equation_(equation) {}

  // The narrower return type is allowed only because `Equation` derives from the type that `Base`
  // returns.
  const Equation& equation() const override { return equation_; }
  Equation& equation_for_update() override {
    // Must come before the reference is handed out, since the caller's writes through it can't be
    // seen from here.
    this->backup();
    return equation_;
  }

 private:
  Equation equation_;
};

// Each concrete class declares its own `kClass`, with the address of its base's as the last
// argument. If it were left out, the name would still compile but would find the base's record, so
// `STRAIGHT::kClass` would mean `CURVE::kClass`.
struct STRAIGHT final : equation_entity<STRAIGHT, CURVE, straight> {
  static constexpr entity_class kClass{STRAIGHT_TYPE, "straight", &CURVE::kClass};
  using equation_entity::equation_entity;
};

struct ELLIPSE final : equation_entity<ELLIPSE, CURVE, ellipse> {
  static constexpr entity_class kClass{ELLIPSE_TYPE, "ellipse", &CURVE::kClass};
  using equation_entity::equation_entity;
};

struct INTCURVE final : equation_entity<INTCURVE, CURVE, intcurve> {
  static constexpr entity_class kClass{INTCURVE_TYPE, "intcurve", &CURVE::kClass};
  using equation_entity::equation_entity;
};

struct DEGENERATE final : equation_entity<DEGENERATE, CURVE, degenerate_curve> {
  static constexpr entity_class kClass{DEGENERATE_TYPE, "degenerate_curve", &CURVE::kClass};
  using equation_entity::equation_entity;
};

struct PLANE final : equation_entity<PLANE, SURFACE, plane> {
  static constexpr entity_class kClass{PLANE_TYPE, "plane", &SURFACE::kClass};
  using equation_entity::equation_entity;
};

struct CONE final : equation_entity<CONE, SURFACE, cone> {
  static constexpr entity_class kClass{CONE_TYPE, "cone", &SURFACE::kClass};
  using equation_entity::equation_entity;
};

struct SPHERE final : equation_entity<SPHERE, SURFACE, sphere> {
  static constexpr entity_class kClass{SPHERE_TYPE, "sphere", &SURFACE::kClass};
  using equation_entity::equation_entity;
};

struct TORUS final : equation_entity<TORUS, SURFACE, torus> {
  static constexpr entity_class kClass{TORUS_TYPE, "torus", &SURFACE::kClass};
  using equation_entity::equation_entity;
};

struct SPLINE final : equation_entity<SPLINE, SURFACE, spline> {
  static constexpr entity_class kClass{SPLINE_TYPE, "spline", &SURFACE::kClass};
  using equation_entity::equation_entity;
};

// Stands apart from `CURVE`: its record names no parent and its equation is a `pcurve`, so it
// repeats the accessors that `equation_entity` gives the others.
class PCURVE final : public entity_of<PCURVE> {
 public:
  static constexpr entity_class kClass{PCURVE_TYPE, "pcurve"};

  explicit PCURVE(const pcurve& equation = {}) : equation_(equation) {}

  const pcurve& equation() const { return equation_; }
  pcurve& equation_for_update() {
    backup();
    return equation_;
  }
  // Replaces the whole equation in one call, with no reference left open to later writes.
  void set_def(const pcurve& equation) { set(equation_, equation); }

 private:
  pcurve equation_;
};

/// New entities on copies of the equations.
CURVE* make_curve(const curve& equation);
SURFACE* make_surface(const surface& equation);

// Shorthands for `isa` with the class spelt out.
inline bool is_APOINT(const ENTITY* e) { return isa<APOINT>(e); }
inline bool is_CURVE(const ENTITY* e) { return isa<CURVE>(e); }
inline bool is_STRAIGHT(const ENTITY* e) { return isa<STRAIGHT>(e); }
inline bool is_ELLIPSE(const ENTITY* e) { return isa<ELLIPSE>(e); }
inline bool is_INTCURVE(const ENTITY* e) { return isa<INTCURVE>(e); }
inline bool is_PCURVE(const ENTITY* e) { return isa<PCURVE>(e); }
inline bool is_SURFACE(const ENTITY* e) { return isa<SURFACE>(e); }
inline bool is_PLANE(const ENTITY* e) { return isa<PLANE>(e); }
inline bool is_CONE(const ENTITY* e) { return isa<CONE>(e); }
inline bool is_SPHERE(const ENTITY* e) { return isa<SPHERE>(e); }
inline bool is_TORUS(const ENTITY* e) { return isa<TORUS>(e); }
inline bool is_SPLINE(const ENTITY* e) { return isa<SPLINE>(e); }
