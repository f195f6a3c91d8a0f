// The surface importer's revolved and extruded branches.

#include "KVORQelmCurveImporter.h"
#include "KVORQelmSourceData.h"
#include "KVORQelmSurfaceImporter.h"
#include "kernel/geometry/analytic_surfaces.h"
#include "kernel/geometry/bs_curve.h"
#include "kernel/geometry/intcurve.h"
#include "kernel/geometry/seam.h"
#include "kernel/geometry/spl_sur.h"
#include "qe_surfapproxutil.h"
#include "toolkit/qelm/option_doc.h"

namespace {

/// Stands in for the range of a line.
constexpr ZEQinterval kFarRange(-10000, 10000);

// One swept curve as this importer uses it. A null equation marks a failed import, and both
// callers test for it before reading the map.
struct Profile {
  std::unique_ptr<curve> equation;
  /// From the source's parameter to the equation's.
  Gk_LinMap map;

  // The domain is taken by value because apply changes it in place; the caller's copy stays in
  // source parameters.
  ZEQinterval rangeOf(Gk_Domain domain) const {
    domain.apply(map);
    return {domain.low(), domain.high()};
  }
};

// Success is judged by the curve and map that the importer leaves, not by what Import returns. An
// empty Profile comes back when there is no curve, or when its parameter map has no inverse.
Profile importProfile(const KVORGeometryExporter* exporter, const KVORIdentifier& source,
                      const Gk_Domain& domain, double tolerance, const KVORMorph3D& morph) {
  KVORQelmCurveImporter importer(exporter, source, domain, tolerance, morph, /*noG1Fix=*/false,
                                 /*limitFreeCurve=*/false);
  importer.Import();
  const curve* made = importer.GetCurve();
  if (!made || !isInvertible(importer.GetParamMap())) return {};
  // A line has taken the source's parameters already.
  Profile profile{made->make_copy(), is_straight(*made) ? Gk_LinMap() : importer.GetParamMap()};
  recut_over_seam(*profile.equation, profile.rangeOf(domain));
  return profile;
}

// Cuts a range that is longer than the period; a period of 0 means the curve does not repeat, and
// the range passes unchanged. With period 6, a curve starting at 0 and a range of -1 to 8, the
// length 9 is too long, so the start becomes max(-1, 0) = 0 and the result is 0 to 6.
ZEQinterval atMostOnePeriod(const curve& profile, const ZEQinterval& range) {
  const double period = profile.param_period();
  if (period == 0 || range.length() <= period) return range;
  const double start = std::max(range.start_pt(), profile.param_range().start_pt());
  return {start, start + period};
}

/// The profile's range over `domain`, at most one period of it; endless for an endless line and
/// empty when it has no length.
ZEQinterval rangeToRevolve(const Profile& profile, const Gk_Domain& domain, bool isEndless) {
  const ZEQinterval range =
      isEndless ? kFarRange : atMostOnePeriod(*profile.equation, profile.rangeOf(domain));
  return range.length() <= Gk_Def::FuzzReal ? ZEQinterval() : range;
}

/// Whether it is a B-spline in a plane at right angles to the axis.
bool liesAcross(const curve& profile, const ZEQunit_vector& axis) {
  // Turning such a curve about the axis never leaves its plane, so no true surface of revolution
  // comes of it. A curve that is not planar yields no normal and is let through. The cross product
  // vanishes for a normal along the axis in either sense.
  if (!is_intcurve(profile)) return false;
  const auto normal = bs3_curve_planar(static_cast<const intcurve&>(profile).cur(), ZEQresabs);
  return normal && cross(*normal, axis).is_zero(ZEQresabs);
}

/// Whether it is a line or an ellipse that moving along `direction` keeps in its own line or plane.
bool sweepsNothing(const curve& profile, const ZEQvector& direction) {
  // A line is caught when it runs with or against the direction. An ellipse is caught when the
  // direction is square to its normal: a circle with normal z is kept in its plane by a move along
  // x, but not by one along z.
  if (is_straight(profile))
    return biparallel(static_cast<const straight&>(profile).direction, direction);
  return is_ellipse(profile) &&
         Gk_Func::equal(dot(static_cast<const ellipse&>(profile).normal, direction), 0,
                        Gk_Def::FuzzPos);
}

/// The profile at u, plus v times `direction`.
std::unique_ptr<surface> makeSweep(curve& profile, const ZEQvector& direction, const ZEQinterval& u,
                                   const ZEQinterval& v) {
  // The length of the direction becomes the scale of the path, so that v counts whole directions:
  // for (0, 0, 5), v = 2 lies 10 away. The path must be made before the profile is moved, as it
  // starts from the profile at v = 0.
  const straight path(profile.eval_position(u.start_pt()), normalise(direction), direction.len());
  // Brings the profile to where v begins, changing the caller's curve. With kFarRange that is
  // 10000 directions back.
  profile *= translate_transf(v.start_pt() * direction);
  return std::make_unique<spline>(
      std::make_shared<sweep_spl_sur>(profile, path, vector_law(any_perpendicular(direction)),
                                      constant_law(0), vector_law({1, 1, 1}), u, v));
}

}  // namespace

