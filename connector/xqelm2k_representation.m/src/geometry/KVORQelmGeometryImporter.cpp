/*
 * Converts single source curves, surfaces and 2-D curves into kernel entities, without attaching
 * them to any topology. The type of the source picks a converter, which reads and checks the data
 * in source units; ConvertScaled then scales the equation and wraps it in an entity. Surfaces made
 * through ConvertSurface are remembered under their source identifier, so a later request finds
 * the same entity. The map behind this is guarded by a mutex.
 */
#include "KVORQelmGeometryImporter.h"

#include "KVORQelmSourceData.h"
#include "kernel/geometry/bs_surface.h"
#include "kernel/geometry/entities.h"
#include "kernel/geometry/smooth.h"
#include "toolkit/base/error_manager.h"

namespace {

using bspline::Form;
using Importer = KVORQelmGeometryImporter;

/// A point with two unit vectors that span a plane.
struct Frame {
  ZEQposition origin;
  ZEQunit_vector reference, axis;
};

std::optional<Frame> frameOf(const Qe_Pt3& origin, const Qe_Pt3& reference, const Qe_Pt3& axis) {
  // The vectors are checked before they are normalised on the next line.
  if (!origin.position().is_finite() || !isFrame(reference.vector(), axis.vector())) return {};
  return Frame{origin.position(), reference.unitVector(), axis.unitVector()};
}

// Also serves circles and the bases of cones, which pass one radius twice and so get ratio 1.
// Radii of 4 and 2 give ratio 0.5. On failure the result is left untouched.
KVORResult makeEllipse(const std::optional<Frame>& frame, double major, double minor,
                       ellipse& made) {
  if (!frame || !isExtent(major) || !isExtent(minor)) return KVOR_RESULT_FAILURE;
  made = ellipse(frame->origin, frame->axis, frame->reference * major, minor / major);
  return KVOR_RESULT_SUCCESS;
}

KVORResult makeCone(const std::optional<Frame>& frame, double radius, double halfAngle,
                    cone& made) {
  ellipse base;
  if (makeEllipse(frame, radius, radius, base).IsFailure() || !isExtent(std::cos(halfAngle)))
    return KVOR_RESULT_FAILURE;
  // A half angle of 0 gives sine 0 and cosine 1, which is a cylinder.
  made = cone(base, std::sin(halfAngle), std::cos(halfAngle), /*uScale=*/1);
  // Has to follow the assignment, which replaces the whole cone.
  made.reverse_u = true;
  return KVOR_RESULT_SUCCESS;
}

// Returns failure so that a converter can report and leave in one statement.
KVORResult complain(const char* text) {
  KVORError::Printf("%s", text);
  return KVOR_RESULT_FAILURE;
}

// The points stay in source units; ConvertScaled scales the finished equation.
std::vector<ZEQposition> positionsOf(const std::vector<KVORPoint3D>& points) {
  std::vector<ZEQposition> positions;
  positions.reserve(points.size());
  for (const KVORPoint3D& point : points) positions.push_back(Qe_Pt3(point).position());
  return positions;
}

/// Empty on bad data, which the kernel then refuses.
std::vector<double> fullKnots(std::span<const double> knots, std::span<const int> multiplicities) {
  std::vector<double> full;
  // The result can be ignored because the vector is cleared before the data is checked.
  Importer::BuildFullKnotVector(knots, multiplicities, full);
  return full;
}

double knotToleranceOf(const KVORNurbsSurfaceData& data) {
  double u = 0, v = 0;
  const KVORResult found = Importer::ComputeKnotTolerance(data.uKnots, u) &
                           Importer::ComputeKnotTolerance(data.vKnots, v);
  // One tolerance serves both directions, so the stricter one is taken. If either direction has
  // none, the kernel's default is used.
  return found.IsSuccess() ? std::min(u, v) : bs3_surface_knottol();
}

bs3_surface_ptr toKernel(const KVORNurbsSurfaceData& data) {
  const auto formOf = [](KVORClosureType closure) {
    // A periodic direction starts out as open too; ConvertNurbsSurface has the kernel determine
    // the form once the surface exists.
    return closure == KVORClosureType::Closed ? Form::Closed : Form::Open;
  };
  const std::vector<ZEQposition> points = positionsOf(data.points);
  // The higher degree sets the tolerance for both directions: degrees 3 and 5 give 5 * ZEQresabs.
  const auto poles =
      set_poles(points, data.uCount, data.vCount, std::max(data.uDegree, data.vDegree) * ZEQresabs);
  return bs3_surface_ptr(bs3_surface_from_ctrlpts(
      {data.uDegree, data.uCount, fullKnots(data.uKnots, data.uMultiplicities),
       formOf(data.uClosure), poles[0]},
      {data.vDegree, data.vCount, fullKnots(data.vKnots, data.vMultiplicities),
       formOf(data.vClosure), poles[1]},
      points, data.weights, ZEQresfit, knotToleranceOf(data)));
}

// These two overloads let ConvertScaled serve curves and surfaces alike.
CURVE* makeEntity(const curve& equation) { return make_curve(equation); }
SURFACE* makeEntity(const surface& equation) { return make_surface(equation); }

}  // namespace

