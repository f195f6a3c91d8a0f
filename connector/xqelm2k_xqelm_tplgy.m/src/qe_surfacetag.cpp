/*
 * Tells the toolkit what kind of surface a kernel entity is, and evaluates, inverts and bounds it.
 * The kind depends on export options as well as on the geometry, so one entity can change kind
 * with them. The kernel's u and v need not run as the toolkit's do: getMap gives the linear map
 * for spheres, tori and circular cones, eval flips the normal of a left-handed surface, and
 * IsRightHandedUV treats offsets by a rule of their own.
 */
#include "qe_surfacetag.h"

#include <algorithm>
#include <limits>

#include "kernel/geometry/entities.h"
#include "kernel/geometry/spl_sur.h"
#include "kernel/state/api_block.h"
#include "qe_tags.h"
#include "qe_value_types.h"
#include "toolkit/qelm/option_doc.h"

namespace {

constexpr Gk_LinMap kSame(1, 0);
/// Stands for a derivative of higher order than the kernel evaluates.
constexpr KVORPoint3D kNotGiven(std::numeric_limits<double>::quiet_NaN(),
                                std::numeric_limits<double>::quiet_NaN(),
                                std::numeric_limits<double>::quiet_NaN());
constexpr Gk_LinMap kNegated(-1, 0);

bool hasCircularBase(const cone& conical) {
  return Gk_Func::equal(conical.base.radius_ratio, 1.0, Gk_Def::FuzzReal);
}

// An offset can go as one if its progenitor is no spline, an exact spline or a spun surface. An
// offset of an inexact offset therefore fails.
bool canGoAsOffset(const off_spl_sur& offset) {
  if (!is_spline(offset.get_progenitor())) return true;
  const auto& progenitor = static_cast<const spline&>(offset.get_progenitor());
  return progenitor.exact() || progenitor.as<rot_spl_sur>();
}

// A sum surface needs just a straight path. A sweep must also keep its rail, draft and scale
// fixed, since a change along the path would make later sections differ from a shifted copy of the
// profile.
bool isPlainExtrusion(const spline& swept) {
  if (const auto* sum = swept.as<sum_spl_sur>()) return sum->get_path_type() == straight_type;
  const auto* sweep = swept.as<sweep_spl_sur>();
  const auto isFixed = [](const law& rule) { return rule.linear() && rule.constant(); };
  return sweep && sweep->get_path_type() == straight_type && isFixed(sweep->get_rail_law()) &&
         isFixed(sweep->get_draft_law()) && isFixed(sweep->get_scale_law()) && !sweep->is_helix();
}

/// The highest total order of the derivatives that `flat` holds and the kernel evaluates: 3, and 2
/// on an offset, whose third derivatives would need the progenitor's fourth.
int derivativeLimit(const surface& equation, const Gk_Flat3& flat) {
  const auto* swept = is_spline(equation) ? &static_cast<const spline&>(equation) : nullptr;
  const int kernelLimit = swept && swept->as<off_spl_sur>() ? 2 : 3;
  // The flat holds orders up to uSize - 1 in each direction, so twice that in total: with uSize 2
  // the limit is 2, which takes in the mixed derivative duv.
  return std::min(kernelLimit, 2 * (flat.uSize() - 1));
}

/// The derivative of order i in u and j in v, as far as the kernel evaluates them.
const ZEQvector& partial(const surface_point& at, int i, int j) {
  static const ZEQvector kPosition;
  const ZEQvector* const kByOrder[4][4] = {{&kPosition, &at.dv, &at.dvv, &at.dvvv},
                                           {&at.du, &at.duv, &at.duvv, nullptr},
                                           {&at.duu, &at.duuv, nullptr, nullptr},
                                           {&at.duuu, nullptr, nullptr, nullptr}};
  // i + j must be at most 3, as the table has null entries beyond that. Order 0 gives a
  // placeholder, not the point.
  return *kByOrder[i][j];
}

Gk_SurfaceType3 typeOf(const spline& equation) {
  // An exact spline is a BSpline whatever the option says; the option then makes None of the
  // others. The fit is asked last, for splines of no other kind.
  if (equation.exact()) return Gk_SurfaceType3::BSpline;
  if (Qe_OptionDoc::ExportSplineOnly.IsOn()) return Gk_SurfaceType3::None;
  if (equation.as<rot_spl_sur>()) return Gk_SurfaceType3::Spun;
  if (const auto* offset = equation.as<off_spl_sur>()) {
    return canGoAsOffset(*offset) ? Gk_SurfaceType3::Offset : Gk_SurfaceType3::None;
  }
  if (isPlainExtrusion(equation)) return Gk_SurfaceType3::Swept;
  return equation.fitol() <= ZEQresabs ? Gk_SurfaceType3::BSpline : Gk_SurfaceType3::None;
}

Gk_SurfaceType3 typeOf(const cone& equation) {
  if (!hasCircularBase(equation)) return Gk_SurfaceType3::None;
  return equation.cylinder() ? Gk_SurfaceType3::Cylinder : Gk_SurfaceType3::Cone;
}

Gk_Domain principalRangeOf(SURFACE& entity, int direction) {
  double period = 0.0;
  apiBlock([&] {
    // The limits are lifted on the stored equation, not on a copy, so asking for a range changes
    // the entity. A period of 0 gives the domain from 0 to 0.
    surface& equation = entity.equation_for_update();
    equation.unlimit();
    period = equation.param_period(direction);
  });
  return {0.0, period};
}

Gk_BiLinMap mapOf(const cone& equation) {
  // A sine of 0 counts as positive, so on a cylinder the cosine alone decides. With sine 0.6,
  // cosine -0.8 and reverse_u false, the cone does not widen: u is negated and v is kept.
  const bool widensAlongAxis = (equation.sine_angle < 0 ? -1 : 1) * equation.cosine_angle > 0;
  return Gk_BiLinMap::straight(widensAlongAxis == equation.reverse_u ? kNegated : kSame,
                               widensAlongAxis ? kNegated : kSame);
}

/// Whether, by the rule for Y5 data, an inward offset keeps the handedness of its own sense.
/// Nothing where that rule does not apply.
std::optional<bool> keepsHandednessForY5(const off_spl_sur& offset) {
  if (!Qe_OptionDoc::_pReverseUVDirForOffsetSurfaceY5.IsOn() || offset.get_offset_distance() >= 0) {
    return {};
  }
  double u[2], v[2];
  Qe_Span(offset.get_progenitor().param_range()).GetDoubles(u, v);
  // One of the two starts must lie below ZEQresabs for the rule to apply. With u = {-3, -1} and v
  // = {0, 1}, v starts higher but u ends below 0, so the answer is false; u = {-3, 2} would make
  // it true.
  if (u[0] >= ZEQresabs && v[0] >= ZEQresabs) return {};
  return std::abs(u[0] - v[0]) < ZEQresabs || (u[0] > v[0] && v[1] > 0) ||
         (v[0] > u[0] && u[1] > 0);
}

}  // namespace

