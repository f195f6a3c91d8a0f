/*
 * Decides whether one loop of a face lies inside another by laying a constant-parameter line
 * across them and comparing the stretches that each cuts from it. query() asks contains() both
 * ways round; contains() gets its spans from isoSpans(), which picks the line, makes a temporary
 * edge of it and intersects that with both loops. Edges that stray from the surface are swapped
 * for their projections through the caller's map, and stay swapped as long as the map keeps them.
 * An odd count of crossings becomes a failure rather than a guess.
 */
#include "qe_looppairquery.h"

#include <algorithm>

#include "kernel/edits/make.h"
#include "kernel/geometry/entities.h"
#include "kernel/geometry/projection.h"
#include "kernel/queries/boxes.h"
#include "kernel/queries/containment.h"
#include "kernel/queries/edge_intersection.h"
#include "kernel/queries/gaps.h"
#include "kernel/state/api_block.h"
#include "kernel/topology/delete.h"
#include "kernel/topology/walk.h"
#include "toolkit/base/gk_def.h"
#include "toolkit/base/scope_exit.h"

namespace {

constexpr int kU = 0, kV = 1;

bool hasCurve(const COEDGE& coedge) { return coedge.edge() && coedge.edge()->geometry(); }

/// The image of the edge's projection onto the coedge's face; null when there is none.
CURVE* fitCurve(const COEDGE& coedge) {
  const EDGE& edge = *coedge.edge();
  const surface& on = coedge.face()->geometry()->equation();
  const pcurve path = project_curve(edge.geometry()->equation(), edge.curve_range(), on);
  return path.undefined() ? nullptr : make_curve(intcurve(on, path.make_bs2()));
}

// A line through a vertex meets both edges there, and counting that crossing twice would upset the
// pairing in pairSpans(). Values within FuzzKnot of a known one are therefore dropped.
void addOnce(std::vector<double>& values, double value) {
  const auto same = [&](double known) { return Gk_Func::equal(known, value, Gk_Def::FuzzKnot); };
  if (std::ranges::none_of(values, same)) values.push_back(value);
}

// Needs at least two values, which vertexParameters() supplies by starting from the ends of the
// box. For {0, 1, 4, 6} the gaps are 1, 3 and 2, so the result is 1 to 4; of equal gaps the first
// wins.
Gk_Domain widestGap(std::vector<double> values) {
  std::ranges::sort(values);
  Gk_Domain widest(values[0], values[1]);
  for (std::size_t i = 2; i < values.size(); ++i) {
    if (values[i] - values[i - 1] > widest.length()) widest = {values[i - 1], values[i]};
  }
  return widest;
}

// The line enters the loop at one crossing and leaves at the next, so {5, 1, 9, 2} gives 1 to 2
// and 5 to 9. An odd count would lose its last value; crossings() rules that out beforehand.
std::vector<Gk_Domain> pairSpans(std::vector<double> parameters) {
  std::ranges::sort(parameters);
  std::vector<Gk_Domain> spans;
  for (std::size_t i = 1; i < parameters.size(); i += 2)
    spans.emplace_back(parameters[i - 1], parameters[i]);
  return spans;
}

/// Whether each span has an end inside the other.
bool interlock(const Gk_Domain& x, const Gk_Domain& y) {
  return (y.isInside(x.low()) || y.isInside(x.high())) &&
         (x.isInside(y.low()) || x.isInside(y.high())) && !x.isSame(y);
}

/// The stretch of an unbounded line that runs right across the box.
ZEQinterval rangeAcross(const curve& line, const ZEQbox& box) {
  const ZEQbox enlarged = box.widened(box.diagonal().len());
  ZEQinterval range;
  for (int corner = 0; corner < 8; ++corner) range |= line.param(enlarged.corner(corner));
  return range;
}

}  // namespace

