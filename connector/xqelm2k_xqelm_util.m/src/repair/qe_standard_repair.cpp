/*
 * Repairs a body whose edges and vertices leave gaps, and tells listeners what was replaced and
 * what stays uncovered. StandardRepairFacedBody prepares loops and pcurves, then
 * StandardRepairBody runs TolerizeBodyEdges; a wire body takes a shorter path through
 * StandardRepairWireBody. One gap_report links the steps for a faced body: the checks fill it, a
 * failed run empties it, and the events and gap warnings are made from it.
 */
#include "qe_standard_repair.h"

#include <algorithm>

#include "kernel/edits/split_edge.h"
#include "kernel/edits/tolerant_geometry.h"
#include "kernel/geometry/entities.h"
#include "kernel/geometry/projection.h"
#include "kernel/queries/remembered_gaps.h"
#include "kernel/state/api_block.h"
#include "kernel/topology/walk.h"
#include "qe_bodytag.h"
#include "qe_facetag.h"
#include "qe_replacement_events.h"
#include "qe_vertextag.h"
#include "toolkit/brep/brep_exporter.h"
#include "toolkit/events/events.h"
#include "toolkit/qelm/entity_utils.h"
#include "toolkit/qelm/option_doc.h"

namespace {

/// The kernel options under which a body is tolerized, for the length of a scope.
class TolerizeOptions {
 public:
  TolerizeOptions() {
    // smoothPCurves_ is pushed before this body runs, so the test reads the value just set here,
    // not the caller's. The fit tolerance is thus overridden only when CheckQelmTolerizeUsability
    // is on; otherwise the one in force stays.
    if (option_is_on("tqh_c2_pcurve")) pcurveFit_.emplace("tqh_pcurve_fit_tol", 0.15 * ZEQresfit);
  }

 private:
  pushed_option smoothPCurves_{"tqh_c2_pcurve",
                               Qe_OptionDoc::CheckQelmTolerizeUsability.IsOn() ? 1.0 : 0.0};
  std::optional<pushed_option> pcurveFit_;
};

KVORIdentifier edgeIdentifier(const ENTITY* edge) {
  return KVORQelmEntityUtils::GetLinkerIdentifier(edge, KVORBRepExporter::KVORBRepTypeEdge, "EDGE");
}

KVORIdentifier vertexIdentifier(const ENTITY* vertex) {
  return KVORQelmEntityUtils::GetLinkerIdentifier(vertex, KVORBRepExporter::KVORBRepTypeVertex,
                                                  "VERTEX");
}

KVORIdentifier bodyIdentifier(const ENTITY* body) {
  return KVORQelmEntityUtils::GetLinkerIdentifier(body, KVORBRepExporter::KVORBRepTypeBody, "BODY");
}

bool isReplacement(const ENTITY* before, const ENTITY* after) {
  return before && after && before != after;
}

/// An entity that was only widened is reported too, as its own replacement.
void reportReplacements(const gap_report& replaced, const ENTITY_LIST& originals) {
  for (int i = 0; i < replaced.found.count(); ++i) {
    const ENTITY *before = replaced.found[i], *after = replaced.replacements[i];
    if (!originals.contains(before) || !(is_EDGE(after) || is_VERTEX(after))) continue;
    const auto identifier = is_EDGE(after) ? edgeIdentifier : vertexIdentifier;
    KVORQelmEntityEventUtil::FireProcessEntityEvent(identifier(before), identifier(after));
  }
}

// On a closed edge either direction would fit, so vertices nearer to each other than ZEQresabs
// settle nothing and give false. Example: vertices at x = 0 and x = 10, with the edge running
// along its curve from 10 to 0, give true.
bool curveRunsBackwards(const EDGE& edge) {
  if (!edge.geometry() || !edge.start() || !edge.end()) return false;
  const ZEQposition &start = edge.start()->position(), &end = edge.end()->position();
  return distance(start, end) >= ZEQresabs && distance(edge.end_pos(), start) < ZEQresabs &&
         distance(edge.start_pos(), end) < ZEQresabs;
}

const char* kindOf(const ENTITY& entity) { return is_EDGE(&entity) ? "EDGE" : "VERTEX"; }

bool isEdgeOrVertex(const ENTITY* entity) { return is_EDGE(entity) || is_VERTEX(entity); }

/// Where a user finds the edge or vertex.
ZEQposition placeOf(const ENTITY& entity) {
  if (const auto* vertex = as<VERTEX>(&entity)) return vertex->position();
  const auto& edge = *as<EDGE>(&entity);
  ZEQposition place = edge.start()->position();
  // An edge whose curve cannot be evaluated is placed at its start.
  if (edge.geometry()) errorTrap([&] { place = edge.mid_pos(); });
  return place;
}

bool isExact(const curve& cu) {
  return !is_intcurve(cu) || static_cast<const intcurve&>(cu).exact();
}

}  // namespace