KVORQelmGeometryImporter::KVORQelmGeometryImporter(const KVORGeometryExporter* exporter,
                                                   double scaleFactor)
    : exporter_(exporter), scaleFactor_(scaleFactor) {}

KVORQelmGeometryImporter::~KVORQelmGeometryImporter() = default;

KVORResult KVORQelmGeometryImporter::FindSurface(const Id& source, SURFACE*& found) const {
  const KVORMutex::LockGuard_t lock(surfacesMutex_);
  SURFACE* known = surfaces_.get(source);
  // An entity that the kernel has since deleted counts as unknown, so ConvertSurface makes a new
  // one.
  if (!known || known->is_lost()) return KVOR_RESULT_FAILURE;
  found = known;
  return KVOR_RESULT_SUCCESS;
}

KVORResult KVORQelmGeometryImporter::AddSurface(const Id& source, SURFACE* made) {
  const KVORMutex::LockGuard_t lock(surfacesMutex_);
  return kvorResultOf(surfaces_.add(source, made));
}

void KVORQelmGeometryImporter::ClearSurfaceMap() {
  const KVORMutex::LockGuard_t lock(surfacesMutex_);
  surfaces_.clear();
}

// The one place where the scale is applied, so the converters must not scale anything themselves.
// With a factor of 1000, a circle read with radius 0.01 becomes an entity with radius 10. The
// result is set only on success.
template <class Equation, class Entity>
KVORResult KVORQelmGeometryImporter::ConvertScaled(Converter<Equation> convert, const Id& source,
                                                   Entity*& made) const {
  Equation equation;
  if ((this->*convert)(source, equation).IsFailure()) return KVOR_RESULT_FAILURE;
  if (scaleFactor_ != 1) equation *= scale_transf(scaleFactor_);
  made = makeEntity(equation);
  return KVOR_RESULT_SUCCESS;
}

KVORResult KVORQelmGeometryImporter::ConvertCurve(const Id& source, CURVE*& made) const {
  using enum KVOR3DCurveType;
  // Without an exporter the type stays unknown, and the switch ends in failure.
  auto kind = Unknown;
  if (exporter_) exporter_->GetCurveType(source, kind);
  switch (kind) {
    case Line:
      return ConvertScaled(&Importer::ConvertLine, source, made);
    case Circle:
      return ConvertScaled(&Importer::ConvertCircle, source, made);
    case Ellipse:
      return ConvertScaled(&Importer::ConvertEllipse, source, made);
    case Nurbs:
    // An intersection curve is read through its B-spline form.
    case Intersection:
      return ConvertScaled(&Importer::ConvertNurbsCurve, source, made);
    default:
      return KVOR_RESULT_FAILURE;
  }
}

// Looks the source up before converting it. The lock is held for the look-up and for the entry,
// not for the conversion between them.
KVORResult KVORQelmGeometryImporter::ConvertSurface(const Id& source, SURFACE*& made) {
  if (FindSurface(source, made).IsSuccess()) return KVOR_RESULT_SUCCESS;
  const KVORResult result = MakeSurface(source, made);
  // Only successes are entered, so a failed source is tried again at the next request.
  if (result.IsSuccess()) AddSurface(source, made);
  return result;
}

