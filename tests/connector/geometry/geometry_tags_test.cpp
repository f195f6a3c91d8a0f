#include "kernel/topology/edge.h"
#include "qe_curvexltr.h"
#include "qe_gksurfacelaw.h"
#include "sample_geometry.h"
#include "toolkit/geometry/line.h"
#include "toolkit/qelm/option_doc.h"

namespace sample {
namespace {

Qe_TagUse<Qe_SurfaceTag> tagFor(const surface& equation) {
  return Qe_TagUse(tagOf(make_surface(equation)));
}

Qe_TagUse<Qe_CurveTag> tagFor(const curve& equation) {
  return Qe_TagUse(tagOf(make_curve(equation)));
}

TEST(ValueTypes, AMorphAndItsKernelTransformAgree) {
  const Qe_Morph morph = KVORMorph3D({{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}, {1, 2, 3}, 2);
  EXPECT_EQ(KVORPoint3D(1, 0, 0).Transform(morph), KVORPoint3D(1, 4, 3));
  EXPECT_EQ(KVORPoint3D(1, 0, 0).Transform(morph, true), KVORPoint3D(0, 2, 0));
  EXPECT_EQ(ZEQposition(1, 0, 0) * morph.transform(), ZEQposition(1, 4, 3));
  EXPECT_EQ(Qe_Morph(morph.transform()).mapPosition({1, 0, 0}), KVORPoint3D(1, 4, 3));
}

TEST(ValueTypes, OnlyAFiniteDomainGoesBackBounded) {
  for (const auto& [type, ends] : {std::pair(interval_finite, 3),
                                   {interval_finite_below, 1},
                                   {interval_finite_above, 2},
                                   {interval_infinite, 0}}) {
    const Qe_Domain domain = ZEQinterval(type, 2, 5);
    EXPECT_EQ(domain.endCondition(), ends);
    EXPECT_EQ(domain.isContained(9), !(ends & 2));
    EXPECT_EQ((-domain).isContained(-9), !(ends & 2));
    EXPECT_EQ(domain.interval(), ends == 3 ? ZEQinterval(2, 5) : ZEQinterval::unbounded());
  }
}

TEST(ValueTypes, CrossedMapsComposeInvertAndConvert) {
  const auto crossed = Gk_BiLinMap::crossed({2, 1}, {-4, 0});
  const auto plain = Gk_BiLinMap::straight({3, 0}, {1, 5});
  EXPECT_EQ(crossed.apply({1, 2}), KVORPoint2D(-8, 3));
  EXPECT_EQ(crossed.inverse().apply({-8, 3}), KVORPoint2D(1, 2));
  EXPECT_EQ(Gk_BiLinMap(crossed).compose(plain).apply({1, 2}), KVORPoint2D(-24, 8));
  EXPECT_TRUE(crossed.isForward());
  const ZEQpar_transf transform = Qe_BiLinMap(crossed);
  EXPECT_EQ(transform.u_scale, -4);
  EXPECT_EQ(transform.v_shift, 1);
}

using GeometryTags = GeometryTest;

TEST_F(GeometryTags, SurfaceKindsAndApproximation) {
  using enum Gk_SurfaceType3;
  const auto blend = [](double fit) {
    return procedural<net_spl_sur>(net(), rb_blend_spl_sur_id, fit);
  };
  const auto expectKind = [](const surface& equation, Gk_SurfaceType3 type, bool approximated) {
    EXPECT_EQ(tagFor(equation)->typeId(), type);
    EXPECT_EQ(tagFor(equation)->isApproximated(), approximated) << static_cast<int>(type);
  };
  expectKind(cone({}, kZ, kX), Cylinder, false);
  expectKind(cone({}, kZ, kX, 0.5), None, true);
  expectKind(spun(), Spun, false);
  expectKind(swept(), Swept, true);
  expectKind(procedural<off_spl_sur>(spun(), 0.1), Offset, false);
  expectKind(procedural<off_spl_sur>(swept(), 0.1), None, true);
  expectKind(blend(ZEQresabs / 2), BSpline, true);
  expectKind(blend(ZEQresabs * 10), None, true);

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
  EXPECT_EQ(poles[1].end, KVORPoint2D(2, 3));

  const auto apex = tagFor(cone({}, kZ, {3, 0, 0}, 1, 0.6, 0.8))->getPoles();
  ASSERT_EQ(apex.size(), 1u);
  EXPECT_LT(gap(apex[0].point, {0, 0, -4}), 1e-12);
  EXPECT_TRUE(tagFor(cone({}, kZ, kX))->getPoles().empty());
}

TEST_F(GeometryTags, CurvesGiveAsManyDerivativesAsAsked) {
  const auto circle = tagFor(ellipse({}, kZ, {2, 0, 0}));
  const KVORCurveDerivatives3D all{{2, 0, 0}, {0, 2, 0}, {-2, 0, 0}, {0, -2, 0}, {2, 0, 0}};
  for (const std::size_t count : {1, 2, 3, 5}) {
    KVORCurveDerivatives3D derivatives(count);
    EXPECT_EQ(circle->eval(0, &derivatives), all[0]);
    for (std::size_t i = 0; i < count; ++i) EXPECT_LT(gap(derivatives[i], all[i]), 1e-14);
  }
  EXPECT_NEAR(circle->principalRange().length(), 2 * KVORPI, 1e-14);
  EXPECT_EQ(tagFor(ellipse({}, kZ, kX, 0.9999999))->typeId(), KVORCurveType::Ellipse);
  EXPECT_EQ(tagFor(ellipse({}, kZ, kX, 2))->getEllipse().majorAxis, KVORPoint3D(0, 2, 0));
}

TEST_F(GeometryTags, AnEntityLivesAsLongAsItsWrappers) {
  CURVE* entity = make_curve(profile());
  KVORBaseCurve3DHandle wrapper = new Qe_BaseCurve(tagOf(entity), {0, 1});
  EXPECT_NE(wrapper->clone()->GetPersistentIdentifier(), wrapper->GetPersistentIdentifier());
  KVORIdentifier identifier = KVORCurve3D::Create(wrapper)->GetIdentifier(nullptr);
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
    std::vector<Gk_Surface3Handle> bases;
  } callback;
  const Gk_Surface3Handle offset = wrap(procedural<off_spl_sur>(spun(), 0.1));
  offset->traverse(callback);
  offset->traverse(callback);
  Qe_BaseSurface(nullptr, {}).traverse(&callback);
  ASSERT_EQ(callback.bases.size(), 2u);
  EXPECT_EQ(callback.bases[0].get(), callback.bases[1].get());
}

TEST_F(GeometryTags, SurfaceLimitsApplyToBSplinesAlone) {
  const KVORScopedOption limits(Qe_OptionDoc::UseSurfaceLimits, true);
  const Gk_Span span({0, 1}, {1, 2});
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
    translator.reset();
    EXPECT_LT(gap(copy.getData()->eval(0.7), morph.mapPosition(source->eval(0.7))), 1e-14);
  }
  Qe_CurveTranslator translator({0, 1}, ZEQresfit, {});
  wrap(profile(), {0, 1})->traverse(translator);
  EXPECT_EQ(translator.getCurve(), nullptr);
}

TEST_F(GeometryTags, TheCreatorMovesAReversalOntoItsEdge) {
  EDGE* edge = new EDGE;
  Qe_CurveCreator creator(tagOf(edge), {0, 1}, {});
  creator.getMap() = Gk_LinMap(2, 0).reverse();
  creator.preProcessMap();
  EXPECT_EQ(edge->sense(), REVERSED);
  EXPECT_EQ(creator.getMap(), Gk_LinMap(0.5, 0));
  edge->lose();
}

TEST_F(GeometryTags, ALawNeverAnswersFromAnUnfilledCache) {
  const spline equation(net());
  const Qe_GkSurfaceLaw position(wrap(equation));
  const auto valueOf = [](const law& rule, double u, double v) {
    const double uv[] = {u, v};
    double answer[3];
    rule.evaluate(uv, answer);
    return KVORPoint3D(answer[0], answer[1], answer[2]);
  };
  EXPECT_EQ(valueOf(*position.deriv(1), 0, 0), Qe_Pt3(equation.eval({0, 0}).dv));
  EXPECT_EQ(valueOf(position, 1, 2), Qe_Pt3(equation.eval({1, 2}).position));
  EXPECT_EQ(valueOf(*position.deriv(0)->deriv(0), 1, 2), Qe_Pt3(equation.eval({1, 2}).duu));
  EXPECT_EQ(position.deriv(2), nullptr);
}

}  // namespace
}  // namespace sample
