// The toolkit's definitions of a kernel surface.

#include "kernel/geometry/approximation.h"
#include "kernel/geometry/entities.h"
#include "kernel/geometry/spl_sur.h"
#include "kernel/state/api_block.h"
#include "qe_bspline_defs.h"
#include "qe_curve.h"
#include "qe_surface.h"
#include "qe_tag_use.h"
#include "qe_tags.h"
#include "qe_value_types.h"
#include "toolkit/base/error_manager.h"
#include "toolkit/qelm/option_doc.h"

namespace {

/// As a tolerance: the B-spline as it is stored.
constexpr double kStoredFit = -1.0;
/// The loosest fit that an exported approximation may have, unless an option names another.
constexpr double kLoosestFit = 0.1;
/// Leaves the fit to the kernel, which does better.
constexpr double kAnyFit = 1.0;

// `axis` must have unit length. Taking out the part along it makes a slightly skewed kernel frame
// perpendicular.
ZEQvector perpendicularPart(const ZEQvector& v, const ZEQunit_vector& axis) {
  return v - dot(v, axis) * axis;
}

// The cast is not checked, so callers make sure first that the entity is a SPLINE.
const spline& splineOf(const SURFACE* entity) { return as<SPLINE>(entity)->equation(); }

// The range becomes the domain of the new curve, which limits the profile to the part that the
// surface uses.
KVORCurve3DHandle wrapProfile(const curve& profile, const ZEQinterval& range) {
  KVORCurve3DHandle wrapped;
  apiBlock([&] {
    wrapped = KVORCurve3D::Create(new Qe_BaseCurve(tagOf(make_curve(profile)), Qe_Domain(range)));
  });
  return wrapped;
}

/// The circle that the start of the profile sweeps, or its middle when the start is on the axis.
std::unique_ptr<curve> sweptCircle(const spline& spun) {
  std::unique_ptr<curve> circle = spun.v_param_line(spun.param_range_u().start_pt());
  return circle ? std::move(circle) : spun.v_param_line(spun.param_range_u().mid_pt());
}

void tightenApproximation(const spline& equation) {
  const double option =
      KVOROptionUtils::GetDoubleValue(Qe_OptionDoc::_fitTolForSplineApprox, kStoredFit);
  // An unset option comes back as kStoredFit and means the default limit. A surface fitted to 0.5
  // is then refitted to 0.1, while one fitted to 0.01 is left alone.
  const double target = option == kStoredFit ? kLoosestFit : option;
  apiBlock([&] {
    // The B-spline that sur returns is dropped: the call is made for its effect on the equation,
    // which later steps read.
    if (equation.fitol() > target) equation.sur(target);
  });
}

// True for a limited cone and for a limited offset of a cone. bspline_bs3 lifts the limits of
// these before it makes a B-spline.
bool IsSubsettedConical(const surface& equation) {
  if (!equation.subsetted()) return false;
  if (!is_spline(equation)) return is_cone(equation);
  const auto* offset = static_cast<const spline&>(equation).as<off_spl_sur>();
  return offset && is_cone(offset->get_progenitor());
}

/// Whether `bs3_surface_make_sur` negates v.
bool isTurnedAsBSpline(const surface& equation) {
  return is_spline(equation) ? static_cast<const spline&>(equation).reversed()
                             : equation.left_handed_uv();
}

KVORPoint3D ControlPointAt(bs3_surface_view bs, int i, int j) {
  return Qe_Pt3(to_position(bs->get_sur().point(i, j)));
}

Gk_Span KnotSpanOf(bs3_surface_view bs) { return Qe_Span(bs3_surface_range(bs)); }

KVORDynamicArray<Gk_SurfacePole> polesOf(bs3_surface_view bs) {
  KVORDynamicArray<Gk_SurfacePole> poles;
  if (!bs) return poles;
  const Gk_Span span = KnotSpanOf(bs);
  const KVORPoint3D first = ControlPointAt(bs, 0, 0);
  // A pole is a side of the net that shrinks to one point, so any control point on that side will
  // do. The low pole in u lies on the side from corner (0, 0) to corner (0, 1) of the span. The
  // high one takes the last row: index 4 where there are five control points in u.
  if (bs3_surface_poles_u(bs) & bspline::kLowPole) {
    poles.push_back({first, span.locate(0, 0), span.locate(0, 1)});
  }
  if (bs3_surface_poles_u(bs) & bspline::kHighPole) {
    poles.push_back(
        {ControlPointAt(bs, bs3_surface_ncu(bs) - 1, 0), span.locate(1, 0), span.locate(1, 1)});
  }
  if (bs3_surface_poles_v(bs) & bspline::kLowPole) {
    poles.push_back({first, span.locate(0, 0), span.locate(1, 0)});
  }
  if (bs3_surface_poles_v(bs) & bspline::kHighPole) {
    poles.push_back(
        {ControlPointAt(bs, 0, bs3_surface_ncv(bs) - 1), span.locate(0, 1), span.locate(1, 1)});
  }
  return poles;
}

}  // namespace