Qe_EdgeRangeRestorer::Qe_EdgeRangeRestorer(const COEDGE& coedge) : edge_(coedge.edge()) {
  if (!hasCurve(coedge) || calculate_coedge_error(&coedge) <= ZEQresabs / 2) return;
  CURVE* const fitted = fitCurve(coedge);
  if (!fitted) return;
  // The range is read while the edge still has its own curve, and add() keeps that curve from
  // being dropped when the fitted one replaces it.
  const ZEQinterval range = edge_->param_range();
  ownCurve_ = edge_->geometry();
  ownRange_ = edge_->stored_range();
  ownCurve_->add();
  edge_->set_geometry(fitted);
  edge_->set_param_range(range);
}

Qe_EdgeRangeRestorer::~Qe_EdgeRangeRestorer() {
  if (!ownCurve_) return;
  edge_->set_geometry(ownCurve_);
  edge_->set_param_range(ownRange_);
  ownCurve_->remove();
}

Qe_LoopPairQuery::Qe_LoopPairQuery(const LOOP& existing, const LOOP& added)
    : existing_(existing), added_(added), surface_(existing.face()->geometry()->equation()) {}

Qe_LoopPairQuery::Answer Qe_LoopPairQuery::query(Qe_RegionEdgeMap& edges) const {
  const std::optional<bool> newInside = contains(existing_, added_, edges);
  if (!newInside) return Answer::Failure;
  if (*newInside) return Answer::NewInsideExisting;
  const std::optional<bool> existingInside = contains(added_, existing_, edges);
  if (!existingInside) return Answer::Failure;
  return *existingInside ? Answer::ExistingInsideNew : Answer::Neither;
}

std::optional<bool> Qe_LoopPairQuery::contains(const LOOP& outer, const LOOP& inner,
                                               Qe_RegionEdgeMap& edges) const {
  SpanPair spans = isoSpans(outer, inner, false, edges);
  if (spans.outer.empty() || spans.inner.empty()) spans = isoSpans(outer, inner, true, edges);
  // An empty inner list means that neither line gave a usable count for the inner loop. An empty
  // outer list beside a filled inner one is an answer: the line passes through the inner loop and
  // misses the outer, so the result is false.
  if (spans.inner.empty()) return {};

  const bool closed = surface_.closed_u() || surface_.closed_v();
  for (const Gk_Domain& y : spans.inner) {
    const auto holds = [&](const Gk_Domain& x) {
      return (closed ? x.isInside(y) : x.isContained(y)) && !x.isSame(y);
    };
    if (std::ranges::any_of(spans.outer, holds)) continue;
    if (!spans.outer.empty() && interlock(spans.outer.back(), y)) return {};
    return false;
  }
  return true;
}

Qe_LoopPairQuery::SpanPair Qe_LoopPairQuery::isoSpans(const LOOP& outer, const LOOP& inner,
                                                      bool invert, Qe_RegionEdgeMap& edges) const {
  EDGE* isoEdge = nullptr;
  // The line is chosen through the inner loop: if that lies inside the outer one, the line must
  // cross both.
  errorTrap([&] { isoEdge = makeIsoEdge(splitParameter(inner, outer, invert)); });
  if (!isoEdge) return {};
  const KVORScopeExit deleteIsoEdge([&] { api_del_entity(isoEdge); });
  SpanPair spans;
  if (crossings(*isoEdge, outer, edges, spans.outer))
    crossings(*isoEdge, inner, edges, spans.inner);
  return spans;
}

Qe_LoopPairQuery::IsoLine Qe_LoopPairQuery::splitParameter(const LOOP& first, const LOOP& second,
                                                           bool invert) const {
  const ZEQpar_box box = loopParBox(first);
  if (box.empty()) sys_error(API_BAD_GEOMETRY, "the loop has no extent");
  const int direction = invert ? 1 - chooseDirection(box) : chooseDirection(box);
  const double middle = widestGap(vertexParameters(first, second, box, direction)).locate(0.5);
  const ZEQinterval range = surface_.param_range(direction);
  if (!range.finite() || !surface_.closed(direction)) return {direction, middle};
  // Unwrapped boxes can run past the surface's own range; with a range of 0 to 360, a middle of
  // 370 comes back as 10.
  return {direction, Gk_Domain(range.start_pt(), range.end_pt()).principalParam(middle)};
}