KVORResult KVORQelmSurfaceImporter::ImportRevolved() {
  KVORRevolvedData data;
  // Missing data and an unusable profile fall back to a NURBS import, while a bad root or axis
  // fails outright.
  if (exporter_->GetRevolvedSurfaceData(source_, data).IsFailure()) return ImportNurbs();
  const ZEQposition root = mappedPosition(morph_, data.point);
  const ZEQvector along = mappedVector(morph_, data.axis);
  if (!root.is_finite() || !isDirection(along)) return KVOR_RESULT_FAILURE;
  const ZEQunit_vector axis = normalise(along);

  const Gk_Domain domain = RevolvedProfileDomain(data.profile);
  const Profile profile = importProfile(exporter_, data.profile, domain, tolerance_, morph_);
  if (!profile.equation) return ImportNurbs();

  const bool isLine = is_straight(*profile.equation);
  const bool isEndless = isLine && Qe_OptionDoc::UseInfiniteCurveDomain.IsOn();
  // A null cone is no error: control goes on to the general surface of revolution below.
  if (isLine && !isEndless && Qe_OptionDoc::ApproximateSurf.IsOn())
    surface_ = MakeConeOn(*profile.equation, root, axis);
  if (surface_) {
    // The cone has been turned to the surface's own normal.
    sameSense_ = requestedSense_;
    return KVOR_RESULT_SUCCESS;
  }
  if (liesAcross(*profile.equation, axis)) return KVOR_RESULT_FAILURE;

  const ZEQinterval range = rangeToRevolve(profile, domain, isEndless);
  surface_ =
      std::make_unique<spline>(std::make_shared<rot_spl_sur>(*profile.equation, root, axis, range));
  // The old map's cross flag is read for both directions before the assignment replaces it; the
  // sense test after it reads the new map.
  map_ = Gk_BiLinMap({profile.map, !map_.isCross()}, {{}, map_.isCross()});
  if (!map_.isForward()) sameSense_ = !sameSense_;
  return KVOR_RESULT_SUCCESS;
}

// Chooses how much of the profile to import. If the source's own range is 0 to 1, a request for
// 0.2 to 0.8 is used as it is. A request for -0.5 to 0.5 is used on an ellipse, which can run past
// its ends, but gives way to 0 to 1 on another curve.
Gk_Domain KVORQelmSurfaceImporter::RevolvedProfileDomain(const KVORIdentifier& profile) const {
  Gk_Span whole(Gk_Domain(0, 1), Gk_Domain(0, 1));
  exporter_->GetSurfaceSpan(source_, whole);
  const Gk_Domain& own = whole.uDomain();
  // The requested span is in outer parameters, so the inverse map takes it back to the source's
  // before its u part is read.
  const Gk_Domain needed = span_.value_or(whole).apply(map_.inverse()).uDomain();

  auto kind = KVOR3DCurveType::Unknown;
  exporter_->GetCurveType(profile, kind);
  const bool fits =
      needed.isFinite() && (own.isContained(needed) || kind == KVOR3DCurveType::Ellipse);
  const bool unknown = !isExtent(own.low()) && !isExtent(own.high());
  return fits || unknown ? needed : own;
}

// The profile must be a line, as it is cast unchecked. The point and normal at the middle of the
// source surface are handed over with the two lines; if they cannot be evaluated, the result is
// null.
std::unique_ptr<surface> KVORQelmSurfaceImporter::MakeConeOn(const curve& profile,
                                                             const ZEQposition& root,
                                                             const ZEQunit_vector& axis) const {
  Gk_Span whole(Gk_Domain(0, 1), Gk_Domain(0, 1));
  exporter_->GetSurfaceSpan(source_, whole);
  KVORPoint3D point, normal;
  if (exporter_->GetSurfaceEvalAtParam(source_, whole.locate(0.5, 0.5), point, normal).IsFailure())
    return nullptr;
  const straight axisLine(root, axis);
  return Qe_SurfApproxUtil::makeCone(&axisLine, &static_cast<const straight&>(profile),
                                     mappedPosition(morph_, point), mappedVector(morph_, normal));
}

KVORResult KVORQelmSurfaceImporter::ImportExtruded() {
  KVORExtrudedData data;
  if (exporter_->GetExtrudedSurfaceData(source_, data).IsFailure()) return ImportNurbs();
  const ZEQvector direction = mappedVector(morph_, data.direction);
  if (!isDirection(direction)) return KVOR_RESULT_FAILURE;

  const Gk_Span needed = span_.value_or(Gk_Span()).apply(map_.inverse());
  const Profile profile =
      importProfile(exporter_, data.profile, needed.uDomain(), tolerance_, morph_);
  if (!profile.equation) return ImportNurbs();
  curve& equation = *profile.equation;
  if (sweepsNothing(equation, Qe_Pt3(data.direction).vector())) return KVOR_RESULT_SUCCESS;

  if (is_straight(equation) && Qe_OptionDoc::ApproximateSurf.IsOn()) {
    // The normal is the line's tangent crossed with the direction, so the order matters: a line
    // along x swept along y faces +z.
    surface_ = std::make_unique<plane>(equation.eval_position(0),
                                       normalise(cross(equation.eval_deriv(0), direction)));
    return KVOR_RESULT_SUCCESS;
  }

  const ZEQinterval whole = is_straight(equation) ? kFarRange : equation.param_range();
  // Without a requested span the whole profile is swept, and a line gets the far range in place of
  // its own.
  const ZEQinterval u =
      span_ ? atMostOnePeriod(equation, profile.rangeOf(needed.uDomain())) : whole;
  const ZEQinterval v = span_ ? Qe_Domain(needed.vDomain()).interval() : kFarRange;
  surface_ = makeSweep(equation, direction, u, v);
  // Only u needs a map, from the source's profile parameter to the equation's: v already counts in
  // directions, as makeSweep scales its path.
  map_ = Gk_BiLinMap::straight(profile.map, {});
  if (!map_.isForward()) sameSense_ = !sameSense_;
  return KVOR_RESULT_SUCCESS;
}
