/*
 * Changes the edges, faces and pcurves of a kernel body in separate steps that share no state.
 * Edges are split at kinks or at their middle and trimmed, skinned faces are split, scribe edges
 * are merged away and faces without a surface are discarded. KeepGapsCovered wraps any change to a
 * face and checks that the boundary still lies on it within tolerance. Many edits run in an
 * apiBlock, which turns a kernel error into a failed outcome, so a loop can go on with the next
 * entity.
 */
#include "qe_export_steps.h"

#include <algorithm>

#include "kernel/edits/clean.h"
#include "kernel/edits/remove.h"
#include "kernel/edits/split_edge.h"
#include "kernel/edits/split_face.h"
#include "kernel/edits/tolerant.h"
#include "kernel/edits/trim.h"
#include "kernel/geometry/bs_surface.h"
#include "kernel/geometry/entities.h"
#include "kernel/queries/gaps.h"
#include "kernel/queries/pcurves.h"
#include "kernel/queries/remembered_gaps.h"
#include "kernel/state/api_block.h"
#include "kernel/topology/delete.h"
#include "kernel/topology/walk.h"
#include "qe_bodytag.h"
#include "qe_bodytagUtils.h"
#include "qe_vertextag.h"
#include "toolkit/events/events.h"
#include "toolkit/qelm/option_doc.h"

void SplitIntcurveEdgesAtDiscontinuities(BODY* body) {
  for (EDGE* edge : edgesOf(body)) {
    const intcurve* along = IntcurveOf(edge);
    // A curve of degree 1 is a chain of straight spans, with a tangent jump at each corner. One
    // through four points with two real corners ends up as three edges.
    if (!along || !along->cur() || bs3_curve_degree(along->cur()) != 1) continue;
    ENTITY_LIST newEdges;
    SplitEdgeAtDiscontinuities(edge, 1, newEdges);
  }
}

void TrimWireEdgeGeometry(BODY* body) {
  constexpr int kCurvature = 2;
  for (EDGE* edge : edgesOf(body)) {
    if (!edge->coedge() || !edge->coedge()->wire() || !edge->geometry()) continue;
    apiBlock([&] { trim_edge_geom(edge); });
    // Read after the trim, so that only discontinuities on the part of the curve still in use
    // count.
    if (edge->geometry()->equation().all_discontinuities(kCurvature).empty()) continue;
    ENTITY_LIST newEdges;
    SplitEdgeAtDiscontinuities(edge, kCurvature, newEdges);
  }
}

bool SplitEdgeAtDiscontinuities(EDGE* edge, int order, ENTITY_LIST& newEdges) {
  return apiBlock([&] { return api_split_edge_at_disc(edge, newEdges, order); }).ok();
}

void TrimEdgeGeometryAfterSplit(BODY* body) {
  for (EDGE* edge : edgesOf(body)) {
    if (edge->coedge() && edge->coedge()->loop() && edge->geometry() && edge->closed())
      SplitEdgeAtMidVertex(edge);
  }

  const bool trimAll = Qe_OptionDoc::TrimAllEdgesAfterSplit.IsOn();
  // The edges are collected anew so that the halves made above are trimmed too. Half of a full
  // circle is no longer closed as an edge, but its curve is still periodic, and that is what the
  // test below looks at.
  for (EDGE* edge : edgesOf(body)) {
    if (!edge->geometry()) continue;
    const curve& along = edge->geometry()->equation();
    if (trimAll || along.periodic() || along.closed()) apiBlock([&] { trim_edge_geom(edge); });
  }
}

void SplitEdgeAtMidVertex(EDGE* edge) {
  apiBlock([&] {
    auto* point = new APOINT(edge->mid_pos());
    // A tolerant edge needs a tolerant vertex, a plain edge a plain one.
    VERTEX* vertex = is_TEDGE(edge) ? new TVERTEX(point) : new VERTEX(point);
    sg_split_edge_at_vertex(edge, vertex, edge->param_range().mid_pt());
  });
}

void SplitSkinnedSplineFaces(BODY* body) {
  constexpr int kFewestAcross = 3;
  for (FACE* face : facesOf(body)) {
    const SPLINE* on = as<SPLINE>(face->geometry());
    if (!on || on->equation().kind() != skin_spl_sur_id) continue;
    const bs3_surface net = on->equation().sur();
    // Only one direction is split per face, and u goes first: a net of 3 by 3 is split in u, one
    // of 4 by 3 in v, and one of 4 by 4 stays whole.
    if (bs3_surface_ncu(net) == kFewestAcross) {
      api_split_face(face, split_at_u, 0.5);
    } else if (bs3_surface_ncv(net) == kFewestAcross) {
      api_split_face(face, split_at_v, 0.5);
    }
  }
}

