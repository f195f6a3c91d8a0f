/*
 * Pins down the conventions of the connector's value types with small worked numbers, then checks
 * how kernel curves and surfaces behave behind tags and wrappers. The ValueTypes tests use no
 * fixture, while the GeometryTags ones run in GeometryTest and turn sample equations into kernel
 * entities through tagFor or wrap. From there they cover classification, poles, derivatives,
 * entity lifetime, traversal by callbacks and translators, and surface laws. Expected values come
 * either from hand calculation or from evaluating the kernel equation directly.
 */
#include <sstream>

#include "kernel/state/api_block.h"
#include "kernel/topology/edge.h"
#include "qe_curvexltr.h"
#include "qe_gksurfacelaw.h"
#include "sample_geometry.h"
#include "toolkit/geometry/line.h"
#include "toolkit/qelm/option_doc.h"

namespace sample {
namespace {

// In calls such as tagFor(x)->getPoles() the returned use is a temporary that lasts to the end of
// the full expression. Keep it in a variable when the tag is needed for longer.
Qe_TagUse<Qe_SurfaceTag> tagFor(const surface& equation) {
  return Qe_TagUse(tagOf(make_surface(equation)));
}

Qe_TagUse<Qe_CurveTag> tagFor(const curve& equation) {
  return Qe_TagUse(tagOf(make_curve(equation)));
}

TEST(ValueTypes, AMorphAndItsKernelTransformAgree) {
  const Qe_Morph morph = KVORMorph3D({{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}, {1, 2, 3}, 2);
  // The matrix rows turn (1, 0, 0) into (0, 1, 0), the scale makes it (0, 2, 0) and the shift
  // gives (1, 4, 3). Passing true treats the input as a vector and leaves out the shift.
  EXPECT_EQ(KVORPoint3D(1, 0, 0).Transform(morph), KVORPoint3D(1, 4, 3));
  EXPECT_EQ(KVORPoint3D(1, 0, 0).Transform(morph, true), KVORPoint3D(0, 2, 0));
  EXPECT_EQ(ZEQposition(1, 0, 0) * morph.transform(), ZEQposition(1, 4, 3));
  EXPECT_EQ(Qe_Morph(morph.transform()).mapPosition({1, 0, 0}), KVORPoint3D(1, 4, 3));
}

TEST(ValueTypes, PointsDoTheirArithmeticInPlace) {
  KVORPoint2D p(3, -4);
  EXPECT_EQ(KVORPoint2D::GetDimension(), 2);
  EXPECT_EQ(KVORPoint3D::GetDimension(), 3);
  EXPECT_EQ(KVORPoint2D(p).Negate(), KVORPoint2D(-3, 4));
  // The operations change the object they are called on and can be chained, so a copy of p is
  // used: (6, -8), then (7, -7), then (7, -9).
  EXPECT_EQ(KVORPoint2D(p).Multiply(2).Add({1, 1}).Substract({0, 2}), KVORPoint2D(7, -9));
  // Dividing by zero is refused and must leave the point as it was.
  EXPECT_FALSE(p.Divide(0));
  EXPECT_EQ(p, KVORPoint2D(3, -4));
  EXPECT_TRUE(p.Divide(2));
  EXPECT_EQ(p, KVORPoint2D(1.5, -2));
  EXPECT_EQ(KVORPoint3D(1, 2, 3).CopyIn({4, 5, 6}).Negate(), KVORPoint3D(-4, -5, -6));

  // A 2D morph takes its origin first, then the images of the two axes: (1, 1) goes to (10, 20) +
  // (0, 2) + (-1, 0) = (9, 22).
  const KVORMorph2D morph{{10, 20}, {0, 2}, {-1, 0}};
  EXPECT_EQ(KVORPoint2D(1, 1).Transform(morph), KVORPoint2D(9, 22));
  EXPECT_EQ(KVORPoint2D(1, 1).Transform(morph, true), KVORPoint2D(-1, 2));
  // Affine matrices are given by rows, unlike the axis images of the 2D morph above. Read as
  // columns, this one would give (2, -1).
  EXPECT_EQ(KVORPoint2D(1, 2).Transform(KVORAffine2D({0, -1}, {1, 0})), KVORPoint2D(-2, 1));
  EXPECT_EQ(KVORPoint3D(1, 2, 3).Transform(KVORAffine3D({0, 0, 1}, {1, 0, 0}, {0, 1, 0})),
            KVORPoint3D(3, 1, 2));

  std::ostringstream text;
  KVORPoint3D(1, -2, 0.5).Dump(text);
  KVORPoint2D(7, 8).Dump(text);
  EXPECT_EQ(text.str(), "(1, -2, 0.5)(7, 8)");
}

TEST(ValueTypes, BoxesGrowMapAndCompare) {
  // Corners that bound nothing make no box, whether given to the constructor or to Set.
  EXPECT_TRUE(KVORBox3D({1, 1, 1}, {0, 0, 0}).isEmpty());
  EXPECT_TRUE(KVORBox3D({0, 0, 0}, {1, std::nan(""), 1}).isEmpty());
  KVORBox2D flat;
  EXPECT_TRUE(flat.Set({1, 1}, {0, 0}).IsFailure());
  EXPECT_TRUE(flat.isEmpty());
  EXPECT_TRUE(flat.Set({0, 0}, {2, 1}).IsSuccess());
  EXPECT_EQ(KVORBox2D::GetDimension(), 2);

  KVORBox3D box;
  // Extending an empty box makes it the point itself, so no corner at the origin creeps in. The
  // low z of 3 below comes from this point.
  box.ExtendTo(KVORPoint3D(1, 2, 3));
  box.ExtendTo(KVORBox3D({-1, 0, 5}, {0, 4, 6}));
  EXPECT_EQ(box.low(), KVORPoint3D(-1, 0, 3));
  EXPECT_EQ(box.high(), KVORPoint3D(1, 4, 6));
  EXPECT_TRUE(box.isContained(KVORPoint3D(0, 1, 4)));
  EXPECT_FALSE(box.isContained(KVORPoint3D(0, 1, 7)));
  EXPECT_TRUE(box.isContained(KVORBox3D({0, 0, 3}, {1, 1, 4})));
  // An empty box is contained in nothing, and it contains nothing either.
  EXPECT_FALSE(box.isContained(KVORBox3D()));
  EXPECT_FALSE(KVORBox3D().isContained(KVORPoint3D()));

  KVORBox3D grown = box;
  grown.expand(0.5);
  EXPECT_TRUE(grown.isEqual(KVORBox3D({-1.5, -0.5, 2.5}, {1.5, 4.5, 6.5}), 1e-15));
  EXPECT_FALSE(grown.isEqual(box, 0.4));
  // Shrinking by more than half the width would put low above high. The result must be an empty
  // box, not an inverted one.
  grown.expand(-10);
  EXPECT_TRUE(grown.isEmpty());

  // A quarter turn about z, then doubled and moved: the box of the mapped corners.
  KVORBox3D turned({0, 0, 0}, {1, 2, 3});
  turned.apply(KVORMorph3D({{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}, {10, 0, 0}, 2));
  // The turn takes x to -y, so x covers -2..0. Doubling gives -4..0 and the shift gives 6..10.
  EXPECT_TRUE(turned.isEqual(KVORBox3D({6, 0, 0}, {10, 2, 6}), 1e-12));
}

TEST(ValueTypes, AMorphInvertsAndComposes) {
  const KVORMorph3D turn({{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}, {1, 2, 3}, 2);
  const KVORMorph3D shear({{1, 0.5, 0}, {0, 1, 0}, {0, 0, 1}}, {-4, 0, 1}, 0.5);
  KVORMorph3D undone = turn;
  ASSERT_TRUE(undone.Inverse());
  const KVORPoint3D p(0.3, -1.2, 2.5);
  EXPECT_LT((KVORPoint3D(p).Transform(turn).Transform(undone) - p).Length(), 1e-14);
  // The product must be the identity as a whole, including scale and shift, not only for the
  // sample point.
  EXPECT_TRUE(KVORMorph3D(turn).Multiply(undone).isEqual(KVORMorph3D(), 1e-14));

  // a.Multiply(b) applies a first and b second. The check further down that the swapped product
  // differs guards this order.
  const KVORMorph3D both = KVORMorph3D(turn).Multiply(shear);
  EXPECT_LT(
      (KVORPoint3D(p).Transform(both) - KVORPoint3D(p).Transform(turn).Transform(shear)).Length(),
      1e-14);
  EXPECT_FALSE(both.isEqual(KVORMorph3D(shear).Multiply(turn), 1e-3));

  for (KVORMorph3D singular :
       {KVORMorph3D(0), KVORMorph3D({{1, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {})}) {
    const KVORMorph3D before = singular;
    EXPECT_FALSE(singular.Inverse());
    EXPECT_TRUE(singular.isEqual(before, 0));
  }
}

TEST(ValueTypes, ADomainGoesBackBoundedWhereItIs) {
  // In the end condition, bit 1 stands for a lower bound and bit 2 for an upper one, so 3 is
  // bounded on both sides.
  for (const auto& [type, ends] : {std::pair(interval_finite, 3),
                                   {interval_finite_below, 1},
                                   {interval_finite_above, 2},
                                   {interval_infinite, 0}}) {
    const Qe_Domain domain = ZEQinterval(type, 2, 5);
    EXPECT_EQ(domain.endCondition(), ends);
    EXPECT_EQ(domain.isContained(9), !(ends & 2));
    // Negation swaps the ends: 2..5 becomes -5..-2, and -9 lies beyond the end that was the upper
    // one. The original's upper bit therefore still decides.
    EXPECT_EQ((-domain).isContained(-9), !(ends & 2));
    EXPECT_EQ(domain.interval(), ZEQinterval(type, 2, 5));
    EXPECT_EQ(domain.interval().type(), type);
  }
}

TEST(ValueTypes, CrossedMapsComposeInvertAndConvert) {
  const auto crossed = Gk_BiLinMap::crossed({2, 1}, {-4, 0});
  const auto plain = Gk_BiLinMap::straight({3, 0}, {1, 5});
  // A crossed map takes its first result from v and its second from u: -4 * 2 + 0 = -8 and 2 * 1 +
  // 1 = 3.
  EXPECT_EQ(crossed.apply({1, 2}), KVORPoint2D(-8, 3));
  EXPECT_EQ(crossed.inverse().apply({-8, 3}), KVORPoint2D(1, 2));
  // The crossed map acts first and the plain one on its result: 3 * -8 + 0 = -24 and 1 * 3 + 5 =
  // 8.
  EXPECT_EQ(Gk_BiLinMap(crossed).compose(plain).apply({1, 2}), KVORPoint2D(-24, 8));
  // Swapping the axes and the one negative scale each reverse orientation, so together they keep
  // it.
  EXPECT_TRUE(crossed.isForward());
  const ZEQpar_transf transform = Qe_BiLinMap(crossed);
  // The kernel's scales and shifts belong to the output coordinate, so the factor applied to v
  // appears as u_scale.
  EXPECT_EQ(transform.u_scale, -4);
  EXPECT_EQ(transform.v_shift, 1);
}

using GeometryTags = GeometryTest;

TEST_F(GeometryTags, SurfaceKindsAndApproximation) {
  using enum Gk_SurfaceType3;
  const auto blend = [](double fit) {
    return procedural<net_spl_sur>(net(), rb_blend_spl_sur_id, fit);
  };
  // Being approximated does not follow from the kind: a swept surface keeps its own kind and still
  // counts as approximated.
  const auto expectKind = [](const surface& equation, Gk_SurfaceType3 type, bool approximated) {
    EXPECT_EQ(tagFor(equation)->typeId(), type);
    EXPECT_EQ(tagFor(equation)->isApproximated(), approximated) << static_cast<int>(type);
  };
  expectKind(cone({}, kZ, kX), Cylinder, false);
  expectKind(cone({}, kZ, kX, 0.5), None, true);
  expectKind(spun(), Spun, false);
  expectKind(swept(), Swept, true);
  expectKind(procedural<off_spl_sur>(spun(), 0.1), Offset, false);
  // An offset keeps its kind over the spun base but not over the swept one, which is itself
  // approximated.
  expectKind(procedural<off_spl_sur>(swept(), 0.1), None, true);
  // The fit tolerance decides: half of ZEQresabs still passes as a B-spline, ten times it does
  // not.
  expectKind(blend(ZEQresabs / 2), BSpline, true);
  expectKind(blend(ZEQresabs * 10), None, true);

  // The option is on for the rest of this scope, so the checks that need the default have to stay
  // above it.
  const KVORScopedOption splinesOnly(Qe_OptionDoc::ExportSplineOnly, true);
  expectKind(spline(net()), BSpline, false);
  expectKind(spun(), None, true);
}

TEST_F(GeometryTags, PolesSpanTheRealParameterRange) {
  const auto poles =
      tagFor(spline(net({{0, 0, 0}, {0, 0, 0}, {2, -1, 1}, {2, 1, 1}, {4, 0, 0}, {4, 0, 0}})))
          ->getPoles();
  ASSERT_EQ(poles.size(), 2u);
  EXPECT_EQ(poles[1].point, KVORPoint3D(4, 0, 0));
  EXPECT_EQ(poles[1].start, KVORPoint2D(2, 0));
  // The last two control points coincide, so the edge u = 2 is a single point. The pole must cover
  // the full v range of that edge, 0 to 3.
  EXPECT_EQ(poles[1].end, KVORPoint2D(2, 3));

  const auto apex = tagFor(cone({}, kZ, {3, 0, 0}, 1, 0.6, 0.8))->getPoles();
  ASSERT_EQ(apex.size(), 1u);
  // The radius 3 shrinks by 0.6 for each 0.8 along the axis, so the apex lies 3 * 0.8 / 0.6 = 4
  // below the base.
  EXPECT_LT(gap(apex[0].point, {0, 0, -4}), 1e-12);
  EXPECT_TRUE(tagFor(cone({}, kZ, kX))->getPoles().empty());
}

TEST_F(GeometryTags, CurvesGiveAsManyDerivativesAsAsked) {
  const auto circle = tagFor(ellipse({}, kZ, {2, 0, 0}));
  // The point and derivatives of a circle of radius 2 at angle 0 repeat after four, so the fifth
  // entry equals the first.
  const KVORCurveDerivatives3D all{{2, 0, 0}, {0, 2, 0}, {-2, 0, 0}, {0, -2, 0}, {2, 0, 0}};
  for (const std::size_t count : {1, 2, 3, 5}) {
    KVORCurveDerivatives3D derivatives(count);
    EXPECT_EQ(circle->eval(0, &derivatives), all[0]);
    for (std::size_t i = 0; i < count; ++i) EXPECT_LT(gap(derivatives[i], all[i]), 1e-14);
  }
  EXPECT_NEAR(circle->principalRange().length(), 2 * KVORPI, 1e-14);
  // A ratio this close to 1 must not be rounded to a circle.
  EXPECT_EQ(tagFor(ellipse({}, kZ, kX, 0.9999999))->typeId(), KVORCurveType::Ellipse);
  EXPECT_EQ(tagFor(ellipse({}, kZ, kX, 2))->getEllipse().majorAxis, KVORPoint3D(0, 2, 0));
}

TEST_F(GeometryTags, AnEntityLivesAsLongAsItsWrappers) {
  CURVE* entity = make_curve(profile());
  KVORBaseCurve3DHandle wrapper = new Qe_BaseCurve(tagOf(entity), {0, 1});
  EXPECT_NE(wrapper->clone()->GetPersistentIdentifier(), wrapper->GetPersistentIdentifier());
  KVORIdentifier identifier = KVORCurve3D::Create(wrapper)->GetIdentifier(nullptr);
  // The wrapper goes first, to show that the identifier alone keeps the entity. Only when that is
  // cleared too may the entity be lost.
  wrapper = nullptr;
  EXPECT_FALSE(entity->is_lost());
  identifier = {};
  EXPECT_TRUE(entity->is_lost());
}

TEST_F(GeometryTags, EveryTraversalPassesTheSameBaseSurface) {
  struct : Gk_SurfaceCallback3 {
    void doCallback(const Gk_OffsetSurface3Def& offset, bool) override {
      bases.push_back(offset.base);
    }
    // Holding handles keeps the bases alive between traversals, so equal addresses mean the same
    // object and not reused memory.
    std::vector<Gk_Surface3Handle> bases;
  } callback;
  const Gk_Surface3Handle offset = wrap(procedural<off_spl_sur>(spun(), 0.1));
  offset->traverse(callback);
  offset->traverse(callback);
  // A surface without a tag makes no callback, so the count below stays at the two real
  // traversals.
  Qe_BaseSurface(nullptr, {}).traverse(&callback);
  ASSERT_EQ(callback.bases.size(), 2u);
  EXPECT_EQ(callback.bases[0].get(), callback.bases[1].get());
}

TEST_F(GeometryTags, SurfaceLimitsApplyToBSplinesAlone) {
  const KVORScopedOption limits(Qe_OptionDoc::UseSurfaceLimits, true);
  const Gk_Span span({0, 1}, {1, 2});
  // The wrapper spans only v from 1 to 2, but the B-spline of its base must still cover the net's
  // whole range, 0 to 3.
  EXPECT_TRUE(wrap(spline(net()), span)->base().bspline().getSpan().vDomain().isSame({0, 3}));
  EXPECT_TRUE(wrap(spun(), span)->base().bspline().isDefined());
}

TEST_F(GeometryTags, TheTranslatorFollowsMapAndMorph) {
  const KVORMorph3D morph({}, {0, 0, 1}, 3);
  const KVORCurve3DHandle line =
      KVORCurve3D::Create(new KVORLine3D({1, 0, 0}, {0, 5, 0}), {-2, 0.5});
  for (const KVORCurve3DHandle& source : {line, wrap(ellipse({1, 0, 0}, kZ, kX, 0.5), {})}) {
    auto translator = std::make_unique<Qe_CurveTranslator>(Gk_Domain(0, 1), ZEQresfit, morph);
    source->traverse(*translator);
    const Qe_CurveTranslator copy = *translator;
    // Destroying the original before the copy is used shows that the copy does not depend on it.
    translator.reset();
    EXPECT_LT(gap(copy.getData()->eval(0.7), morph.mapPosition(source->eval(0.7))), 1e-14);
  }
  Qe_CurveTranslator translator({0, 1}, ZEQresfit, {});
  wrap(profile(), {0, 1})->traverse(translator);
  // For this spline source the translator provides no curve object, so callers must be ready for
  // null.
  EXPECT_EQ(translator.getCurve(), nullptr);
}

TEST_F(GeometryTags, TheCreatorMovesAReversalOntoItsEdge) {
  EDGE* edge = new EDGE;
  Qe_CurveCreator creator(tagOf(edge), {0, 1}, {});
  creator.getMap() = Gk_LinMap(2, 0).reverse();
  // The reversal leaves the map and becomes the edge's sense, while the scale is inverted from 2
  // to 0.5.
  creator.preProcessMap();
  EXPECT_EQ(edge->sense(), REVERSED);
  EXPECT_EQ(creator.getMap(), Gk_LinMap(0.5, 0));
  edge->lose();
}

/// What a law of (u, v) answers there, as a point.
KVORPoint3D valueOf(const law& rule, double u, double v) {
  const double uv[] = {u, v};
  // There is room for three values, so the law passed in must answer a point or vector.
  double answer[3];
  rule.evaluate(uv, answer);
  return KVORPoint3D(answer[0], answer[1], answer[2]);
}

TEST_F(GeometryTags, ALawNeverAnswersFromAnUnfilledCache) {
  const spline equation(net());
  const Qe_GkSurfaceLaw position(wrap(equation));
  // The first question to the fresh law is for a derivative at (0, 0). A cache that starts with
  // zeroed parameters would take this for a hit and answer with values it had not computed.
  EXPECT_EQ(valueOf(*position.deriv(1), 0, 0), Qe_Pt3(equation.eval({0, 0}).dv));
  EXPECT_EQ(valueOf(position, 1, 2), Qe_Pt3(equation.eval({1, 2}).position));
  EXPECT_EQ(valueOf(*position.deriv(0)->deriv(0), 1, 2), Qe_Pt3(equation.eval({1, 2}).duu));
  // Indices 0 and 1 stand for u and v. A law of two variables has no third, so the answer is null.
  EXPECT_EQ(position.deriv(2), nullptr);
}

TEST_F(GeometryTags, ALawAnswersThirdDerivativesAndRefusesWhatTheSurfaceCannotGive) {
  const torus ring({1, 2, 3}, kZ, 5, 2);
  const Qe_GkSurfaceLaw position(wrap(ring));
  // Each third derivative against a central difference of the kernel's second derivatives.
  const double u = 0.7, v = 1.9, h = 1e-5;
  const auto second = [&](double du, double dv) { return ring.evaluate({u + du, v + dv}, 2); };
  // `field` is a pointer to a member of the kernel's result, so one lambda differences whichever
  // second derivative it is given.
  const auto byU = [&](auto field) {
    return Qe_Pt3((second(h, 0).*field - second(-h, 0).*field) / (2 * h));
  };
  const auto byV = [&](auto field) {
    return Qe_Pt3((second(0, h).*field - second(0, -h).*field) / (2 * h));
  };
  const std::unique_ptr<law> uu = position.deriv(0)->deriv(0), uv = position.deriv(0)->deriv(1),
                             vv = position.deriv(1)->deriv(1);
  EXPECT_LT(gap(valueOf(*uu->deriv(0), u, v), byU(&surface_point::duu)), 1e-6);
  EXPECT_LT(gap(valueOf(*uu->deriv(1), u, v), byV(&surface_point::duu)), 1e-6);
  EXPECT_LT(gap(valueOf(*vv->deriv(0), u, v), byU(&surface_point::dvv)), 1e-6);
  EXPECT_LT(gap(valueOf(*vv->deriv(1), u, v), byV(&surface_point::dvv)), 1e-6);
  // Makes sure the third derivative is not simply zero, which would make its comparison above
  // empty.
  EXPECT_GT(valueOf(*uu->deriv(0), u, v).Length(), 0.1);

  // The kernel evaluates three orders: a fourth is an error, not a zero.
  const outcome fourth = apiBlock([&] { valueOf(*uv->deriv(0)->deriv(1), u, v); });
  // uv is already of second order, and two more derivatives ask for the fourth. The error arises
  // when the law is evaluated, and the API block turns it into an outcome.
  EXPECT_FALSE(fourth.ok());
}

}  // namespace
}  // namespace sample
