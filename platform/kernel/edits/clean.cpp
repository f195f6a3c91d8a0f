#include "kernel/edits/clean.h"

#include <algorithm>

#include "kernel/attributes/standard.h"
#include "kernel/edits/remove.h"
#include "kernel/edits/surgery.h"
#include "kernel/edits/tolerant.h"
#include "kernel/geometry/approximation.h"
#include "kernel/geometry/bs_curve.h"
#include "kernel/geometry/entities.h"
#include "kernel/queries/coedge_curve.h"
#include "kernel/queries/containment.h"
#include "kernel/queries/face_domain.h"
#include "kernel/state/api_block.h"
#include "kernel/state/options.h"

namespace {

/// The angle within which two edges continue one another.
constexpr double kSmoothAngle = 1e-4;
constexpr int kSamples = 4;

bool isSpared(const ENTITY& entity) {
  return entity.is_lost() || find_attrib<NO_MERGE_ATTRIB>(&entity);
}

/// Whether the edge lies between two coedges of faces that run against one another.
bool hasTwoSides(const EDGE& edge) {
  if (coedgesOf(edge).count() != 2) return false;
  const COEDGE &a = *edge.coedge(), &b = *a.partner();
  return a.sense() != b.sense() && a.face() && b.face() && a.face()->geometry() &&
         b.face()->geometry();
}

/// For an edge with one face on both sides: whether those sides lie a period apart.
bool isSeam(const EDGE& edge) {
  const COEDGE &a = *edge.coedge(), &b = *a.partner();
  if (a.loop() != b.loop()) return true;
  const face_chart chart(*a.face());
  if (chart.period(0) == 0 && chart.period(1) == 0) return false;
  const boundary_loop traced = trace_loop(chart, *a.loop());
  ZEQpar_box boxes[2];
  for (const boundary_arc& arc : traced.arcs) {
    if (arc.coedge->edge() != &edge) continue;
    for (const boundary_node& node : arc.nodes) boxes[arc.coedge == &b] |= node.uv;
  }
  if (boxes[0].empty() || boxes[1].empty()) return false;
  return chart.nearest(boxes[0].mid(), boxes[1].mid()) != boxes[0].mid();
}

bool liesOnSurfaceOf(const FACE& face, const FACE& other) {
  const surface &on = face.geometry()->equation(), &target = other.geometry()->equation();
  const ZEQpar_box box = face_domain(face).box();
  for (int i = 0; i < kSamples * kSamples; ++i) {
    const ZEQposition p = on.eval_position(
        box.interpolate((i / kSamples + 0.5) / kSamples, (i % kSamples + 0.5) / kSamples));
    if (!target.test_point(p)) return false;
  }
  return true;
}

bool onOneSurface(const FACE& a, const FACE& b, const EDGE& between) {
  const surface &first = a.geometry()->equation(), &second = b.geometry()->equation();
  if (first.type() != second.type() || a.sides() != b.sides()) return false;
  const ZEQposition middle = between.mid_pos();
  if (!parallel(face_normal(&a, middle), face_normal(&b, middle), kSmoothAngle)) return false;
  if (first.parametric()) return first == second && first.subset_range() == second.subset_range();
  return first == second || liesOnSurfaceOf(b, a);
}

/// Gives `kept` the loops of `lost`, and returns the coedges that came with them.
std::vector<COEDGE*> mergeFaces(FACE& kept, FACE& lost) {
  std::vector<COEDGE*> moved = coedgesOf(&lost);
  std::vector<LOOP*> loops = loopsOf(kept).to_vector();
  std::ranges::copy(loopsOf(lost).to_vector(), std::back_inserter(loops));
  lost.set_loop(nullptr);
  set_loops(kept, loops);
  kept.set_bound({});
  if (const surface& on = kept.geometry()->equation(); on.subsetted() && !on.parametric()) {
    const std::unique_ptr<surface> whole = on.make_copy();
    whole->unlimit();
    kept.set_geometry(make_surface(*whole));
  }
  merge_attrib(&kept, &lost);
  sg_remove_face_from_body(&lost);
  return moved;
}

std::vector<COEDGE*> coedgesOfLoops(const std::vector<LOOP*>& loops) {
  std::vector<COEDGE*> coedges;
  for (const LOOP* loop : loops) std::ranges::copy(coedgesOf(loop), std::back_inserter(coedges));
  return coedges;
}

using vertex_fans = std::vector<std::pair<VERTEX*, std::vector<EDGE*>>>;

vertex_fans fansAtEnds(const EDGE& edge) {
  vertex_fans ends;
  for (VERTEX* vertex : verticesOf(&edge)) ends.emplace_back(vertex, edgesOf(vertex));
  return ends;
}

/// Links the coedges before and after each of the edge's two coedges `a` and `b`.
void bridgeOver(const EDGE& edge, COEDGE& a, COEDGE& b) {
  for (COEDGE* side : {&a, &b}) {
    COEDGE& before = required(side->previous(), API_BAD_TOPOLOGY);
    if (before.edge() == &edge) continue;
    // The loop goes on behind the other side, or behind this one if that is a loop by itself.
    COEDGE* after = side->partner()->next();
    if (after == &a || after == &b) after = after->partner()->next();
    link_coedges(before, required(after, API_BAD_TOPOLOGY));
  }
}

/// Gives the face the loops that its `coedges` now form in place of the `touched` loops.
void reformLoops(FACE& face, const std::vector<COEDGE*>& coedges,
                 const std::vector<LOOP*>& touched) {
  std::vector<LOOP*> loops = loopsOf(face).to_vector();
  for (LOOP* loop : loops_for(rings_of(coedges), touched)) {
    if (std::ranges::count(touched, loop) == 0) loops.push_back(loop);
  }
  std::erase_if(loops, [](const LOOP* loop) { return loop->is_lost(); });
  set_loops(face, loops);
}

/// Removes an edge that has one face on both sides, joining or splitting its loops.
void dissolve(EDGE& edge) {
  COEDGE &a = *edge.coedge(), &b = *a.partner();
  FACE& face = *a.face();
  const std::vector<LOOP*> touched = ENTITY_LIST{a.loop(), b.loop()}.to_vector<LOOP>();
  const std::vector<COEDGE*> coedges = coedgesOfLoops(touched);
  const vertex_fans ends = fansAtEnds(edge);

  bridgeOver(edge, a, b);
  a.lose();
  b.lose();
  edge.lose();
  reformLoops(face, coedges, touched);
  for (const auto& [vertex, around] : ends) settle_vertex(*vertex, around);
}

void removeIfNeedless(EDGE& edge) {
  if (isSpared(edge) || !hasTwoSides(edge)) return;
  FACE &kept = *edge.coedge()->face(), &other = *edge.coedge()->partner()->face();
  if (&kept == &other) {
    if (!isSeam(edge)) dissolve(edge);
  } else if (onOneSurface(kept, other, edge)) {
    const bool sameParameters = kept.geometry()->equation() == other.geometry()->equation();
    const std::vector<COEDGE*> moved = mergeFaces(kept, other);
    dissolve(edge);
    for (COEDGE* coedge : moved) {
      if (!sameParameters && !coedge->is_lost()) renew_pcurve(*coedge);
    }
  }
}

/// Runs the edge the other way; its coedges run as before.
void turnRound(EDGE& edge) {
  const ZEQinterval range = edge.param_range();
  VERTEX* start = edge.start();
  edge.set_start(edge.end());
  edge.set_end(start);
  edge.set_sense(opposite(edge.sense()));
  edge.set_param_range(-range);
  for (COEDGE* coedge : coedgesOf(edge)) coedge->set_sense(opposite(coedge->sense()));
}

/// The edge's curve without its limits, at the edge's parameters.
std::unique_ptr<curve> wholeCurve(const EDGE& edge) {
  std::unique_ptr<curve> whole = edge.geometry()->equation().make_copy();
  whole->unlimit();
  if (edge.sense() == REVERSED) whole->negate();
  return whole;
}

/// The parameter up to which the curve of `first` must run on to cover `second`, if it does.
std::optional<double> continuation(const EDGE& first, const EDGE& second) {
  const std::unique_ptr<curve> whole = wholeCurve(first);
  const double from = first.end_param();
  double to = whole->param(second.end_pos());
  to = wrap_period(to, from + ZEQresnor, whole->param_period());
  if (!(to > from)) return {};
  for (int i = 1; i <= kSamples; ++i) {
    const ZEQposition p =
        second.position_at(second.param_range().interpolate(double(i) / kSamples));
    if (!same_point(p, whole->closest_point(p, {from, to}).position)) return {};
  }
  return to;
}

/// One spline along both edges, which starts at the parameter where `first` does.
intcurve joinedSpline(const EDGE& first, const EDGE& second) {
  const auto splineOf = [](const EDGE& edge) {
    bs3_curve bs =
        bs3_curve_make_cur(*wholeCurve(edge), edge.start_param(), edge.end_param(), ZEQresabs);
    return bs3_curve_ptr(&required(bs, API_BAD_GEOMETRY));
  };
  const bs3_curve_ptr head = splineOf(first), tail = splineOf(second);
  // At the same speed on both sides, the joint is no break.
  const ZEQinterval range = bs3_curve_range(tail.get());
  const double ratio = bs3_curve_eval(range.start_pt(), tail.get()).d1.len() /
                       bs3_curve_eval(first.end_param(), head.get(), evaluate_curve_below).d1.len();
  bs3_curve_reparam(0, range.length() * ratio, tail.get());
  return intcurve(&required(bs3_curve_join(head.get(), tail.get()), API_BAD_GEOMETRY));
}

/// Makes `first` run on over `second`, which starts where it ends. False when they share no curve.
bool extendOver(EDGE& first, const EDGE& second) {
  ZEQinterval range = first.param_range();
  std::unique_ptr<curve> along;
  if (const std::optional<double> end = continuation(first, second)) {
    along = wholeCurve(first);
    range |= *end;
  } else if (option_is_on("merge_spline_vertex") && is_INTCURVE(first.geometry()) &&
             is_INTCURVE(second.geometry()) && same_point(first.end_pos(), second.start_pos())) {
    along = joinedSpline(first, second).make_copy();
    range = along->param_range();
  } else {
    return false;
  }
  first.set_sense(FORWARD);
  first.set_geometry(make_curve(*along));
  first.set_param_range(range);
  return true;
}

bool leadsInto(const EDGE& first, const EDGE& second) {
  if (coedgesOf(first).count() != coedgesOf(second).count()) return false;
  return std::ranges::all_of(coedgesOf(&first), [&](const COEDGE* coedge) {
    const COEDGE* onward = coedge->sense() == FORWARD ? coedge->next() : coedge->previous();
    return onward && onward->edge() == &second;
  });
}

ZEQvector directionFrom(const VERTEX& vertex, const EDGE& edge) {
  return edge.start() == &vertex ? edge.direction_at(edge.start_param())
                                 : -edge.direction_at(edge.end_param());
}

/// Fails where the two edges at the vertex do not become one.
outcome joinEdgesAt(VERTEX& vertex) {
  const std::vector<EDGE*> edges = edgesOf(&vertex);
  const auto isOpenCurve = [](const EDGE* edge) { return has_curve(edge) && !edge->closed(); };
  if (edges.size() != 2 || !std::ranges::all_of(edges, isOpenCurve)) return API_FAILED;
  EDGE &kept = *edges[0], &dropped = *edges[1];
  if (!antiparallel(directionFrom(vertex, kept), directionFrom(vertex, dropped), kSmoothAngle)) {
    return API_FAILED;
  }
  const bool turned = kept.end() != &vertex;
  if (turned) turnRound(kept);
  if (dropped.start() != &vertex) turnRound(dropped);
  if (!leadsInto(kept, dropped) || !extendOver(kept, dropped)) return API_FAILED;

  VERTEX& far = *dropped.end();
  std::vector<EDGE*> around = edgesOf(&far);
  around.push_back(&kept);
  for (COEDGE* coedge : coedgesOf(dropped).to_vector()) drop_coedge(*coedge);
  kept.set_end(&far);
  merge_attrib(&kept, &dropped);
  dropped.lose();
  lose_vertex(vertex, edges);
  if (turned) turnRound(kept);
  settle_vertex(far, around);
  for (COEDGE* coedge : coedgesOf(kept)) renew_pcurve(*coedge);
  if (is_TEDGE(&kept) || is_TEDGE(&dropped)) cover_gaps(kept);
  return {};
}

}  // namespace