Gk_Plane3Def Qe_SurfaceTag::getPlane() const {
  const auto* entity = as<PLANE>(getDef());
  if (!entity) return {};
  const plane& flat = entity->equation();
  // The axes are rebuilt from the normal: with normal z and u along x, v is y, and reverse_v turns
  // it to -y.
  const ZEQvector u = perpendicularPart(flat.u_deriv, flat.normal), v = cross(flat.normal, u);
  return {Qe_Pt3(flat.root_point), Qe_Pt3(u), Qe_Pt3(flat.reverse_v ? -v : v)};
}

Gk_Cone3Def Qe_SurfaceTag::getCone() const {
  const auto* entity = as<CONE>(getDef());
  // An elliptical cone is not analytic and gives an empty definition, so the ratio used below is 1
  // within FuzzReal.
  if (!entity || !isAnalytic()) return {};
  const cone& conical = entity->equation();
  const ellipse& base = conical.base;
  const ZEQvector major = perpendicularPart(base.major_axis, base.normal);
  const ZEQvector minor = cross(base.normal, major) * base.radius_ratio;
  // The toolkit's cone narrows along its base's normal.
  const bool widensAlongAxis = (conical.sine_angle < 0 ? -1 : 1) * conical.cosine_angle > 0;
  // Turning the minor axis turns the base's normal: x with y gives z, and x with -y gives -z. The
  // frame then carries the direction, so the sine and cosine go in as magnitudes.
  return {{Qe_Pt3(base.centre), Qe_Pt3(major), Qe_Pt3(widensAlongAxis ? -minor : minor)},
          std::abs(conical.sine_angle),
          std::abs(conical.cosine_angle),
          conical.u_scale(),
          conical.cylinder()};
}

Gk_Cone3Def Qe_SurfaceTag::getCylinder() const {
  return typeId() == Gk_SurfaceType3::Cylinder ? getCone() : Gk_Cone3Def();
}

Gk_Ellipsoid3Def Qe_SurfaceTag::getSphere() const {
  const auto* entity = as<SPHERE>(getDef());
  if (!entity) return {};
  const sphere& ball = entity->equation();
  // The sign of the radius is dropped here, and the magnitude scales all three axes. With the pole
  // along z and uv_oridir along x, the middle axis is z cross x, which is y, so the frame is
  // right-handed.
  const double radius = std::abs(ball.radius);
  const ZEQunit_vector pole = normalise(perpendicularPart(ball.pole_dir, ball.uv_oridir));
  return {Qe_Pt3(ball.centre), Qe_Pt3(ball.uv_oridir * radius),
          Qe_Pt3(cross(pole, ball.uv_oridir) * radius), Qe_Pt3(pole * radius)};
}

Gk_Torus3Def Qe_SurfaceTag::getTorus() const {
  const auto* entity = as<TORUS>(getDef());
  if (!entity) return {};
  const torus& ring = entity->equation();
  const ZEQunit_vector origin = normalise(perpendicularPart(ring.uv_oridir, ring.normal));
  // The sign of the major radius travels as a flag beside its magnitude, while that of the minor
  // radius is dropped.
  return {Qe_Pt3(ring.centre), Qe_Pt3(ring.normal), Qe_Pt3(origin * std::abs(ring.major_radius)),
          std::abs(ring.minor_radius), ring.major_radius >= 0.0};
}

// Both profiles are taken at v = 0, wherever the surface's range starts: the toolkit measures v
// from the profile, and pcurves must stay valid.

Gk_SpunSurface3Def Qe_SurfaceTag::getSpunSurface(const KVORCurve3DHandle& profile) const {
  if (typeId() != Gk_SurfaceType3::Spun) return {};
  const spline& spun = splineOf(getDef());
  const std::unique_ptr<curve> circle = sweptCircle(spun);
  if (!circle ||
      !Gk_ErrMgr::verify(is_ellipse(*circle), "xqelm2k_xqelm_tplgy.m/src/qe_surfacetag", 799)) {
    return {};
  }
  // A circle swept by a point of the profile has its centre on the axis of rotation and its normal
  // along it, which is all that the definition needs of the axis.
  const auto& axis = static_cast<const ellipse&>(*circle);
  const ZEQinterval range = spun.param_range_u();
  return {profile.IsValid() ? profile : wrapProfile(spun.as<rot_spl_sur>()->profile(), range),
          Qe_Pt3(axis.centre), Qe_Pt3(axis.normal), Qe_Domain(range)};
}

