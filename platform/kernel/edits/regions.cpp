/*
 * Groups the loops of a cut face by the region they bound. Each loop is traced, then one of
 * positive area starts a region, winding loops are paired into bands, and the rest are holes.
 * Holes are placed last, because they are tested against the finished regions.
 */
#include "kernel/edits/regions.h"

#include <algorithm>

#include "kernel/topology/walk.h"

namespace {

using Region = std::vector<boundary_loop>;

/// The part of the range by which a place is moved, to tell it from one that it coincides with.
constexpr double kNudge = 1e-7;

/// Pairs each loop that has its material above it with the next one up.
void addBands(const face_chart& chart, std::vector<boundary_loop> winding, int fixed, double value,
              std::vector<Region>& regions) {
  const int across = winding.front().winding.dv != 0 ? 0 : 1;
  const double period = chart.period(across);
  const auto isFloor = [&](const boundary_loop& loop) {
    return chart.side() * (across == 1 ? loop.winding.du : -loop.winding.dv) > 0;
  };
  // A floor moves up and a ceiling down, so that two at one place sort apart. With period 10 and a
  // cut at 3, a floor there goes to 3.000001 and a ceiling to 2.999999, which wraps to 12.999999:
  // the floor comes first, the ceiling last.
  const auto level = [&](const boundary_loop& loop) {
    const double middle = loop.box.mid()[across];
    const double nudge = kNudge * (period > 0 ? period : 1 + std::abs(middle));
    return wrap_period(middle + (isFloor(loop) ? nudge : -nudge), across == fixed ? value : 0,
                       period);
  };
  std::ranges::sort(winding, {}, level);
  // Starting at a floor lets a ceiling that sorted before it close the last floor's band, across
  // the join.
  if (period > 0) std::ranges::rotate(winding, std::ranges::find_if(winding, isFloor));
  for (size_t i = 0; i < winding.size(); ++i) {
    // Only a ceiling right after a floor joins the region before it.
    if (i == 0 || isFloor(winding[i]) || !isFloor(winding[i - 1])) regions.emplace_back();
    regions.back().push_back(winding[i]);
  }
}

ZEQpar_pos pointOf(const face_chart& chart, const boundary_loop& loop) {
  if (!loop.degenerate()) {
    const boundary_arc& arc = loop.arcs.front();
    return arc.at(chart, 0, (arc.nodes[0].t + arc.nodes[1].t) / 2).uv;
  }
  ZEQpar_pos uv = loop.box.low();
  for (const surface_singularity& pole : chart.poles()) {
    const int d = pole.direction;
    // A point on a pole is moved off it into the range: down from a pole at the end, up from
    // another.
    if (std::abs(uv[d] - pole.value) > ZEQresfit) continue;
    uv[d] = pole.value + (&pole == chart.pole_at_end(d, true) ? -ZEQresabs : ZEQresabs);
  }
  return uv;
}

}  // namespace

std::vector<std::vector<LOOP*>> regions_of(const face_chart& chart, const std::vector<LOOP*>& loops,
                                           int fixed, double value) {
  std::vector<Region> regions;
  std::vector<boundary_loop> winding, holes;
  for (const LOOP* loop : loops) {
    boundary_loop traced = trace_loop(chart, *loop);
    // The two sides of the cut are still in one face, but may be in two regions.
    for (boundary_arc& arc : traced.arcs) {
      arc.two_sided = arc.two_sided && arc.coedge->partner()->loop() == loop;
    }
    (traced.winds()    ? winding
     : traced.area > 0 ? regions.emplace_back()
                       : holes)
        .push_back(std::move(traced));
  }
  if (!winding.empty()) addBands(chart, std::move(winding), fixed, value, regions);
  if (regions.empty()) sys_error(API_BAD_TOPOLOGY, "the cut face has no outer loop");

  std::vector<std::vector<LOOP*>> sorted(regions.size());
  const auto enter = [&](size_t region, const boundary_loop& loop) {
    sorted[region].push_back(const_cast<LOOP*>(loop.loop));
  };
  for (size_t i = 0; i < regions.size(); ++i) {
    for (const boundary_loop& loop : regions[i]) enter(i, loop);
  }
  for (const boundary_loop& hole : holes) {
    size_t i = 0;
    // The last region takes the hole untested, so a lone region needs no test.
    while (i + 1 < regions.size() && !on_material_side(chart, regions[i], pointOf(chart, hole)))
      ++i;
    enter(i, hole);
  }
  return sorted;
}
