#pragma once

#include <vector>

#include "kernel/math/interval.h"
#include "kernel/math/vector.h"
#include "kernel/state/outcome.h"

class BODY;
class EDGE;
class FACE;
class curve;
class surface;

// Outputs are written only on success.

/// An edge, with new vertices, over the range of a copy of the curve, which must be finite.
outcome api_make_edge_from_curve(const curve* equation, EDGE*& edge);

/// An edge without a curve, from a new vertex to itself.
EDGE* make_point_edge(const ZEQposition& position);

/// A body of one wire made of these edges, which are used as they are. Vertices that coincide are
/// merged. It fails when an edge is in use or the edges are not connected.
outcome api_make_ewire(const std::vector<EDGE*>& edges, BODY*& body);
/// A wire body for each connected set of edges. Edges of wires are taken out of those wires, which
/// are left empty.
outcome api_make_ewires(const std::vector<EDGE*>& edges, std::vector<BODY*>& bodies);

/// A body round faces that are in no shell: a lump for each connected set of them. The faces take
/// copies of the edges and vertices that they share with faces or wires outside the set.
outcome api_mk_by_faces(const std::vector<FACE*>& faces, BODY*& body);

/// A rectangle of a plane, with a corner at `root`.
outcome api_face_plane(const ZEQposition& root, double width, double height,
                       const ZEQvector& normal, FACE*& face);

/// A face over the whole of a surface of finite range, with boundary and seam edges, and pcurves.
/// A side that collapses to a pole gets no edge. A kernel error when the range is not finite.
FACE* make_face_spline(const surface& equation);
