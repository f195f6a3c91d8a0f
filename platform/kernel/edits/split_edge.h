#pragma once

#include <vector>

#include "kernel/state/entity_list.h"
#include "kernel/state/outcome.h"

class EDGE;
class VERTEX;

/// Cuts the edge at its parameter `t`, where `vertex` comes to lie, and returns the new edge from
/// there to the old end. A new coedge follows a forward one and precedes a reversed one; each is
/// added to `newCoedges`. The pieces share the curve, and tolerant ones keep the tolerance. A
/// kernel error when `t` is not inside the edge, or the vertex is further from there than a fit and
/// the tolerances allow.
EDGE* sg_split_edge_at_vertex(EDGE* edge, VERTEX* vertex, double t,
                              ENTITY_LIST* newCoedges = nullptr);
/// The same at the point of the edge that is nearest to the vertex.
EDGE* sg_split_edge_at_vertex(EDGE* edge, VERTEX* vertex);
/// Cuts at these parameters, with new vertices, and returns the new edges in order. Cuts that would
/// leave a piece within the tolerance of its vertices are passed over.
std::vector<EDGE*> split_edge_at(EDGE& edge, std::vector<double> parameters);

/// Cuts the edge where its curve has a break of up to `order` (1 to 3), adding to `newEdges`.
outcome api_split_edge_at_disc(EDGE* edge, ENTITY_LIST& newEdges, int order = 1);

/// Cuts the entity's edges where they pass through a pole or an apex of one of their faces.
void sg_split_edges_at_poles(ENTITY* entity);
outcome api_split_edges_at_poles(ENTITY* entity);
