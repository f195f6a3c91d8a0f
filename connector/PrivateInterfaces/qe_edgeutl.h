#pragma once

#include "qe_tags.h"

/// Operations on single edges. An edge group is a fan of edges that coedges connect round a vertex;
/// the vertex lists one edge of each group.
class Qe_EdgeProcessor {
 public:
  /// Whether its control points coincide, or its length is within `tolerance`.
  static bool isEdgeCurveDegenerate(Qe_EdgeTag* edge, double tolerance);
  static bool sameEdgeGroup(VERTEX* vertex, EDGE* first, EDGE* second);
  /// Removes every entry of the edge's group from the vertex. False when there is none.
  static bool removeEdgeGroup(VERTEX* vertex, EDGE* edge);

  /// Moves the edges and attributes of `oldVertex` to `newVertex`, and loses it. `edge`, if given,
  /// joins the two; when it has two faces, `facesMeetAtVertex` learns whether they would meet at
  /// one vertex alone without it.
  static void replaceVertex(VERTEX* oldVertex, VERTEX* newVertex, EDGE* edge,
                            bool* facesMeetAtVertex = nullptr);
  /// Collapses the edge onto its more tolerant vertex, or else its start, and returns that. Loops
  /// and faces that are left empty go too.
  static Qe_VertexTag* removeEdge(Qe_EdgeTag* edge, bool retolerize);
};

/// The face on the other side of the edge, or null.
FACE* OtherFaceOfEdge(const EDGE* edge, const FACE* face);
/// Whether the face has two long straight sides within `tolerance` of each other, and two tiny
/// ones.
bool IsThinStripFace(const FACE* face, double tolerance);
/// Removes such a face and one long side; the neighbour there takes the other three, made tolerant.
/// False, with nothing changed, when its neighbours do not allow that or the kernel fails.
bool CollapseThinStripFace(FACE* face, double tolerance);
