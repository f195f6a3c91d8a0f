// What the geometry exporter hands out, read by the formulas of its interface alone, must be the
// kernel's geometry.

#include <functional>

#include "sample_geometry.h"
#include "toolkit/brep/gk_geometry_exporter.h"

namespace sample {
namespace {

using Id = KVORIdentifier;
using Point = KVORPoint3D;
using Patch = std::function<Point(double a, double b)>;

// Identifiers are issued against this object, through GetIdentifier(&exporter), and read back
// through the same one, so a query sees the ids it handed out.
const KVORGkGeometryExporter exporter;

// Runs one query and returns its output by value. A failed query is only recorded by the EXPECT:
// the caller goes on with value-initialised data, so a later mismatch may be just the echo of an
// earlier failure.
template <class Data>
Data read(KVORResult (KVORGkGeometryExporter::*query)(const Id&, Data&) const, const Id& id) {
  Data data{};
  EXPECT_EQ((exporter.*query)(id, data), KVOR_RESULT_SUCCESS);
  return data;
}
// Passing the member pointer lets the compiler deduce Data from the query's output parameter, so
// callers need not name the struct.
#define READ(query, id) read(&KVORGkGeometryExporter::query, id)

bspline::Vec vecOf(const Point& p) { return {p.x, p.y, p.z}; }
// A parameter-plane point is embedded at z = 0, which lets nurbsAt evaluate pcurves with the same
// code as space curves.
bspline::Vec vecOf(const KVORPoint2D& p) { return {p.u, p.v, 0}; }
Point pointOf(const bspline::Vec& v) { return {v.x, v.y, v.z}; }

template <class Data>
std::vector<bspline::Vec> controlPoints(const Data& data) {
  std::vector<bspline::Vec> points;
  for (const auto& point : data.points) points.push_back(vecOf(point));
  return points;
}

// Evaluates exported NURBS data at t, which must already be in the parameter of that data. The
// data holds distinct knots and their multiplicities, so they are expanded to a full knot list
// first: knots {0, 4} with multiplicities {3, 3} become 0 0 0 4 4 4.
template <class Data>
Point nurbsAt(const Data& data, double t) {
  const Numbers knots = Gk_Partition(data.degree, data.knots, data.multiplicities).knotList();
  return pointOf(bspline::Curve::make(data.degree, controlPoints(data), data.weights, knots)
                     .value()
                     .position(t));
}

// Works for an id of any surface kind used here, not just Nurbs ones, since expectSurfaceExported
// also asks for the NURBS form of analytic surfaces. The net is built once and captured by value,
// so the patch does not depend on the data read here.
Patch nurbsPatch(const Id& id) {
  const KVORNurbsSurfaceData d = READ(GetNurbsSurfaceData, id);
  const bspline::Surface net =
      bspline::Surface::make(d.uDegree, d.vDegree, d.uCount, d.vCount, controlPoints(d), d.weights,
                             Gk_Partition(d.uDegree, d.uKnots, d.uMultiplicities).knotList(),
                             Gk_Partition(d.vDegree, d.vKnots, d.vMultiplicities).knotList())
          .value();
  return [net](double a, double b) { return pointOf(net.position(a, b)); };
}

// Turns `reference` by t about `axis`, right-handed: with axis z and reference x, a quarter turn
// gives y. The two must be perpendicular and the axis a unit vector. The reference need not be a
// unit vector, and its length is kept.
Point e(const Point& reference, const Point& axis, double t) {
  return std::cos(t) * reference + std::sin(t) * cross(axis, reference);
}

// Takes the curve's own parameter and maps it to the one its formula uses before choosing the
// formula. Passing an already mapped value would apply the map twice.
Point curveAt(const Id& id, double parameter) {
  const double t = READ(GetCurveParameterization, id).apply(parameter);
  switch (READ(GetCurveType, id)) {
    case KVOR3DCurveType::Line: {
      const auto d = READ(GetLinearCurveData, id);
      return d.point + t * d.direction;
    }
    case KVOR3DCurveType::Circle: {
      const auto d = READ(GetCircularCurveData, id);
      return d.centre + d.radius * e(d.reference, d.normal, t);
    }
    case KVOR3DCurveType::Ellipse: {
      const auto d = READ(GetEllipticalCurveData, id);
      // The minor axis is not in the data and is rebuilt as cross(normal, reference), so the sign
      // of the normal decides which way the ellipse runs.
      return d.centre + d.majorRadius * std::cos(t) * d.reference +
             d.minorRadius * std::sin(t) * cross(d.normal, d.reference);
    }
    default:
      return nurbsAt(READ(GetNurbsCurveData, id), t);
  }
}

// Unit normal by central differences, a-direction cross b-direction. The common factor from the
// step width drops out in the normalisation. The patch is evaluated 1e-4 beyond the point on both
// sides, so the point must not lie on the border of its range or where a derivative vanishes.
Point normalOf(const Patch& patch, double a, double b) {
  constexpr double kStep = 1e-4;
  return cross(patch(a + kStep, b) - patch(a - kStep, b), patch(a, b + kStep) - patch(a, b - kStep))
      .Normalized();
}

struct Parameterization {
  // Takes the surface's own (u, v) to the (a, b) that its data's formula expects.
  Gk_BiLinMap map;
  /// +1 when the surface's normal is its data's, else -1.
  double sign;
};

Parameterization parameterizationOf(const Id& id) {
  Gk_BiLinMap map;
  bool sense = true;
  EXPECT_EQ(exporter.GetSurfaceParameterization(id, map, sense), KVOR_RESULT_SUCCESS);
  const KVORSurfaceType type = READ(GetSurfaceType, id);
  // For these two kinds the reported sense compares the surface's normal with the one its own (u,
  // v) directions give, while `sign` refers to (a, b). A map that reverses orientation therefore
  // flips it: sense true with a map that is not forward gives -1.
  if (type == KVORSurfaceType::Torus || type == KVORSurfaceType::Revolved)
    sense = sense == map.isForward();
  return {map, sense ? 1.0 : -1.0};
}

// Builds the surface's formula as a function of (a, b), not of its own (u, v), so callers go
// through parameterizationOf first. The surface data is read once here, while profiles are queried
// again at each evaluation.
Patch patchOf(const Id& id) {
  using std::cos, std::sin;
  switch (READ(GetSurfaceType, id)) {
    case KVORSurfaceType::Plane:
      return [d = READ(GetPlanarSurfaceData, id)](double a, double b) {
        return d.origin + a * d.reference + b * cross(d.normal, d.reference);
      };
    case KVORSurfaceType::Cylinder:
      return [d = READ(GetCylindricalSurfaceData, id)](double a, double b) {
        // b is the angle, and a runs against the axis in units of the radius: a = 1 lies one
        // radius down. With this direction the a-by-b normal points away from the axis.
        return d.centre + d.radius * (e(d.reference, d.axis, b) - a * d.axis);
      };
    case KVORSurfaceType::Cone:
      return [d = READ(GetConicalSurfaceData, id)](double a, double b) {
        // The radius shrinks or grows linearly with a while the point moves against the axis. With
        // negatedSine -0.6 and a cosine of 0.8, a = 1 leaves 0.4 of the radius, 0.8 radii down. A
        // zero sine would give the cylinder's formula.
        return d.centre + d.radius * ((1 + a * d.negatedSine) * e(d.reference, d.axis, b) -
                                      a * cos(d.halfAngle) * d.axis);
      };
    case KVORSurfaceType::Sphere:
      return [d = READ(GetSphericalSurfaceData, id)](double a, double b) {
        // a is the latitude and b the longitude, turned backwards by the minus sign. Without that
        // sign the a-by-b normal would point inwards.
        return d.centre + d.radius * (cos(a) * e(d.reference, d.axis, -b) + sin(a) * d.axis);
      };
    case KVORSurfaceType::Torus:
      return [d = READ(GetToroidalSurfaceData, id)](double a, double b) {
        // A lemon's major radius enters the formula negated. With major 1 and minor 2, a = 0 lies
        // 1 from the centre line instead of 3.
        const double major = d.type == KVORToroidalType::Lemon ? -d.majorRadius : d.majorRadius;
        return d.centre + (major + d.minorRadius * cos(a)) * e(d.reference, d.axis, -b) +
               d.minorRadius * sin(a) * d.axis;
      };
    case KVORSurfaceType::Revolved:
      return [d = READ(GetRevolvedSurfaceData, id)](double a, double b) {
        // Only the part of the arm perpendicular to the axis may turn. For axis z, an arm (3, 0,
        // 4) splits into (0, 0, 4) and (3, 0, 0), and a quarter turn gives (0, 3, 4).
        const Point arm = curveAt(d.profile, a) - d.point, along = dot(arm, d.axis) * d.axis;
        return d.point + along + e(arm - along, d.axis, b);
      };
    case KVORSurfaceType::Extruded:
      return [d = READ(GetExtrudedSurfaceData, id)](double a, double b) {
        return curveAt(d.profile, a) + b * d.direction;
      };
    case KVORSurfaceType::Offset: {
      const auto d = READ(GetOffsetSurfaceData, id);
      // The distance counts along the base surface's normal, while normalOf gives the normal of
      // the base's formula, so the base's sign corrects the step: distance 0.2 over a base with
      // sign -1 moves by -0.2. The recursion lets the base be of any kind patchOf handles.
      return [base = patchOf(d.base), by = d.distance * parameterizationOf(d.base).sign](
                 double a, double b) { return base(a, b) + by * normalOf(base, a, b); };
    }
    default:
      return nurbsPatch(id);
  }
}

const ZEQtransf kMoved = rotate_transf(0.7, {1, 2, 3}) * translate_transf({5, -3, 2});
// The reflection changes handedness. Formulas that rebuild a direction with cross(axis, reference)
// then hold only if the exported axis, sense or map accounts for it.
const ZEQtransf kMirrored = kMoved * reflect_transf({1, 1, 0});

/// Calls `check` on copies that are moved or mirrored, each plain and negated.
template <class Equation, class Check>
void forEachVariant(const Equation& original, const Check& check) {
  for (const bool mirrored : {false, true}) {
    for (const bool negated : {false, true}) {
      SCOPED_TRACE(testing::Message()
                   << original.type_name() << " mirrored " << mirrored << " negated " << negated);
      // Moving and negating change the equation in place, so they act on a fresh copy and one
      // variant does not leak into the next.
      const auto variant = original.make_copy();
      *variant *= mirrored ? kMirrored : kMoved;
      if (negated) variant->negate();
      check(*variant, negated);
    }
  }
}

void expectCurveExported(const curve& original, KVOR3DCurveType type) {
  forEachVariant(original, [&](const curve& equation, bool negated) {
    // Negating a curve also negates its parameter: what was at 0.5 is now at -0.5. The mirrored
    // domain therefore covers the same piece.
    const Gk_Domain domain = negated ? Gk_Domain(-2, 0) : Gk_Domain(0, 2);
    // The map leads from the exported curve's parameter to the equation's. With scale 2 and shift
    // 0.3, t = 0.5 must land on the equation at 1.3.
    for (const Gk_LinMap& map : {Gk_LinMap(), Gk_LinMap().reverse(), Gk_LinMap(2, 0.3)}) {
      const Id id = wrap(equation, domain, map)->GetIdentifier(&exporter);
      EXPECT_EQ(READ(GetCurveType, id), type);
      const Gk_Domain own = READ(GetCurveDomain, id);
      for (const double t : {own.low(), own.locate(0.3), own.high()}) {
        const Qe_Pt3 truth = equation.eval_position(map.apply(t));
        EXPECT_LT(gap(curveAt(id, t), truth), 1e-12);
        // The NURBS form is evaluated at t itself, with no parameterization applied, and only has
        // to be within the fitting tolerance, whereas the formula above must be exact to rounding.
        EXPECT_LT(gap(nurbsAt(READ(GetNurbsCurveData, id), t), truth), ZEQresfit);
      }
    }
  });
}

void expectPatchIs(const surface& equation, const Patch& patch, const Parameterization& given,
                   double tolerance) {
  // Both samples lie inside the span that expectSurfaceExported wraps, leaving room for the
  // difference steps in normalOf.
  for (const ZEQpar_pos& uv : {ZEQpar_pos(0.2, 0.9), ZEQpar_pos(0.55, 2.4)}) {
    const auto [a, b] = given.map.apply(Qe_Pt2(uv));
    EXPECT_LT(gap(patch(a, b), Qe_Pt3(equation.eval_position(uv))), tolerance);
    // Both normals have unit length, so a wrong sign gives about -1 and fails clearly, while the
    // differencing error stays well within the 0.999.
    EXPECT_GT(given.sign * dot(normalOf(patch, a, b), Qe_Pt3(equation.eval_normal(uv))), 0.999);
  }
}

// Offset patches carry the error of a differenced normal, of the order of the squared step (1e-8),
// which the default tolerance has room for.
void expectSurfaceExported(const surface& original, KVORSurfaceType type, double tolerance = 1e-7) {
  forEachVariant(original, [&](const surface& equation, bool) {
    const Gk_Span span({0.1, 0.6}, {0.8, 2.5});
    const Id id = wrap(equation, span)->GetIdentifier(&exporter);
    // With a wrong type patchOf would apply the wrong formula. ASSERT returns from this lambda
    // alone, so the remaining variants still run.
    ASSERT_EQ(READ(GetSurfaceType, id), type);
    const Parameterization given = parameterizationOf(id);
    expectPatchIs(equation, patchOf(id), given, tolerance);
    // The NURBS form must share (a, b) with the analytic formula, so the same parameterization
    // serves both.
    expectPatchIs(equation, nurbsPatch(id), given, ZEQresfit);

    const Id opposite = wrap(equation, span, false)->GetIdentifier(&exporter);
    EXPECT_EQ(parameterizationOf(opposite).sign, -given.sign);
    Point position, normal;
    // The evaluation takes the surface's own (u, v), so no map is applied. Its normal follows the
    // reversed wrapper and is thus opposite to the equation's.
    exporter.GetSurfaceEvalAtParam(opposite, {0.2, 0.9}, position, normal);
    EXPECT_LT(gap(-normal, Qe_Pt3(equation.eval_normal({0.2, 0.9}))), 1e-9);
  });
}

using ExportedGeometry = GeometryTest;

TEST_F(ExportedGeometry, CurvesOfEveryKind) {
  expectCurveExported(straight({1, 2, 3}, {1, 1, 0}, 2.5), KVOR3DCurveType::Line);
  expectCurveExported(ellipse({}, kZ, {3, 0, 0}), KVOR3DCurveType::Circle);
  expectCurveExported(profile(), KVOR3DCurveType::Nurbs);
  expectCurveExported(ellipse({}, kZ, {3, 0, 0}, 0.5), KVOR3DCurveType::Ellipse);
  // A ratio above 1 makes the second axis the longer one, 6 against 3, so the major axis is not
  // the one the kernel's equation starts from.
  expectCurveExported(ellipse({}, kZ, {3, 0, 0}, 2), KVOR3DCurveType::Ellipse);
}

TEST_F(ExportedGeometry, PCurvesAreCutToTheirDomainAndKeepTheirOffset) {
  const std::vector<ZEQpar_pos> points{{0, 0}, {1, 2}, {2, 0}};
  pcurve equation(bs2_curve_from_ctrlpts(2, points, Numbers{1, 3, 1}, Numbers{0, 0, 0, 4, 4, 4}), 0,
                  plane({}, kZ));
  equation += {10, 20};
  // The second domain is the first one negated. It fits the equation only because the loop body
  // ends by negating that equation.
  for (const Gk_Domain& domain : {Gk_Domain(1, 3), Gk_Domain(-3, -1)}) {
    const Id id = KVORCurve2D::Create(new Qe_BasePCurve(tagOf(new PCURVE(equation)), domain))
                      ->GetIdentifier(&exporter);
    EXPECT_EQ(READ(GetPCurveType, id), KVOR2DCurveType::Nurbs);
    const KVORNurbsPCurveData data = READ(GetNurbsPCurveData, id);
    // The kernel curve has knots at 0 and 4. The exported one must start and end at the domain's
    // ends, with no other knot between them.
    EXPECT_EQ(data.knots, (Numbers{domain.low(), domain.high()}));
    const double t = domain.locate(0.3);
    const ZEQpar_pos truth = equation.eval_position(t);
    EXPECT_LT(
        gap(nurbsAt(data, READ(GetPCurveParameterization, id).apply(t)), {truth.u, truth.v, 0}),
        1e-12);
    equation.negate();
  }
}

TEST_F(ExportedGeometry, APCurveTagGivesItsTrueSecondDerivativeAndNoBoxOfNothing) {
  const std::vector<ZEQpar_pos> points{{0, 0}, {1, 2}, {2, 0}, {4, 1}};
  pcurve equation(
      bs2_curve_from_ctrlpts(3, points, Numbers{1, 3, 1, 1}, Numbers{0, 0, 0, 0, 4, 4, 4, 4}), 0,
      plane({}, kZ));
  for (const bool reversed : {false, true}) {
    const Qe_TagUse<Qe_PCurveTag> tag(tagOf(new PCURVE(equation)));
    const double t = reversed ? -1.3 : 1.3, h = 1e-6;
    // The count includes the position, so index 2 is the second derivative.
    KVORCurveDerivatives2D derivatives(4);
    tag->eval(t, &derivatives);
    const ZEQpar_vec ahead = equation.eval_deriv(t + h), behind = equation.eval_deriv(t - h);
    const KVORPoint2D byDifference((ahead.du - behind.du) / (2 * h),
                                   (ahead.dv - behind.dv) / (2 * h));
    EXPECT_LT((derivatives[2] - byDifference).Length(), 1e-6) << reversed;
    // Rules out a curve whose second derivative is about zero, for which the comparison above
    // would prove nothing.
    EXPECT_GT(derivatives[2].Length(), 0.1);

    KVORBox2D box;
    EXPECT_TRUE(
        tag->GetBoundingBox(reversed ? Gk_Domain(-3, -1) : Gk_Domain(1, 3), box).IsSuccess());
    EXPECT_FALSE(box.isEmpty());
    // The ends are in the wrong order. The call must fail and also clear the box, which still
    // holds the result of the previous call.
    EXPECT_TRUE(tag->GetBoundingBox(Gk_Domain(3, 1), box).IsFailure());
    EXPECT_TRUE(box.isEmpty());
    equation.negate();
  }
}

TEST_F(ExportedGeometry, AnalyticSurfaces) {
  expectSurfaceExported(plane({1, 2, 3}, kZ, {2, 1, 0}), KVORSurfaceType::Plane);
  for (const bool reverseU : {false, true}) {
    for (const double sine : {0.0, 0.6, -0.6}) {
      SCOPED_TRACE(testing::Message() << "sine " << sine << " reverse u " << reverseU);
      cone conical({}, kZ, {3, 0, 0}, 1, sine, std::sqrt(1 - sine * sine), 2);
      conical.reverse_u = reverseU;
      expectSurfaceExported(conical, sine == 0 ? KVORSurfaceType::Cylinder : KVORSurfaceType::Cone);
    }
  }
  expectSurfaceExported(sphere({}, 2), KVORSurfaceType::Sphere);
  // With minor radius 2 these are a ring, a torus that crosses itself and, with the negative
  // radius, one that keeps only the inner part.
  for (const double major : {5.0, 1.0, -1.0}) {
    expectSurfaceExported(torus({}, kZ, major, 2), KVORSurfaceType::Torus);
  }
}

TEST_F(ExportedGeometry, SplineSurfaces) {
  expectSurfaceExported(spline(net()), KVORSurfaceType::Nurbs);
  expectSurfaceExported(swept(), KVORSurfaceType::Extruded);
  EXPECT_TRUE(
      READ(GetSurfaceSpan, wrap(swept())->GetIdentifier(&exporter)).uDomain().isSame({0, 2}));
  spline partlySpun = spun();
  partlySpun.limit_v({0.5, 3});
  expectSurfaceExported(partlySpun, KVORSurfaceType::Revolved);
  // This profile starts on the axis of revolution, so at parameter 0 the arm has no perpendicular
  // part to turn.
  const straight fromAxis({}, {1, 0, 1});
  expectSurfaceExported(procedural<rot_spl_sur>(fromAxis, ZEQposition(), kZ, ZEQinterval(0, 2)),
                        KVORSurfaceType::Revolved);
}

TEST_F(ExportedGeometry, OffsetSurfaces) {
  spline reversed(net());
  // The negated base has a normal opposite to its data's, which makes the sign factor in the
  // offset formula count.
  reversed.negate();
  expectSurfaceExported(procedural<off_spl_sur>(reversed, 0.2), KVORSurfaceType::Offset);
  expectSurfaceExported(procedural<off_spl_sur>(spun(), -0.1), KVORSurfaceType::Offset);
  expectSurfaceExported(procedural<off_spl_sur>(sphere({}, 2), 0.5), KVORSurfaceType::Offset);
}

TEST_F(ExportedGeometry, SurfacesOfNoKnownKindAreApproximated) {
  // The export is itself a fit here, so even the first comparison gets the fitting tolerance. Both
  // comparisons then go through nurbsPatch.
  expectSurfaceExported(cone({}, kZ, {3, 0, 0}, 0.5), KVORSurfaceType::Nurbs, ZEQresfit);
  expectSurfaceExported(procedural<off_spl_sur>(swept(), 0.1), KVORSurfaceType::Nurbs, ZEQresfit);
}

TEST_F(ExportedGeometry, AFailedQueryLeavesItsOutput) {
  const Id line = wrap(straight({}, kX), {})->GetIdentifier(&exporter);
  // The outputs start with recognisable values, so the checks at the end can tell an untouched
  // output from one that was reset.
  KVORCircleData circle;
  circle.radius = 7;
  Gk_Domain domain(1, 2);
  KVORSurfaceType type = KVORSurfaceType::Torus;
  EXPECT_EQ(exporter.GetCircularCurveData(line, circle), KVOR_RESULT_FAILURE);
  EXPECT_EQ(exporter.GetCurveDomain(line, domain), KVOR_RESULT_FAILURE);
  // A curve of the wrong kind is a plain failure, but a curve id given to a surface query, like an
  // empty id, counts as an invalid identifier.
  EXPECT_EQ(exporter.GetSurfaceType(line, type), KVOR_RESULT_INVALID_IDENTIFIER);
  EXPECT_EQ(exporter.GetCircularCurveData({}, circle), KVOR_RESULT_INVALID_IDENTIFIER);
  EXPECT_EQ(circle.radius, 7);
  EXPECT_EQ(domain.high(), 2);
  EXPECT_EQ(type, KVORSurfaceType::Torus);
}

}  // namespace
}  // namespace sample
