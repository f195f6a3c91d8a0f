#pragma once

#include <vector>

class COEDGE;
class EDGE;
class VERTEX;

/// Makes `to` the end of each of these edges wherever `from` is.
void moveEdgeEnds(const std::vector<EDGE*>& edges, const VERTEX& from, VERTEX& to);
/// The edges at either vertex, each once.
std::vector<EDGE*> edgesAtEither(const VERTEX* a, const VERTEX* b);
/// The edges that are at both vertices.
std::vector<EDGE*> commonEdges(const VERTEX* a, const VERTEX* b);
/// Joins the coedge's neighbours, and loses it. A loop that it was alone in is left without start.
void dropCoedge(COEDGE& coedge);
/// Loses the edge and its end `gone`, whose other edges move to `kept`; then the loops and faces
/// that are left empty, and `kept` if nothing else meets there.
void collapseEdge(EDGE& edge, VERTEX* gone, VERTEX& kept);
