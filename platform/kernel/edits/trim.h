#pragma once

class BODY;
class EDGE;
class FACE;

// Every point keeps its parameters, and geometry that is shared stays as it is for the others.

/// Cuts the face's surface down to its parameter box and a small margin. An exact spline loses the
/// rest of its net; any other surface is limited. Where that would leave an edge further off the
/// face, the face keeps its whole surface.
void trim_face(FACE* face);
void trim_body_faces(BODY* body);
/// Cuts the edge's curve, and the pcurves of its coedges, down to its range.
void trim_edge_geom(EDGE* edge);