void FireVertexReplacedEvent(const ENTITY* oldVertex, const ENTITY* newVertex) {
  if (!isReplacement(oldVertex, newVertex)) return;
  KVORQelmEntityEventUtil::FireProcessEntityEvent(vertexIdentifier(oldVertex),
                                                  vertexIdentifier(newVertex));
}

void FireEdgeReplacedEvent(const ENTITY* oldEdge, const ENTITY* newEdge) {
  if (!isReplacement(oldEdge, newEdge)) return;
  KVORQelmEntityEventUtil::FireProcessEntityEvent(edgeIdentifier(oldEdge), edgeIdentifier(newEdge));
}

void FireBodyReplacedEvent(const ENTITY* oldBody, const ENTITY* newVertex) {
  if (!isReplacement(oldBody, newVertex)) return;
  KVORQelmEntityEventUtil::FireProcessEntityEvent(bodyIdentifier(oldBody),
                                                  vertexIdentifier(newVertex));
}

// The two fixes run before StandardRepairBody, which lists the originals at its start, so edges
// that they leave in the body count as originals too.
void StandardRepairFacedBody(const Qe_VertexUtil& util) {
  for (FACE* face : facesOf(util.body())) tagOf(face)->AddLoopAtConicalFaceApex();
  FixBodyPCurveDirectionErrors(util.body());
  StandardRepairBody(util.body());
}

void StandardRepairBody(BODY* body) {
  // Taken before tolerizing, because an edge or vertex that is replaced can no longer be reached
  // from the body afterwards.
  ENTITY_LIST originals(edgesOf(body));
  originals.add_all(verticesOf(body));
  gap_report replaced;
  outcome tolerized;
  {
    const TolerizeOptions options;
    tolerized = TolerizeBodyEdges(body, replaced);
  }
  // After a failed run `replaced` is empty: no event goes out and no gap is told from it, but
  // WarnOfProblems still tells the problems in the outcome, those of gaps included.
  reportReplacements(replaced, originals);
  WarnOfUncoveredGaps(replaced.too_large);
  WarnOfProblems(tolerized.problems(), replaced.too_large);
}

outcome TolerizeBodyEdges(BODY* body, gap_report& replaced) {
  // The stray pcurves' test and the tolerances measure again the gaps that the check has just
  // found above its limit; the others no one asks for again.
  const remembered_gaps gaps(ZEQresabs);
  const outcome result = apiBlock([&] {
    const std::vector<EDGE*> edges = edgesOf(&required(body));
    for (EDGE* edge : edges) sort_coedges(edge);
    teo_data limits;
    {
      KVORQelmEdgeErrorJob job(ZEQresabs, limits, replaced);
      CheckEdgeErrors(job, ENTITY_LIST(edges));
    }
    // The vertices are looked up only now, since tolerizing the edges can have replaced some.
    // `limits` carries the account of the edge check into this one.
    check_vertex_error(ENTITY_LIST(verticesOf(body)), replaced, gap_action::tolerize, ZEQresabs,
                       limits);
    if (Qe_OptionDoc::SplitEdgesAtPoles.IsOn()) api_split_edges_at_poles(body);
    FixTolerantEdgeGeometry(replaced.replacements);
  });
  // A failed API block rolls the model back, so the report would name replacements that no longer
  // exist.
  if (!result.ok()) replaced = {};
  return result;
}

// The warnings of a repair are told once it is kept, as their notices are: on the pool, that puts
// them in the order of the bodies, not in the order in which the repairs end.
void WarnOfUncoveredGaps(const std::vector<uncovered_gap>& gaps) {
  for (const auto& [entity, gap] : gaps) {
    // Place and kind are worked out now and captured by value: when the lambda runs, the entity
    // may have changed and the list of gaps may be gone.
    const ZEQposition at = placeOf(*entity);
    after_block([kind = kindOf(*entity), at, gap] {
      KVORWarningEvent::Fire("%s near (%g, %g, %g) keeps a gap of %g: %s", kind, at.x, at.y, at.z,
                             gap, find_err_mess(TOL_GAP_TOO_LARGE).c_str());
    });
  }
}