// A closed parameter is held fixed first, then one with a pole at an end, so that the line runs
// along the other parameter. Failing both, the longer side of the box is cut: a box of 6 by 2
// gives a line of constant u. Where both are closed, u wins.
int Qe_LoopPairQuery::chooseDirection(const ZEQpar_box& box) const {
  for (const int direction : {kU, kV}) {
    if (surface_.closed(direction)) return direction;
  }
  for (const int direction : {kU, kV}) {
    const ZEQinterval range = surface_.param_range(direction);
    if (surface_.singular(direction, range.start_pt()) ||
        surface_.singular(direction, range.end_pt()))
      return direction;
  }
  return box.u_range().length() > box.v_range().length() ? kU : kV;
}

std::vector<double> Qe_LoopPairQuery::vertexParameters(const LOOP& first, const LOOP& second,
                                                       const ZEQpar_box& box, int direction) const {
  const ZEQinterval range = box.range(direction);
  std::vector<double> values{range.start_pt(), range.end_pt()};
  for (const LOOP* loop : {&first, &second}) {
    for (const COEDGE* coedge : coedgesOf(*loop)) {
      if (!hasCurve(*coedge)) continue;
      const ZEQpar_pos uv = unwrap(box.mid(), project(*coedge, coedge->param_range().start_pt()));
      if (range.contains(uv[direction])) addOnce(values, uv[direction]);
    }
  }
  return values;
}

EDGE* Qe_LoopPairQuery::makeIsoEdge(const IsoLine& line) const {
  const int along = 1 - line.direction;
  const std::unique_ptr<curve> iso = surface_.param_line(along, line.value);
  if (!iso) return nullptr;
  if (iso->periodic()) {
    iso->limit(turnRoundLoops(along));
  } else if (!iso->param_range().finite()) {
    iso->limit(rangeAcross(*iso, get_loop_box(&existing_) | get_loop_box(&added_)));
  }
  EDGE* edge = nullptr;
  api_make_edge_from_curve(iso.get(), edge);
  return edge;
}

/// The stretch of a periodic direction that holds the face's loops, and most of what they leave
/// free: their boxes come from samples, and may fall short.
ZEQinterval Qe_LoopPairQuery::turnRoundLoops(int direction) const {
  constexpr double kShareOfFreeTurn = 0.45;
  const double period = surface_.param_period(direction);
  ZEQinterval all;
  for (const LOOP* loop : loopsOf(*existing_.face())) {
    const ZEQinterval own = loopParBox(*loop).range(direction);
    if (own.empty()) continue;
    const double middle = own.mid_pt();
    // Moves the loop by whole periods next to those gathered so far: with a period of 360, a
    // middle of 350 beside one of 10 becomes -10.
    all |= all.empty() ? own : own + (nearest_period(middle, all.mid_pt(), period) - middle);
  }
  // If the loops fill 100 of a period of 360, each end gains 117, which makes 334, so the line
  // does not overlap itself.
  return all.widened(std::max(0.0, kShareOfFreeTurn * (period - all.length())));
}

