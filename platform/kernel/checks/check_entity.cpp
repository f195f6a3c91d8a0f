#include "kernel/checks/check_entity.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

#include "kernel/checks/check_topology.h"
#include "kernel/checks/check_wire.h"
#include "kernel/checks/face_loops.h"
#include "kernel/checks/turned_face.h"
#include "kernel/queries/boxes.h"
#include "kernel/queries/coedge_curve.h"
#include "kernel/queries/face_domain.h"
#include "kernel/queries/gap_limit.h"
#include "kernel/queries/gaps.h"
#include "kernel/queries/measure.h"
#include "kernel/queries/solidity.h"
#include "kernel/state/api_block.h"

namespace {

/// Two samplings of one gap may differ by this factor.
constexpr double kMeasuringSlack = 1.05;

/// A gap that the entity's tolerance does not cover is a fault, and one beyond what a tolerance
/// there may cover is too large. A gap that its tolerance covers stands, as long as that tolerance
/// claims no more than a gap within the limit needs (`checkTolerance`), whoever set it.
void checkGap(const ENTITY& entity, insanity_id id, double gap, double tolerance,
              insanity_list& problems) {
  if (gap <= kMeasuringSlack * std::max(tolerance, ZEQresabs)) return;
  if (!within_tolerable_gap(&entity, gap / kMeasuringSlack))
    return problems.add(&entity, GAP_TOO_LARGE, gap);
  problems.add(&entity, id, gap);
}

/// A tolerance that claims more than a gap within the limit needs, whatever gap it covers.
void checkTolerance(const ENTITY& entity, double tolerance, insanity_list& problems) {
  if (tolerance > ZEQresabs && swallows(&entity, tolerance))
    problems.add(&entity, GAP_TOO_LARGE, tolerance);
}

bool hasProperRange(const EDGE& edge) {
  const curve& along = edge.geometry()->equation();
  const ZEQinterval range = edge.curve_range();
  if (!range.finite() || range.length() <= 0) return false;
  if (along.natural_period() > 0) return range.length() <= along.natural_period() * (1 + ZEQresfit);
  return along.natural_range().contains(range, ZEQresfit * range.length());
}

void checkPcurve(const COEDGE& coedge, insanity_list& problems) {
  if (!coedge.geometry()) return;
  const pcurve* path = covering_pcurve(coedge);
  if (!path) return problems.add(&coedge, PCURVE_OFF_EDGE);
  checkGap(coedge, PCURVE_OFF_EDGE, calculate_pcurve_error(&coedge),
           coedge.edge()->get_tolerance() + std::max(path->fitol(), ZEQresfit), problems);
}

/// The widest step in position that the edge's curve takes at a knot within the edge; 0 for a curve
/// without breaks there. Every other measure follows the curve across such a step as if nothing
/// were missing, so a jump along the faces is seen by none of them.
double widestJump(const EDGE& edge) {
  const curve& along = edge.geometry()->equation();
  const ZEQinterval range = edge.curve_range();
  double widest = 0;
  for (double t : along.discontinuities(1)) {
    t = wrap_period(t, range.start_pt(), along.param_period());
    if (t <= range.start_pt() || t >= range.end_pt()) continue;
    widest = std::max(widest, distance(along.evaluate(t, {}, evaluate_curve_below),
                                       along.evaluate(t, {}, evaluate_curve_above)));
  }
  return widest;
}

void checkEdge(const EDGE& edge, insanity_list& problems) {
  if (!has_curve(&edge)) return;
  if (!hasProperRange(edge)) return problems.add(&edge, BAD_EDGE_RANGE);
  if (const double jump = widestJump(edge);
      jump > kMeasuringSlack * std::max(edge.get_tolerance(), ZEQresabs)) {
    problems.add(&edge, CURVE_JUMPS, jump);
  }
  for (const VERTEX* vertex : {edge.start(), edge.end()}) {
    checkGap(*vertex, VERTEX_OFF_EDGE, calculate_end_error(&edge, vertex), vertex->get_tolerance(),
             problems);
    if (edge.closed()) break;
  }
}

void checkCoedge(const COEDGE& coedge, insanity_list& problems) {
  const EDGE& edge = *coedge.edge();
  const surface* surf = surface_of(coedge);
  if (!surf) return;
  if (!has_curve(&edge)) {
    const ZEQposition& p = edge.start()->position();
    return checkGap(edge, EDGE_OFF_FACE, distance(p, surf->point_perp(p).position),
                    std::max(edge.get_tolerance(), edge.start()->get_tolerance()), problems);
  }
  checkGap(edge, EDGE_OFF_FACE, calculate_coedge_error(&coedge), edge.get_tolerance(), problems);
  checkPcurve(coedge, problems);
}

bool checkLoops(const FACE& face, insanity_list& problems) {
  const bool bounded = face.loop() || face.geometry()->equation().param_range().finite();
  if (bounded && api_check_face_loops(&face).ok()) return true;
  problems.add(&face, BAD_LOOP_ORIENTATION);
  return false;
}

/// A figure, or NaN where it cannot be measured.
template <class Measure>
double figureOf(Measure measure) {
  double figure = std::numeric_limits<double>::quiet_NaN();
  (void)errorTrap([&] { figure = measure(); });
  return figure;
}

/// Where the faces of a solid enclose no room, or its figures are beyond measure, nothing that
/// reads its area or its volume can trust it, however well its edges fit.
class FigureChecker {
 public:
  explicit FigureChecker(insanity_list& problems) : problems_(problems) {}