// Tells from the type alone whether a surface is handled, without converting it. The cases have to
// match those of MakeSurface: a type added there must be added here. A true result does not
// promise that the data is usable.
bool KVORQelmGeometryImporter::TakesSurface(const Id& source) const {
  using enum KVORSurfaceType;
  auto kind = Unknown;
  if (exporter_) exporter_->GetSurfaceType(source, kind);
  switch (kind) {
    case Plane:
    case Cylinder:
    case Cone:
    case Sphere:
    case Torus:
    case Nurbs:
      return true;
    default:
      return false;
  }
}

// Without a readable parameterization the normal counts as kept.
bool KVORQelmGeometryImporter::KeepsSourceNormal(const Id& source) const {
  Gk_BiLinMap map;
  bool sense = true;
  auto kind = KVORSurfaceType::Unknown;
  if (!exporter_ || exporter_->GetSurfaceParameterization(source, map, sense).IsFailure())
    return true;
  exporter_->GetSurfaceType(source, kind);
  // For a torus the direction of the parameter map matters as well: a false sense together with a
  // map that is not forward cancels out, and the normal is kept. For the other types the sense
  // alone decides.
  return kind == KVORSurfaceType::Torus ? sense == map.isForward() : sense;
}

// Does not look at the remembered surfaces or add to them; ConvertSurface does both around this
// call.
KVORResult KVORQelmGeometryImporter::MakeSurface(const Id& source, SURFACE*& made) const {
  using enum KVORSurfaceType;
  auto kind = Unknown;
  if (exporter_) exporter_->GetSurfaceType(source, kind);
  switch (kind) {
    case Plane:
      return ConvertScaled(&Importer::ConvertPlane, source, made);
    case Cylinder:
      return ConvertScaled(&Importer::ConvertCylinder, source, made);
    case Cone:
      return ConvertScaled(&Importer::ConvertCone, source, made);
    case Sphere:
      return ConvertScaled(&Importer::ConvertSphere, source, made);
    case Torus:
      return ConvertScaled(&Importer::ConvertTorus, source, made);
    case Nurbs:
      return ConvertScaled(&Importer::ConvertNurbsSurface, source, made);
    default:
      return KVOR_RESULT_FAILURE;
  }
}

// Unlike the 3-D conversions this applies no scale, as the points are parameters on the surface.
// The equation of that surface goes into the result, so it has to exist first.
KVORResult KVORQelmGeometryImporter::ConvertPCurve(const Id& source, const SURFACE* on,
                                                   PCURVE*& made) const {
  KVORNurbsPCurveData data;
  if (!exporter_ || !source.IsValid() || !on ||
      exporter_->GetNurbsPCurveData(source, data).IsFailure())
    return KVOR_RESULT_FAILURE;
  std::vector<ZEQpar_pos> points;
  for (const KVORPoint2D& point : data.points) points.push_back(Qe_Pt2(point));
  const bs2_curve bs = bs2_curve_from_ctrlpts(
      data.degree, points, data.weights, fullKnots(data.knots, data.multiplicities),
      data.closure == KVORClosureType::Periodic ? Form::Periodic : Form::Open, ZEQresabs,
      ZEQresnor);
  if (bs) made = new PCURVE(pcurve(bs, ZEQresfit, on->equation()));
  // A null B-spline, for instance after refused knots, becomes a failure here.
  return kvorResultOf(bs);
}

KVORResult KVORQelmGeometryImporter::ConvertLine(const Id& source, straight& made) const {
  if (!exporter_) return KVOR_RESULT_FAILURE;
  KVORLineData data;
  const KVORResult read = exporter_->GetLinearCurveData(source, data);
  // Built before the read is checked, but used only if it succeeded: the test below looks at the
  // read result first.
  const Qe_Pt3 point(data.point), direction(data.direction);
  if (read.IsFailure() || !point.position().is_finite() || !isDirection(direction.vector()))
    return complain("Invalid line entity");
  made = straight(point.position(), direction.unitVector());
  return KVOR_RESULT_SUCCESS;
}

