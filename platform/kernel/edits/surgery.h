#pragma once

// The small steps that the edits share. Each leaves the model half mended, for its caller to
// finish.

#include <vector>

#include "kernel/topology/walk.h"

class curve;

/// Within this distance, points are not told apart from the entity.
double reach_of(const EDGE& edge);
double reach_of(const VERTEX& vertex);

/// A new vertex, tolerant if `tolerance` is positive.
VERTEX* new_vertex(const ZEQposition& position, double tolerance = 0);
/// A new edge of the same kind, tolerance, curve and sense, with no coedge. No vertex lists it
/// unless that listed none.
EDGE* edge_like(const EDGE& model, VERTEX* start, VERTEX* end, const ZEQinterval& range);
/// A new coedge in the edge's ring, of the kind that goes with the edge.
COEDGE* new_coedge(EDGE& edge, REVBIT sense);
/// Makes `coedges` the edge's ring, first replacing those that are not of the edge's kind.
void adopt_coedges(EDGE& edge, std::vector<COEDGE*> coedges);

/// Keeps the edge's range as it is now, whatever becomes of its vertices.
void fix_range(EDGE& edge);
/// Gives the edge a copy of `equation`, over the same range.
void replace_curve(EDGE& edge, const curve& equation);
/// Makes `edges` end at `to` where they ended at `from`.
void move_ends(const std::vector<EDGE*>& edges, const VERTEX& from, VERTEX& to);
/// Loses the vertex; a kernel error, and nothing lost, while a live edge still ends there.
void lose_vertex(VERTEX& vertex, const std::vector<EDGE*>& near = {});
/// Lists the fans of those of `edges` that still meet at the vertex, and links the wire coedges
/// among them. A vertex that is left with none is lost, unless an edge that the fans miss still
/// ends there.
void settle_vertex(VERTEX& vertex, const std::vector<EDGE*>& edges);
/// Takes the coedge out of its loop or wire, and off its edge, and loses it. A loop is closed up,
/// or left without a start; a wire is left for `settle_vertex` to link.
void drop_coedge(COEDGE& coedge);

/// Gives the coedge a pcurve if it lacks one and needs one: on a spline, or on a tolerant edge.
void ensure_pcurve(COEDGE& coedge, double tol = ZEQresfit);
/// The same, in place of the one it has.
void renew_pcurve(COEDGE& coedge);

/// The rings that `next` links make of these coedges.
std::vector<std::vector<COEDGE*>> rings_of(const std::vector<COEDGE*>& coedges);
/// A loop for each ring: one of `old` that a coedge of the ring was in, or else a new one. Those of
/// `old` that are left over are lost. The loops are not entered in any face.
std::vector<LOOP*> loops_for(const std::vector<std::vector<COEDGE*>>& rings,
                             const std::vector<LOOP*>& old);

/// A new body for lumps taken from `source`, with the same transform and geometry of its own.
BODY* body_beside(const BODY* source, const std::vector<LUMP*>& lumps);
/// Takes the shell out of its lump, and an emptied lump out of its body, if it holds nothing.
void drop_if_empty(SHELL& shell);
