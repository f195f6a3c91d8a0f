/*
 * Times point evaluation, point inversion and curve projection on a torus, a spline fitted to that
 * torus over one patch, and, for evaluation alone, an offset of that spline. Inputs are prepared
 * before each timed loop, except that evaluation also pays for picking its next parameter.
 */
#include <benchmark/benchmark.h>

#include "kernel/geometry/analytic_surfaces.h"
#include "kernel/geometry/approximation.h"
#include "kernel/geometry/hermite.h"
#include "kernel/geometry/intcurve.h"
#include "kernel/geometry/projection.h"
#include "kernel/geometry/spl_sur.h"

namespace {

const ZEQpar_box kPatch(ZEQinterval(-1, 1), ZEQinterval(0, 2));

torus doughnut() { return {{}, {0, 0, 1}, 30, 10}; }
spline bicubic() { return spline(bs3_surface_fit_sur(doughnut(), kPatch, ZEQresfit)); }
spline offset() { return spline(std::make_shared<off_spl_sur>(bicubic(), 1)); }

/// Parameters spread over the patch, so that no span stays hot.
ZEQpar_pos nextParameter(unsigned& count) {
  ++count;
  // The first call gives the fractions 37/101 and 53/103. Both moduli are prime, so a pair recurs
  // only after 101 * 103 = 10403 calls.
  return kPatch.interpolate(count * 37 % 101 / 101.0, count * 53 % 103 / 103.0);
}

void evaluation(benchmark::State& state, const surface& s) {
  unsigned count = 0;
  for (auto _ : state) benchmark::DoNotOptimize(s.evaluate(nextParameter(count), 1));
}

void inversion(benchmark::State& state, const surface& s, bool seeded) {
  std::vector<surface_foot> targets;
  // There is no increment here because nextParameter advances the count itself.
  for (unsigned count = 0; count < 256;) {
    const ZEQpar_pos uv = nextParameter(count);
    // The seed lies 0.01 off in each direction, so a seeded search does not start on its answer.
    targets.push_back({s.eval_position(uv), uv + ZEQpar_vec(0.01, -0.01)});
  }
  size_t i = 0;
  for (auto _ : state) {
    const surface_foot& target = targets[i++ % targets.size()];
    benchmark::DoNotOptimize(
        s.point_perp(target.position, seeded ? std::optional(target.param) : std::nullopt));
  }
}

void projection(benchmark::State& state, const surface& s) {
  const uv_node path[] = {{0, {-0.9, 0.1}, {3, 0}, {3, 0}}, {1, {0.8, 1.9}, {0, 3}, {0, 3}}};
  const intcurve edge(bs3_curve_make_cur(intcurve(s, make_hermite_bs2(path)), 0, 1, 1e-4));
  for (auto _ : state) benchmark::DoNotOptimize(project_curve(edge, {0, 1}, s));
}

void circleOnCylinder(benchmark::State& state) {
  const cone cylinder({}, {0, 0, 1}, {5, 0, 0});
  for (auto _ : state)
    benchmark::DoNotOptimize(project_curve(cylinder.base, cylinder.base.param_range(), cylinder));
}

// The macro evaluates its arguments inside the benchmark's own function, so each run builds its
// surface anew, outside the timed loop.
BENCHMARK_CAPTURE(evaluation, torus, doughnut());
BENCHMARK_CAPTURE(evaluation, bicubic, bicubic());
BENCHMARK_CAPTURE(evaluation, offset, offset());
BENCHMARK_CAPTURE(inversion, torus, doughnut(), false);
BENCHMARK_CAPTURE(inversion, bicubic_seeded, bicubic(), true);
BENCHMARK_CAPTURE(inversion, bicubic_unseeded, bicubic(), false);
BENCHMARK_CAPTURE(projection, torus, doughnut());
BENCHMARK_CAPTURE(projection, bicubic, bicubic());
BENCHMARK(circleOnCylinder);

}  // namespace