outcome api_clean_entity(ENTITY* entity) {
  return apiBlock([&] {
    const std::vector<VERTEX*> vertices = verticesOf(&required(entity));
    // Each step stands alone: one that fails leaves its edge or its vertex.
    for (EDGE* edge : edgesOf(entity)) apiBlock([&] { removeIfNeedless(*edge); });
    for (VERTEX* vertex : vertices) {
      if (!isSpared(*vertex)) apiBlock([&] { return joinEdgesAt(*vertex); });
    }
  });
}

outcome api_clean_body(BODY* body) { return api_clean_entity(body); }

outcome api_clean_list_of_entities(const ENTITY_LIST& edges) {
  return apiBlock([&] {
    for (ENTITY* entity : edges) {
      EDGE* edge = as<EDGE>(entity);
      if (!edge || isSpared(*edge) || !hasTwoSides(*edge)) continue;
      if (edge->coedge()->loop() == edge->coedge()->partner()->loop() && !isSeam(*edge))
        dissolve(*edge);
    }
  });
}

outcome api_remove_no_merge_attrib(const ENTITY_LIST& entities) {
  return apiBlock([&] {
    for (const ENTITY* entity : entities) {
      for (ATTRIB* mark : attribsOf<NO_MERGE_ATTRIB>(entity)) mark->lose();
    }
  });
}