  void checkArea(const FACE& face) {
    const double area = figureOf([&] { return ent_area_prop(&face, kRoughAccuracy); });
    areas_[&face] = area;
    if (!std::isfinite(area)) return problems_.add(&face, FIGURE_NOT_FINITE, area);
    // Narrower on average than the resolution, as a loop that runs out and back again is.
    if (!(area > ZEQresabs * get_face_box(&face).diagonal().len()))
      problems_.add(&face, FACE_WITHOUT_AREA, area);
  }

  void checkVolume(const LUMP& lump) {
    if (!lump.shell() || !std::ranges::all_of(shellsOf(lump), is_solid_shell)) return;
    // A face whose loops or area are at fault has been reported, and the volume would mislead.
    double area = 0;
    for (const FACE* face : facesOf(&lump)) {
      const auto known = areas_.find(face);
      if (known == areas_.end() || !std::isfinite(known->second)) return;
      area += std::abs(known->second);
    }
    const double volume = figureOf([&] { return ent_volume(&lump, kRoughAccuracy); });
    if (!std::isfinite(volume)) return problems_.add(&lump, FIGURE_NOT_FINITE, volume);
    // Thinner on average than the resolution, or inside out.
    if (!(volume > ZEQresabs * area)) problems_.add(&lump, LUMP_WITHOUT_VOLUME, volume);
  }

 private:
  insanity_list& problems_;
  std::unordered_map<const FACE*, double> areas_;
};

void checkGeometry(const ENTITY& entity, insanity_list& problems) {
  if (isa<VERTEX>(&entity)) return;
  for (const EDGE* edge : edgesOf(&entity)) checkEdge(*edge, problems);
  if (problems.exist(BAD_EDGE_RANGE)) return;
  for (const EDGE* edge : edgesOf(&entity)) checkTolerance(*edge, edge->get_tolerance(), problems);
  for (const VERTEX* vertex : verticesOf(&entity))
    checkTolerance(*vertex, vertex->get_tolerance(), problems);
  for (const COEDGE* coedge : coedgesOf(&entity)) checkCoedge(*coedge, problems);
  if (isa<EDGE>(&entity) || isa<COEDGE>(&entity) || isa<LOOP>(&entity)) return;
  FigureChecker figures(problems);
  for (const FACE* face : facesOf(&entity)) {
    if (!checkLoops(*face, problems)) continue;
    figures.checkArea(*face);
    if (face_turned_inside_out(face)) problems.add(face, FACE_TURNED_INSIDE_OUT);
  }
  for (const LUMP* lump : lumpsOf(&entity)) figures.checkVolume(*lump);
  for (const WIRE* wire : wiresOf(&entity)) check_wire_crossings(*wire, problems);
}

/// Whether the normal turns right round between neighbours in a fine grid over the spline.
bool foldsOver(const surface& surf) {
  constexpr int kPerSpan = 3, kLeast = 12;
  constexpr double kTurnedRound = -0.5;
  const ZEQpar_box range = surf.param_range();
  if (!surf.parametric() || !range.finite()) return false;
  const std::vector<double> us = subdivided(surf.spans(0, range.u_range()), kPerSpan, kLeast);
  const std::vector<double> vs = subdivided(surf.spans(1, range.v_range()), kPerSpan, kLeast);
  std::vector<ZEQvector> row(vs.size());
  for (size_t i = 1; i < us.size(); ++i) {
    for (size_t j = 1; j < vs.size(); ++j) {
      const ZEQvector normal = surf.eval_normal({(us[i - 1] + us[i]) / 2, (vs[j - 1] + vs[j]) / 2});
      if (dot(normal, row[j]) < kTurnedRound || dot(normal, row[j - 1]) < kTurnedRound) return true;
      row[j] = normal;
    }
  }
  return false;
}

}  // namespace

outcome api_check_entity(const ENTITY* entity, insanity_list& problems) {
  problems = {};
  return errorTrap([&] {
    check_topology(required(entity), problems);
    const auto harmless = [](const insanity_data& problem) {
      return problem.id == FREE_EDGE_IN_SOLID || problem.id == BAD_PARTNER_SENSE;
    };
    if (std::ranges::all_of(problems, harmless)) checkGeometry(*entity, problems);
  });
}

outcome api_check_face(const FACE* face, insanity_list& problems) {
  return errorTrap([&] {
    check_outcome(api_check_entity(face, problems));
    if (face->geometry() && foldsOver(face->geometry()->equation()))
      problems.add(face, BAD_SURFACE);
  });
}

insanity_list sg_check_conical_face(const FACE* face) {
  insanity_list problems;
  if (!isa<CONE>(required(face).geometry())) return problems;
  const face_domain domain(*face);
  if (domain.chart().poles().empty()) return problems;
  const surface_singularity& apex = domain.chart().poles().front();
  const bool reached = domain.box().u_range().contains(apex.value, ZEQresabs);
  for (const boundary_loop& loop : domain.loops()) {
    if (!loop.degenerate() || loop.box.empty()) continue;
    const VERTEX& vertex = *loop.loop->start()->start();
    if (!reached || !same_point(vertex.position(), apex.position,
                                std::max(ZEQresabs, vertex.get_tolerance()))) {
      problems.add(face, NULL_EDGE_AT_APEX);
    }
  }
  return problems;
}