bool Qe_LoopPairQuery::crossings(const EDGE& isoEdge, const LOOP& loop, Qe_RegionEdgeMap& edges,
                                 Spans& spans) {
  std::vector<double> parameters;
  const auto collect = [&](const std::vector<curve_curve_int>& records) {
    for (const curve_curve_int& record : records) {
      if (record.kind == cur_cur_crossing || record.kind == cur_cur_at_vertex)
        addOnce(parameters, record.param1);
    }
  };
  const auto even = [&] { return parameters.size() % 2 == 0; };
  const outcome result = errorTrap([&] {
    for (const COEDGE* coedge : coedgesOf(loop)) {
      // The edge's curve must be swapped before the intersection, or an edge off the surface could
      // miss the line. try_emplace leaves an edge that is already in the map alone.
      edges.try_emplace(coedge->edge(), *coedge);
      const edge_entity_rel relation(isoEdge, required(coedge->edge()));
      if (!relation.overlapping) collect(relation.records);
    }
    // This return ends just the trapped lambda. An odd or zero count falls through to a second
    // count with the direct curve intersector; if that finds none either, zero is even and the
    // loop counts as missed.
    if (even() && !parameters.empty()) return;

    parameters.clear();
    for (const COEDGE* coedge : coedgesOf(loop)) {
      std::vector<curve_curve_int> records;
      api_intersect_curves(&isoEdge, coedge->edge(), records);
      collect(records);
    }
  });
  if (!result.ok() || !even()) return false;
  spans = pairSpans(parameters);
  return true;
}

ZEQpar_box Qe_LoopPairQuery::loopParBox(const LOOP& loop) const {
  const COEDGE& start = required(loop.start());
  if (start.next() == &start && !hasCurve(start)) {
    const ZEQpar_pos uv = surface_.param(required(start.start()).position());
    return {uv, uv};
  }
  ZEQpar_box box;
  std::optional<ZEQpar_pos> reference;
  for (const COEDGE* coedge : coedgesOf(loop)) {
    if (hasCurve(*coedge)) box |= coedgeParBox(*coedge, reference);
  }
  return box;
}

ZEQpar_box Qe_LoopPairQuery::coedgeParBox(const COEDGE& coedge,
                                          std::optional<ZEQpar_pos>& reference) const {
  constexpr int kSamples = 6;
  ZEQpar_box box;
  // The start is left out because the coedge before ends there. Each sample is unwrapped against
  // the last, so a path over a seam stays in one piece, and reference carries this on to the next
  // coedge.
  for (int i = 1; i <= kSamples; ++i) {
    const ZEQpar_pos sample =
        project(coedge, coedge.param_range().interpolate(double(i) / kSamples));
    if (is_sphere(surface_)) {
      // At a pole the longitude means nothing, so such samples are skipped. The first reference is
      // taken inside the face, to settle on which turn the loop's box lies.
      if (surface_.singular_u(sample.u)) continue;
      if (!reference) reference = pointInsideFace(coedge);
    }
    reference = reference ? unwrap(*reference, sample) : sample;
    box |= *reference;
  }
  return box;
}

ZEQpar_pos Qe_LoopPairQuery::project(const COEDGE& coedge, double t) const {
  std::optional<ZEQpar_pos> guess;
  if (coedge.geometry()) guess = coedge.geometry()->equation().eval_position(t);
  return surface_.param(coedge.position_at(t), guess);
}

ZEQpar_pos Qe_LoopPairQuery::unwrap(const ZEQpar_pos& reference, ZEQpar_pos sample) const {
  for (const int d : {kU, kV}) {
    const double period = surface_.closed(d) ? surface_.param_range(d).length() : 0;
    // With a period of 360, a sample of 5 beside a reference of 350 is 345 away, more than 180,
    // and becomes 365.
    if (std::abs(sample[d] - reference[d]) > period / 2 + Gk_Def::FuzzReal)
      sample[d] = nearest_period(sample[d], reference[d], period);
  }
  return sample;
}

ZEQpar_pos Qe_LoopPairQuery::pointInsideFace(const COEDGE& coedge) const {
  constexpr double kStep = 10 * ZEQresabs;
  const ZEQposition middle = coedge.edge()->mid_pos();
  return surface_.param(middle + kStep * into_face(&coedge, middle));
}