Gk_SweptSurface3Def Qe_SurfaceTag::getSweptSurface(const KVORCurve3DHandle& profile) const {
  if (typeId() != Gk_SurfaceType3::Swept) return {};
  const spline& swept = splineOf(getDef());
  const auto& sum = static_cast<const sum_spl_sur&>(swept.get_spl_sur());
  return {profile.IsValid() ? profile : wrapProfile(*sum.get_profile(0), swept.param_range_u()),
          Qe_Pt3(sum.path().eval_deriv(0))};
}

Gk_OffsetSurface3Def Qe_SurfaceTag::getOffsetSurface(const Gk_Surface3Handle& base,
                                                     const Gk_Span& span) const {
  if (typeId() != Gk_SurfaceType3::Offset) return {};
  const off_spl_sur& offset = *splineOf(getDef()).as<off_spl_sur>();
  // A base from the caller is taken as it is, and `span` then plays no part; otherwise the
  // progenitor is wrapped over `span`. The distance keeps its sign in both cases.
  if (base.IsValid()) return {base, offset.get_offset_distance()};
  const Qe_TagUse progenitor(tagOf(make_surface(offset.get_progenitor())));
  return {Gk_Surface3::Create(new Qe_BaseSurface(progenitor.get(), span)),
          offset.get_offset_distance()};
}

KVORBSplineNetDef3D Qe_SurfaceTag::getSplineSurface() const {
  KVORBSplineNetDef3D definition;
  // An inexact spline whose fit is looser than ZEQresabs has another kind, so it comes back empty
  // here; bspline() can still approximate it.
  if (typeId() == Gk_SurfaceType3::BSpline) {
    apiBlock([&] { definition = ToBSplineNetDef3D(splineOf(getDef()).sur(kStoredFit)); });
  }
  return definition;
}

bs3_surface_ptr Qe_SurfaceTag::bspline_bs3(const Gk_Span& span) {
  // The tightening comes before the conversion, so that bs3_surface_make_sur works from an
  // equation that already has the better fit.
  if (is_SPLINE(getDef())) tightenApproximation(splineOf(getDef()));
  bs3_surface_ptr made;
  apiBlock([&] {
    KVORBox3D box;
    GetBoundingBox(span, box);
    // This lifts the limits of the entity itself, so the call is not read-only. The box was taken
    // beforehand and still confines the B-spline to the span asked for.
    if (IsSubsettedConical(getDef()->equation())) getDef()->equation_for_update().unlimit();
    made.reset(bs3_surface_make_sur(getDef()->equation(), Qe_Box3(box), kAnyFit));
  });
  return made;
}

KVORBSplineNetDef3D Qe_SurfaceTag::bspline(const Gk_Span& span, Gk_SurfApproxInfoHandle* info) {
  KVORBSplineNetDef3D definition = ToBSplineNetDef3D(bspline_bs3(span).get());
  // Negating v once more brings back the equation's own parameter: a v range of -2 to 0 becomes 0
  // to 2.
  if (isTurnedAsBSpline(getDef()->equation())) definition.apply(Gk_BiLinMap::straight({}, {-1, 0}));
  // The caller learns here whether pcurves made for the surface also hold on the B-spline; for a
  // CONE they do not.
  if (info) {
    using State = Gk_SurfApproxInfo::PCurveState;
    *info =
        new Gk_SurfApproxInfo(span, is_CONE(getDef()) ? State::Invalid : State::Valid, ZEQresfit);
  }
  return definition;
}

KVORDynamicArray<Gk_SurfacePole> Qe_SurfaceTag::getPoles() const {
  const Gk_SurfaceType3 type = typeId();
  if (type == Gk_SurfaceType3::BSpline) return polesOf(splineOf(getDef()).sur(kStoredFit));
  if (type != Gk_SurfaceType3::Cone) return {};
  // A cylinder has a kind of its own, so an apex exists here. The apex is met at one u for every
  // v, so the pole spans the whole turn of v at that u.
  const Qe_Pt3 apex = as<CONE>(getDef())->equation().get_apex();
  const double u = invert(apex).u;
  return {{apex, {u, 0.0}, {u, 2 * Gk_Def::KVORPI}}};
}
