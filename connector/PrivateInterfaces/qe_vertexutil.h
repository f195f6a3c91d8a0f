#pragma once

#include "qe_export.h"
#include "qe_tags.h"

/// Cleans the vertices of one body, which it borrows.
class Qe_VertexUtil {
 public:
  explicit Qe_VertexUtil(BODY* body) : body_(body) {}

  BODY* body() const { return body_; }

  /// Merges the vertices that coincide, shell by shell.
  void remDuplVerticesByReplaceVert();
  void remEntityDuplVerticesByReplaceVert(ENTITY* entity);
  /// Merges overlapping edges, and then vertices within one another's tolerance, into tolerant
  /// ones. Under `ChangeVertexGeom`, it first tries to move them apart.
  void remDuplVerticesByChangeVertGeom();
  /// Joins the lines, and the arcs, that continue one another at a vertex with no other edge.
  void removeRedundantVertices();

 private:
  class Sweep;

  void remEntityDuplVerticesByChangeVertGeom(ENTITY* entity);
  /// Makes one edge of each pair that runs out and back along one curve. Stops, with false, at an
  /// edge that is shared already.
  static bool FixOverlappingEdges(LOOP* loop);
  static void mergeOverlapping(EDGE& absorbed, EDGE& kept);

  /// Unlike that of `Qe_EdgeProcessor`, it keeps all edge groups unless an edge joins the two.
  static void replaceVertex(VERTEX* oldVertex, VERTEX* newVertex, EDGE* edge);
  /// Returns the kept vertex, now tolerant; null when it could not be made so.
  static VERTEX* replaceVtxByAdjacentVtx(VERTEX* replaced, VERTEX* kept);
  /// Unlike that of `Qe_EdgeProcessor`, it removes the first entry of the group alone.
  static bool removeEdgeGroup(VERTEX* vertex, EDGE* edge);
  /// Leaves the edge's group listed once at each of its vertices. True when it was not.
  static bool checkAndFixEdgeGroup(EDGE* edge);
  /// Makes the vertex tolerant, or measures it again. Returns as `replaceVtxByAdjacentVtx`.
  static VERTEX* UpdateTolerance(VERTEX* vertex);

  static bool WillReplacementLeadToNMVer(const VERTEX* a, const VERTEX* b);
  /// Whether the vertex is at a pole of one of the edge's faces. True for a wire edge.
  static bool getPole(const EDGE* edge, const VERTEX* vertex);

  BODY* body_;
};

struct Qe_FuncName {
  /// The decorated name of the kernel's `api_check_entity2`, for those who look it up.
  QE_EXPORT static const char* getapi_entity_check2();
};