KVORResult KVORQelmGeometryImporter::ConvertCircle(const Id& source, ellipse& made) const {
  if (!exporter_) return KVOR_RESULT_FAILURE;
  KVORCircleData data;
  if (exporter_->GetCircularCurveData(source, data).IsFailure())
    return complain("Invalid circle entity");
  // An unusable frame or radius fails without a message; only a failed read is reported above.
  return makeEllipse(frameOf(data.centre, data.reference, data.normal), data.radius, data.radius,
                     made);
}

KVORResult KVORQelmGeometryImporter::ConvertEllipse(const Id& source, ellipse& made) const {
  if (!exporter_) return KVOR_RESULT_FAILURE;
  KVOREllipseData data;
  if (exporter_->GetEllipticalCurveData(source, data).IsFailure())
    return complain("Invalid ellipse entity");
  return makeEllipse(frameOf(data.centre, data.reference, data.normal), data.majorRadius,
                     data.minorRadius, made);
}

KVORResult KVORQelmGeometryImporter::ConvertNurbsCurve(const Id& source, intcurve& made) const {
  KVORNurbsCurveData data;
  if (!exporter_ || exporter_->GetNurbsCurveData(source, data).IsFailure())
    return KVOR_RESULT_FAILURE;
  const bs3_curve bs = bs3_curve_from_ctrlpts(data.degree, positionsOf(data.points), data.weights,
                                              fullKnots(data.knots, data.multiplicities));
  if (!bs) return KVOR_RESULT_FAILURE;
  // The source's closure is not passed on, so the kernel finds the form from the curve itself.
  bs3_curve_set_form(bs);
  made = intcurve(bs, ZEQresabs);
  return KVOR_RESULT_SUCCESS;
}

KVORResult KVORQelmGeometryImporter::ConvertPlane(const Id& source, plane& made) const {
  KVORPlaneData data;
  if (!exporter_ || exporter_->GetPlanarSurfaceData(source, data).IsFailure())
    return KVOR_RESULT_FAILURE;
  const auto frame = frameOf(data.origin, data.reference, data.normal);
  if (frame) made = plane(frame->origin, frame->axis, frame->reference);
  return kvorResultOf(frame.has_value());
}

KVORResult KVORQelmGeometryImporter::ConvertCylinder(const Id& source, cone& made) const {
  KVORCylinderData data;
  if (!exporter_ || exporter_->GetCylindricalSurfaceData(source, data).IsFailure())
    return KVOR_RESULT_FAILURE;
  // A cylinder is a cone with half angle 0.
  return makeCone(frameOf(data.centre, data.reference, data.axis), data.radius, 0, made);
}

KVORResult KVORQelmGeometryImporter::ConvertCone(const Id& source, cone& made) const {
  KVORConeData data;
  if (!exporter_ || exporter_->GetConicalSurfaceData(source, data).IsFailure())
    return KVOR_RESULT_FAILURE;
  // A base needs a radius to carry its major axis, so a cone given at or near its apex is
  // described from another section. With radius 0 and a half angle of 45 degrees the slope is 1
  // and the centre moves 1 along the axis; at 30 degrees it moves about 1.73. The axis is
  // normalised so that the step is a true length. All this is in source units, before the scale.
  if (data.radius < ZEQresfit) {
    // The base moves to where the radius is 1.
    const double slope = std::tan(data.halfAngle);
    if (!isExtent(slope)) return KVOR_RESULT_FAILURE;
    data.centre = data.centre + data.axis.Normalized() * ((1 - data.radius) / slope);
    data.radius = 1;
  }
  return makeCone(frameOf(data.centre, data.reference, data.axis), data.radius, data.halfAngle,
                  made);
}

KVORResult KVORQelmGeometryImporter::ConvertSphere(const Id& source, sphere& made) const {
  KVORSphereData data;
  if (!exporter_ || exporter_->GetSphericalSurfaceData(source, data).IsFailure())
    return KVOR_RESULT_FAILURE;
  const ZEQposition centre = Qe_Pt3(data.centre).position();
  if (!centre.is_finite() || !isExtent(data.radius)) return KVOR_RESULT_FAILURE;
  // The frame only places the parameter lines. The shape needs just centre and radius, so without
  // a usable frame the sphere is still made.
  const auto frame = frameOf(data.centre, data.reference, data.axis);
  made = frame ? sphere(centre, data.radius, frame->reference, frame->axis)
               : sphere(centre, data.radius);
  return KVOR_RESULT_SUCCESS;
}

