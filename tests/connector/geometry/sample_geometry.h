/*
 * Builds small curves and surfaces of known shape and hands them to tests either as bare kernel
 * equations or behind handles. The `wrap` overloads make a kernel entity from an equation, refer
 * to it by tag and put a handle over it. A test that wraps something needs `GeometryTest`, whose
 * teardown frees such entities once their handles are gone.
 */
#pragma once

#include <gtest/gtest.h>

#include "kernel/geometry/bs_surface.h"
#include "kernel/geometry/entities.h"
#include "kernel/geometry/spl_sur.h"
#include "qe_curve.h"
#include "qe_pcurve.h"
#include "qe_surface.h"
#include "qe_tags.h"
#include "qe_value_types.h"

namespace sample {

using Numbers = std::vector<double>;

inline const ZEQunit_vector kX(1, 0, 0), kZ(0, 0, 1);

/// A rational cubic in the plane y = 0, clear of the z axis, over [0, 2].
inline intcurve profile(double fit = 0) {
  // Five points of degree 3 need 5 + 3 + 1 = 9 knots; the single one at 0.7 splits the curve into
  // two unequal spans.
  const std::vector<ZEQposition> points{{2, 0, 0}, {3, 0, 1}, {2.5, 0, 2}, {2, 0, 3}, {3, 0, 4}};
  return intcurve(bs3_curve_from_ctrlpts(3, points, Numbers{1, 2, 1, 1, 1},
                                         Numbers{0, 0, 0, 0, 0.7, 2, 2, 2, 2}),
                  fit);
}

/// A quadratic by linear net over [0, 2] x [0, 3].
inline bs3_surface net(const std::vector<ZEQposition>& points = {
                           {0, 0, 0}, {0, 4, 0}, {2, 0, 1}, {2, 4, 2}, {4, 0, 0}, {4, 4, 0}}) {
  // Points and weights run along v first, so the weights 1, 1, 2, 2, 1, 1 favour the middle row in
  // u. Other `points` must also number 3 x 2 = 6.
  return bs3_surface_from_ctrlpts({2, 3, Numbers{0, 0, 0, 2, 2, 2}}, {1, 2, Numbers{0, 0, 3, 3}},
                                  points, Numbers{1, 1, 2, 2, 1, 1});
}

template <class Definition, class... Arguments>
spline procedural(const Arguments&... arguments) {
  return spline(std::make_shared<Definition>(arguments...));
}

inline spline spun() { return procedural<rot_spl_sur>(profile(), ZEQposition(), kZ); }

/// Its path starts at v = 0.5, and covers 2 per unit.
inline spline swept() {
  return procedural<sum_spl_sur>(profile(), straight({}, {0, 1, 0.2}, 2), ZEQinterval(0, 2),
                                 ZEQinterval(0.5, 3));
}

inline KVORCurve3DHandle wrap(const curve& equation, const Gk_Domain& domain, Gk_LinMap map = {}) {
  return KVORCurve3D::Create(new Qe_BaseCurve(tagOf(make_curve(equation)), domain), map);
}

inline Gk_Surface3Handle wrap(const surface& equation, const Gk_Span& span = {},
                              bool sense = true) {
  return Gk_Surface3::Create(new Qe_BaseSurface(tagOf(make_surface(equation)), span), sense);
}

inline double gap(const KVORPoint3D& a, const KVORPoint3D& b) { return (a - b).Length(); }

/// Frees what the wrappers of a test have let go.
class GeometryTest : public testing::Test {
  // Runs after the test body, so handles local to the body are gone by now; one kept as a fixture
  // member would still be held.
  void TearDown() override { free_lost_entities(); }
};

}  // namespace sample