namespace {

void RemoveScribesFromAllEdges(BODY* body) {
  ENTITY_LIST edges;
  for (const Qe_EdgeTag* edge : tagOf(body)->getEdges()) edges.add(entityOf(edge));
  // Cleaning leaves edges with this attribute in place, so it has to go first.
  api_remove_no_merge_attrib(edges);
  api_clean_entity(body);
}

void RemoveScribesAroundVertices(const KVORDynamicArray<Qe_VertexTag*>& vertices) {
  // The list holds an entity once, so a face reached through several vertices is treated once.
  ENTITY_LIST faces;
  for (const Qe_VertexTag* vertex : vertices) {
    for (const Qe_FaceTag* face : vertex->getFaces()) faces.add(entityOf(face));
  }
  // All attributes go before the first cleaning, while no face in the list can have been merged
  // away yet.
  for (const ENTITY* face : faces) api_remove_no_merge_attrib(ENTITY_LIST(edgesOf(face)));
  for (ENTITY* face : faces) {
    // Cleaning one face may have merged a later one away.
    if (!face->is_lost()) api_clean_entity(face);
  }
}

}  // namespace

void RemoveScribeEdges(BODY* body, bool allEdges) {
  if (!body) return;
  if (allEdges) return RemoveScribesFromAllEdges(body);

  KVORDynamicArray<Qe_VertexTag*> dangling = tagOf(body)->getVertices();
  // Keeps the vertices with exactly one edge, where a scribe ends loose in a face.
  std::erase_if(dangling,
                [](const Qe_VertexTag* vertex) { return vertex->getNumberOfEdges() != 1; });
  RemoveScribesAroundVertices(dangling);
}

void RenewPCurves(FACE& face) {
  // The old pcurves must be gone first, or they would be kept instead of being computed from the
  // present surface.
  sg_rm_pcurves_from_entity(&face);
  sg_add_pcurves_to_entity(&face);
}

namespace {

// The kernel resolution is the floor: an edge of tolerance 0 still covers a gap up to ZEQresabs.
bool covers(double tolerance, double gap) { return gap <= std::max(tolerance, ZEQresabs); }

/// The coedges of the face whose edges lie on it within their tolerance.
std::vector<COEDGE*> coveredCoedges(const FACE& face) {
  std::vector<COEDGE*> covered;
  for (COEDGE* coedge : coedgesOf(&face)) {
    if (coedge->edge() && covers(coedge->edge()->get_tolerance(), remembered_coedge_error(coedge)))
      covered.push_back(coedge);
  }
  return covered;
}

ENTITY_LIST coveredVertices(const FACE& face) {
  ENTITY_LIST covered;
  for (VERTEX* vertex : verticesOf(&face)) {
    if (covers(vertex->get_tolerance(), calculate_vertex_error(vertex))) covered.add(vertex);
  }
  return covered;
}

// Does not return: the error ends the block in KeepGapsCovered, which then yields false.
void refuse() { sys_error(API_BAD_GEOMETRY, "the change would leave the face's boundary off it"); }

}  // namespace

bool KeepGapsCovered(FACE& face, const std::function<void()>& change, OpenedGap opened) {
  return apiBlock([&] {
           // Only what was covered before the change is held against it. With a tolerance of 0.01,
           // a gap growing from 0.005 to 0.02 is refused or widened over, while one that was
           // already 0.03 is not looked at.
           const std::vector<COEDGE*> coedges = coveredCoedges(face);
           const ENTITY_LIST vertices = coveredVertices(face);
           change();

           gap_report report;
           for (COEDGE* coedge : coedges) {
             // A coedge is replaced when an earlier one widened its edge.
             if (coedge->is_lost()) continue;
             EDGE* edge = coedge->edge();
             if (covers(edge->get_tolerance(), remembered_coedge_error(coedge))) continue;
             if (opened == OpenedGap::Undo) refuse();
             settle_edge_error(edge, remembered_edge_error(edge), report);
           }
           // A widened edge brings tolerant vertices in place of its own.
           ENTITY_LIST ends;
           for (VERTEX* vertex : verticesOf(&face)) {
             if (vertices.contains(vertex) || report.replacements.contains(vertex))
               ends.add(vertex);
           }
           // Under Undo the vertex gaps are only listed, and a single entry refuses the change;
           // otherwise the vertices are made tolerant.
           const gap_action action =
               opened == OpenedGap::Undo ? gap_action::list : gap_action::tolerize;
           check_vertex_error(ends, report, action);
           if (opened == OpenedGap::Undo && !report.found.empty()) refuse();
         })
      .ok();
}

void RemoveFacesWithNoGeometry(BODY* body, const char* warning) {
  for (FACE* face : facesOf(body)) {
    if (face->geometry()) continue;
    api_discard_face(face);
    // Passing the text through "%s" keeps a percent sign in it from being read as a format.
    KVORWarningEvent::Fire("%s", warning);
  }
}