KVORResult KVORQelmGeometryImporter::ConvertTorus(const Id& source, torus& made) const {
  KVORTorusData data;
  if (!exporter_ || exporter_->GetToroidalSurfaceData(source, data).IsFailure())
    return KVOR_RESULT_FAILURE;
  const auto frame = frameOf(data.centre, data.reference, data.axis);
  // The major radius only has to be finite, whereas the minor one must be a real extent.
  if (!frame || !std::isfinite(data.majorRadius) || !isExtent(data.minorRadius))
    return KVOR_RESULT_FAILURE;
  // The kernel marks a lemon torus by a negative major radius: 3 becomes -3.
  const double major = data.type == KVORToroidalType::Lemon ? -data.majorRadius : data.majorRadius;
  made = torus(frame->origin, frame->axis, major, data.minorRadius, frame->reference);
  return KVOR_RESULT_SUCCESS;
}

KVORResult KVORQelmGeometryImporter::ConvertNurbsSurface(const Id& source, spline& made) const {
  // Both limits hold for the surface as read, since the scale is applied afterwards.
  constexpr double kLargestMove = 0.001, kLargestKink = 0.01;
  KVORNurbsSurfaceData data;
  if (!exporter_ || exporter_->GetNurbsSurfaceData(source, data).IsFailure())
    return KVOR_RESULT_FAILURE;
  bs3_surface_ptr bs = toKernel(data);
  if (!bs) return KVOR_RESULT_FAILURE;
  bs3_surface_determine_form_u(bs.get());
  bs3_surface_determine_form_v(bs.get());
  const spline asRead(bs.release());
  // If smoothing gives no surface, the one that was read is used unchanged.
  made = sg_smooth_surface_at_disc(asRead, kLargestMove, kLargestKink).value_or(asRead);
  return KVOR_RESULT_SUCCESS;
}

// Repeats each knot as often as its multiplicity says: knots 0, 0.5, 1 with multiplicities 4, 1, 4
// become 0, 0, 0, 0, 0.5, 1, 1, 1, 1. On failure the result is empty, which fullKnots relies on.
KVORResult KVORQelmGeometryImporter::BuildFullKnotVector(std::span<const double> knots,
                                                         std::span<const int> multiplicities,
                                                         std::vector<double>& full) {
  full.clear();
  const auto possible = [](int multiplicity) {
    return multiplicity >= 0 && multiplicity <= bspline::kMaxDegree + 1;
  };
  // Checked before anything is inserted, since a negative multiplicity would turn into a huge
  // count. Zero is allowed and leaves its knot out; if that leaves no knots at all, the result is
  // a failure.
  if (knots.size() != multiplicities.size() || !std::ranges::all_of(multiplicities, possible))
    return KVOR_RESULT_FAILURE;
  for (std::size_t i = 0; i < knots.size(); ++i)
    full.insert(full.end(), multiplicities[i], knots[i]);
  return kvorResultOf(!full.empty());
}

// Expects the distinct knots without repetition, as a repeated value makes the smallest gap 0 and
// so a failure. The result stays a little below that gap, so that neighbouring knots are not taken
// for one, within the limits of the clamp.
KVORResult KVORQelmGeometryImporter::ComputeKnotTolerance(std::span<const double> knots,
                                                          double& tolerance) {
  constexpr double kShareOfGap = 0.95, kSmallest = 1e-10;
  tolerance = 0;
  if (knots.empty()) return KVOR_RESULT_FAILURE;
  // Starts from the whole span, so a single knot gives 0 and is refused below.
  double gap = std::abs(knots.back() - knots.front());
  for (std::size_t i = 1; i < knots.size(); ++i)
    gap = std::min(gap, std::abs(knots[i] - knots[i - 1]));
  // Written as a negation so that a gap that is not a number is refused too.
  if (!(gap > 0)) return KVOR_RESULT_FAILURE;
  // A smallest gap of 0.5 gives 0.475, which the clamp lowers to ZEQresabs. A gap of 2e-11 gives
  // 1.9e-11, which is raised to 1e-10.
  tolerance = std::clamp(gap * kShareOfGap, kSmallest, ZEQresabs);
  return KVOR_RESULT_SUCCESS;
}