void WarnOfProblems(const std::vector<error_info>& problems,
                    const std::vector<uncovered_gap>& warned) {
  for (const error_info& problem : problems) {
    // A gap in `warned` is told elsewhere with its size. The same error on an entity not listed
    // there is still told here.
    const bool warnedOfGap = problem.error == TOL_GAP_TOO_LARGE &&
                             std::ranges::count(warned, problem.entity, &uncovered_gap::entity) > 0;
    if (warnedOfGap) continue;
    const char* grade = problem.severity == problem_error ? "error" : "warning";
    if (!isEdgeOrVertex(problem.entity)) {
      after_block([grade, text = problem.text] {
        KVORWarningEvent::Fire("Tolerizing met a kernel %s: %s", grade, text.c_str());
      });
      continue;
    }
    const ZEQposition at = placeOf(*problem.entity);
    after_block([kind = kindOf(*problem.entity), at, grade, text = problem.text] {
      KVORWarningEvent::Fire("%s near (%g, %g, %g) met a kernel %s: %s", kind, at.x, at.y, at.z,
                             grade, text.c_str());
    });
  }
}

void StandardRepairWireBody(const Qe_VertexUtil& util) {
  Qe_BodyTag* body = tagOf(util.body());
  if (!body) return;
  const bool useNew = Qe_OptionDoc::CheckQelmTolerizeUsability.IsOn();
  for (Qe_VertexTag* vertex : body->getWireVertices()) vertex->setTolerance(useNew);
  if (Qe_OptionDoc::FixCurveSense.IsOn()) FixWireEdgeCurveSense(util);
  if (body->isWireBody() && !body->isVertexBody()) {
    gap_report dropped;
    api_check_vertex_errors(ENTITY_LIST(verticesOf(util.body())), dropped);
  }
}

void FixWireEdgeCurveSense(const Qe_VertexUtil& util) {
  if (!util.body()) return;
  for (Qe_EdgeTag* tag : tagOf(util.body())->getWireEdges()) {
    EDGE& edge = *entityOf(tag);
    if (!curveRunsBackwards(edge)) continue;
    // A reversed edge counts the curve's parameter negatively, so the range is negated with the
    // sense to keep the same stretch. Example: a forward edge over [2, 5] becomes a reversed one
    // over [-5, -2], which starts at curve parameter 5 and ends at 2.
    const ZEQinterval flipped = -edge.param_range();
    edge.set_sense(opposite(edge.sense()));
    edge.set_param_range(flipped);
  }
}

// CheckEdgeErrorsParallel sends the edges that pass to the pool and the rest to the serial check.
// A null edge fails, and an edge without a curve passes. A coedge counts against the edge only if
// it has a pcurve and lies on a spline surface that is not exact.
bool HasExactEdgeGeometry(const EDGE* edge) {
  if (!edge || !edge->geometry()) return edge != nullptr;
  const auto onExactSurface = [](const COEDGE* coedge) {
    const SPLINE* on =
        coedge->geometry() && coedge->face() ? as<SPLINE>(coedge->face()->geometry()) : nullptr;
    return !on || on->equation().exact();
  };
  return isExact(edge->geometry()->equation()) &&
         std::ranges::all_of(coedgesOf(*edge).to_vector(), onExactSurface);
}

bool CoedgeCurveOffSurface(const COEDGE* coedge) {
  const FACE* face = coedge ? coedge->face() : nullptr;
  if (!face || !face->geometry() || !coedge->edge() || !coedge->edge()->geometry()) return false;
  const EDGE& edge = *coedge->edge();
  const surface& on = face->geometry()->equation();
  const double tolerance = std::max(edge.get_tolerance(), ZEQresfit);
  // Only the part of the miss across the normal counts. With the normal (0, 0, 1), a miss of (0,
  // 0, 5) gives a zero cross product and passes, while (3, 0, 0) gives (0, -3, 0), which is held
  // against the tolerance.
  const auto missesSideways = [&](const fit_sample& sample) {
    return !sample.singular &&
           !cross(sample.on_curve - sample.foot, on.eval_normal(sample.uv)).is_zero(tolerance);
  };

  // Stays false when the sampling fails, so a curve that cannot be evaluated is not reported as
  // off the surface.
  bool off = false;
  errorTrap([&] {
    const auto stretch = edge.geometry()->equation().subset(edge.curve_range());
    off = std::ranges::any_of(initialize_fit_arrays(*stretch, on), missesSideways);
  });
  return off;
}