SURFACE* Qe_SurfaceTag::getDef() const { return entityOf(this); }

Gk_SurfaceType3 Qe_SurfaceTag::typeId() const {
  if (is_PLANE(getDef())) return Gk_SurfaceType3::Plane;
  if (is_SPHERE(getDef())) return Gk_SurfaceType3::Sphere;
  if (is_TORUS(getDef())) return Gk_SurfaceType3::Torus;
  if (const auto* entity = as<CONE>(getDef())) return typeOf(entity->equation());
  if (const auto* entity = as<SPLINE>(getDef())) return typeOf(entity->equation());
  return Gk_SurfaceType3::None;
}

bool Qe_SurfaceTag::isAnalytic() const {
  // No spline is analytic, and telling their kinds apart may cost a fit.
  return !is_SPLINE(getDef()) && typeId() != Gk_SurfaceType3::None;
}

bool Qe_SurfaceTag::isApproximated() const {
  if (const auto* entity = as<CONE>(getDef())) return !hasCircularBase(entity->equation());
  const auto* entity = as<SPLINE>(getDef());
  if (!entity || entity->equation().exact()) return false;
  if (Qe_OptionDoc::ExportSplineOnly.IsOn()) return true;
  if (const auto* offset = entity->equation().as<off_spl_sur>()) return !canGoAsOffset(*offset);
  // Of the inexact splines that are no offsets, just the spun ones escape: a plain extrusion
  // counts as approximated although typeId calls it Swept.
  return !entity->equation().as<rot_spl_sur>();
}

