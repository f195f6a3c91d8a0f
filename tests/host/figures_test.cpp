#include <gmock/gmock.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>

#include "kernel/geometry/entities.h"
#include "kernel/queries/boxes.h"
#include "kernel/queries/gaps.h"
#include "kernel/queries/measure.h"
#include "kernel/topology/walk.h"
#include "model/model_file.h"
#include "support/connector/importing.h"

namespace {

namespace fs = std::filesystem;

// The figures of each face, found a second way: the face's parameter domain is cut into fine
// columns, each column is cut where the boundary crosses it, and the density is summed up the
// stretches inside the face. Nothing is shared with the kernel's own measure but the surface and
// the boundary curves themselves.

constexpr int kPointsPerCoedge = 1500;
constexpr int kColumns = 1500;
constexpr int kPiecesAcross = 24;
/// Gauss-Legendre on [-1, 1], three points, exact to degree 5.
constexpr std::array<std::pair<double, double>, 3> kGauss{
    {{-0.7745966692414834, 5.0 / 9}, {0.0, 8.0 / 9}, {0.7745966692414834, 5.0 / 9}}};

struct Share {
  double area = 0, volume = 0;
};

/// A boundary loop as points in the parameter plane, each a period or more from the last only
/// where the loop really goes round the surface.
using Polyline = std::vector<std::array<double, 2>>;

double nearestWrap(double value, double near, double period) {
  return period > 0 ? value + period * std::round((near - value) / period) : value;
}

Polyline traced(const LOOP& loop, const surface& on) {
  Polyline points;
  std::optional<ZEQpar_pos> last;
  for (const COEDGE* coedge : coedgesOf(loop)) {
    if (!coedge->edge()->geometry()) continue;
    const ZEQinterval range = coedge->param_range();
    const pcurve* path = coedge->geometry() ? &coedge->geometry()->equation() : nullptr;
    for (int i = 0; i <= kPointsPerCoedge; ++i) {
      const double t = range.interpolate(double(i) / kPointsPerCoedge);
      ZEQpar_pos uv = path && !path->undefined() ? path->eval_position(t)
                                                 : on.param(coedge->position_at(t), last);
      if (last) {
        for (const int d : {0, 1}) uv[d] = nearestWrap(uv[d], (*last)[d], on.param_period(d));
      }
      points.push_back({uv[0], uv[1]});
      last = uv;
    }
  }
  return points;
}

/// The figures of `face`, on a surface whose loops wrap round at most one parameter.
Share sliced(const FACE& face, const ZEQposition& origin) {
  const surface& on = face.geometry()->equation();
  std::vector<Polyline> loops;
  for (const LOOP* loop : loopsOf(face)) loops.push_back(traced(*loop, on));

  // Columns run across the parameter that the loops wrap round, if any; the rays up them along
  // the other.
  int a = 0;
  std::vector<bool> wraps;
  for (const Polyline& loop : loops) {
    // A loop goes round the surface when it ends a period away; a gap in it is no such thing.
    const auto roundIn = [&](int d) {
      const double period = on.param_period(d);
      return period > 0 && std::abs(loop.back()[d] - loop.front()[d]) > period / 2;
    };
    if (roundIn(1)) a = 1;
    wraps.push_back(roundIn(0) || roundIn(1));
  }
  const int b = 1 - a;
  const double period = on.param_period(a);
  // Up the columns, on a closed surface, the face fills one period from the lowest point of its
  // loops, and each loop is moved by whole periods into it.
  ZEQinterval whole = on.param_range(b);
  if (const double round = on.param_period(b); round > 0 && !loops.empty()) {
    std::optional<double> window;
    for (Polyline& loop : loops) {
      double lowest = INFINITY;
      for (const auto& p : loop) lowest = std::min(lowest, p[b]);
      if (!window) window = lowest;
      const double shift = round * std::floor((lowest - *window) / round + 1e-9);
      for (auto& p : loop) p[b] -= shift;
      window = std::min(*window, lowest - shift);
    }
    whole = ZEQinterval(*window, *window + round);
  }

  // Left of the boundary is inside. Where a, b is u, v and the face's normal is du x dv, a
  // boundary that runs along +a has the face above it; going down a column across it leaves the
  // face. Each other case turns that round.
  const bool reversed = face.sense() == REVERSED;
  const int outward = on.left_handed_uv() != reversed ? -1 : 1;
  const int turn = outward * (a == 0 ? 1 : -1);

  // The columns, each a middle and a width. A stretch of the boundary along them splits them,
  // or a column would lie half inside.
  using Columns = std::vector<std::pair<double, double>>;
  const auto columnsOver = [&](double low, double high) {
    std::vector<double> breaks{low, high};
    for (const Polyline& loop : loops) {
      for (size_t i = 0; i + 1 < loop.size(); ++i) {
        if (std::abs(loop[i][a] - loop[i + 1][a]) > 1e-12) continue;
        const double x =
            period > 0 ? low + std::fmod(loop[i][a] - low + 4 * period, period) : loop[i][a];
        if (x > low && x < high) breaks.push_back(x);
      }
    }
    std::ranges::sort(breaks);
    Columns columns;
    for (size_t i = 0; i + 1 < breaks.size(); ++i) {
      const double length = breaks[i + 1] - breaks[i];
      if (length <= 1e-12) continue;
      const int count = std::max(2, int(kColumns * length / (high - low)));
      for (int c = 0; c < count; ++c)
        columns.push_back({breaks[i] + (c + 0.5) * length / count, length / count});
    }
    return columns;
  };

  // Where each column meets the boundary, from the top: the height, and whether going down there
  // leaves the face (1) or enters it (-1).
  using Crossings = std::vector<std::vector<std::pair<double, int>>>;
  const auto crossingsOf = [&](const Columns& columns) {
    Crossings crossings(columns.size());
    for (size_t l = 0; l < loops.size(); ++l) {
      Polyline loop = loops[l];
      if (!wraps[l]) loop.push_back(loop.front());
      for (size_t i = 0; i + 1 < loop.size(); ++i) {
        const auto &p = loop[i], &q = loop[i + 1];
        if (p[a] == q[a]) continue;
        const double from = std::min(p[a], q[a]), to = std::max(p[a], q[a]);
        const int leaving = (q[a] > p[a] ? 1 : -1) * turn;
        for (int k = -2; k <= 2; ++k) {
          if (k != 0 && period == 0) continue;
          const double shift = k * period;
          auto c = std::ranges::lower_bound(columns, from - shift, {},
                                            &std::pair<double, double>::first);
          for (; c != columns.end() && c->first + shift < to; ++c) {
            const double f = (c->first + shift - p[a]) / (q[a] - p[a]);
            crossings[c - columns.begin()].push_back({p[b] + f * (q[b] - p[b]), leaving});
          }
        }
      }
    }
    for (auto& column : crossings) std::ranges::sort(column, std::greater<>());
    return crossings;
  };

  // Above every crossing the columns are inside, or outside, all across the face: inside when
  // going down a column leaves the face once more than it enters it. The most columns decide, for
  // where a gap lets the boundary cross itself, a column may go astray.
  const auto topOf = [](const Crossings& crossings) {
    std::array<size_t, 2> agreeing{};
    for (const auto& column : crossings) {
      for (const int top : {0, 1}) {
        int left = 0;
        bool agrees = true;
        for (const auto& crossing : column) {
          left += crossing.second;
          agrees &= top - left == 0 || top - left == 1;
        }
        agreeing[top] += agrees;
      }
    }
    return agreeing[1] > agreeing[0] ? 1 : 0;
  };

  double low = INFINITY, high = -INFINITY;
  for (const Polyline& loop : loops) {
    for (const auto& p : loop) low = std::min(low, p[a]), high = std::max(high, p[a]);
  }
  if (loops.empty()) {
    low = on.param_range(a).start_pt(), high = on.param_range(a).end_pt();
  } else if (period > 0) {
    high = low + period;
  }
  Columns columns = columnsOver(low, high);
  Crossings crossings = crossingsOf(columns);
  const int top = loops.empty() ? 1 : topOf(crossings);
  // Where the face lies outside its loops, it reaches across the whole surface.
  if (top == 1 && period == 0 && on.param_range(a).finite() && !loops.empty()) {
    columns = columnsOver(on.param_range(a).start_pt(), on.param_range(a).end_pt());
    crossings = crossingsOf(columns);
  }

  Share share;
  const auto sumUp = [&](double x, double width, double from, double to) {
    if (!std::isfinite(from) || !std::isfinite(to)) {
      ADD_FAILURE() << "the face runs on for ever";
      return;
    }
    const double step = (to - from) / kPiecesAcross;
    for (int piece = 0; piece < kPiecesAcross; ++piece) {
      for (const auto& [g, weight] : kGauss) {
        ZEQpar_pos uv;
        uv[a] = x;
        uv[b] = from + step * (piece + (g + 1) / 2);
        const surface_point s = on.evaluate(uv, 1);
        const ZEQvector normal = cross(s.du, s.dv);
        const double w = weight / 2 * step * width;
        share.area += w * normal.len();
        share.volume += w * outward * dot(s.position - origin, normal) / 3;
      }
    }
  };
  for (size_t c = 0; c < columns.size(); ++c) {
    const auto [x, width] = columns[c];
    double above = whole.end_pt();
    int left = 0;
    for (const auto& [height, leaving] : crossings[c]) {
      if (top - left == 1) sumUp(x, width, height, above);
      left += leaving;
      above = height;
    }
    if (top - left == 1) sumUp(x, width, whole.start_pt(), above);
  }
  return share;
}

/// How much area lies between the face's pcurves and its edges, at most: where a pcurve strays from
/// its edge, which of them bounds the face is a matter of choice.
double strayingOf(const FACE& face) {
  double area = 1e-9;
  for (const COEDGE* coedge : coedgesOf(&face)) {
    if (coedge->edge()->geometry())
      area += coedge->edge()->length() * calculate_pcurve_error(coedge);
  }
  return area;
}

std::vector<fs::path> modelsToMeasure() {
  std::vector<fs::path> models;
  for (const char* name : {"solids/sphere", "solids/torus", "solids/cone", "solids/tee",
                           "solids/rounded-block", "solids/drilled-loft", "solids/vase",
                           "solids/flatted-ball", "solids/spindle-bands", "sheets/holed-torus"}) {
    models.push_back(fs::path(QELM_TEST_MODELS) / (std::string(name) + ".model"));
  }
  // Others may be named, apart by colons, to be measured the same way.
  if (const char* more = std::getenv("QELM_MEASURED_MODELS")) {
    std::istringstream paths(more);
    for (std::string path; std::getline(paths, path, ':');) models.push_back(path);
  }
  return models;
}

TEST(Figures, EachFaceMeasuresAsAFineSumOverItsDomain) {
  for (const fs::path& path : modelsToMeasure()) {
    SCOPED_TRACE(path.string());
    ImportRun run;
    ASSERT_EQ(run.from(model::readFile(path)), KVOR_RESULT_SUCCESS);
    double area = 0, sum = 0, volume = 0, summedVolume = 0;
    for (const BODY* body : run.bodies()) {
      for (const LUMP* lump : lumpsOf(body)) {
        const std::vector<FACE*> faces = facesOf(lump);
        const ZEQposition origin = get_face_box(faces.front()).mid();
        double lumpVolume = 0;
        bool solid = true;
        for (const FACE* face : faces) {
          const double measured = ent_area_prop(face);
          const Share share = sliced(*face, origin);
          EXPECT_NEAR(measured, share.area, 1e-5 * std::abs(share.area) + strayingOf(*face))
              << "face " << face->geometry()->type_name();
          area += measured, sum += share.area, lumpVolume += share.volume;
          solid &= face->sides() == SINGLE_SIDED;
        }
        if (!solid) continue;
        volume += ent_volume(lump), summedVolume += lumpVolume;
        EXPECT_NEAR(ent_volume(lump), lumpVolume, 1e-5 * std::abs(lumpVolume));
      }
    }
    std::cout.precision(10);
    std::cout << path.stem().string() << ": area " << area << " summed " << sum << ", volume "
              << volume << " summed " << summedVolume << '\n';
  }
}

}  // namespace