Qe_SurfaceTag* Qe_SurfaceTag::copy() const { return tagOf(make_surface(getDef()->equation())); }

Gk_Domain Qe_SurfaceTag::uPrincipalRange() { return principalRangeOf(*getDef(), 0); }

Gk_Domain Qe_SurfaceTag::vPrincipalRange() { return principalRangeOf(*getDef(), 1); }

KVORResult Qe_SurfaceTag::GetBoundingBox(const Gk_Span& span, KVORBox3D& box) const {
  box = Qe_Box3(getDef()->equation().bound(Qe_Span(span).box()));
  return KVOR_RESULT_SUCCESS;
}

void Qe_SurfaceTag::apply(const KVORMorph3D& morph) {
  getDef()->equation_for_update() *= Qe_Morph(morph).transform();
}

KVORPoint3D Qe_SurfaceTag::eval(const KVORPoint2D& uv, Gk_Flat3* flat) const {
  const surface& equation = getDef()->equation();
  if (!flat) return Qe_Pt3(equation.eval_position(Qe_Pt2(uv)));

  const int order = derivativeLimit(equation, *flat);
  const surface_point found = equation.evaluate(Qe_Pt2(uv), order);
  flat->clear();
  for (int i = 0; i < flat->uSize(); ++i) {
    for (int j = 0; j < flat->uSize(); ++j) {
      // What was not evaluated becomes NaN rather than 0, so it cannot pass for a real derivative.
      // On an offset with uSize 3 the order is 2, and entry (1, 2) is NaN.
      flat->elem(i, j) = i + j <= order ? Qe_Pt3(partial(found, i, j)) : kNotGiven;
    }
  }
  if (equation.left_handed_uv()) flat->flipNormal();
  // The loop filled entry (0, 0) from the placeholder, so the point must be written after it.
  return flat->elem(0, 0) = Qe_Pt3(found.position);
}

KVORPoint2D Qe_SurfaceTag::invert(const KVORPoint3D& point, Gk_Flat3* flat) const {
  const Qe_Pt2 uv = getDef()->equation().param(Qe_Pt3(point));
  if (flat) eval(uv, flat);
  return uv;
}

Gk_BiLinMap Qe_SurfaceTag::getMap() const {
  if (const auto* entity = as<SPHERE>(getDef())) {
    const sphere& equation = entity->equation();
    // The second map is negated when left-handedness and a negative radius agree: a right-handed
    // sphere of radius 5 gives false == false, and so is negated.
    const bool clockwise = equation.left_handed_uv() == (equation.radius < 0.0);
    return Gk_BiLinMap::crossed(kSame, clockwise ? kNegated : kSame);
  }
  if (const auto* entity = as<TORUS>(getDef())) {
    return Gk_BiLinMap::straight(kSame, entity->equation().reverse_v ? kNegated : kSame);
  }
  const auto* entity = as<CONE>(getDef());
  return entity && hasCircularBase(entity->equation()) ? mapOf(entity->equation()) : Gk_BiLinMap();
}

bool Qe_SurfaceTag::IsRightHandedUV() const {
  const auto* entity = as<SPLINE>(getDef());
  if (!entity || typeId() != Gk_SurfaceType3::Offset) return !getDef()->equation().left_handed_uv();

  const spline& equation = entity->equation();
  const off_spl_sur& offset = *equation.as<off_spl_sur>();
  if (const auto keeps = keepsHandednessForY5(offset)) {
    return *keeps != equation.reversed();
  }
  // An offset counts as right-handed when it has the same handedness as its progenitor, even if
  // both are left-handed.
  return equation.left_handed_uv() == offset.get_progenitor().left_handed_uv();
}

void Qe_SurfaceTag::raiseRef() {
  if (getDef()) getDef()->add();
}

void Qe_SurfaceTag::lowerRef() {
  if (getDef()) getDef()->remove();
}
