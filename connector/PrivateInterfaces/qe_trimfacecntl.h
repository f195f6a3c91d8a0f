#pragma once

#include "qe_jordoncntl.h"
#include "qe_tags.h"
#include "toolkit/base/hash_map.h"

/// Makes the trimmed kernel face of one source face whose boundary comes as loose curves.
class Qe_TrimFaceCntl {
 public:
  explicit Qe_TrimFaceCntl(const Gk_ImportContext* context);

  /// False, leaving nothing behind, when the face gets no surface, or no loop on a surface that is
  /// neither a sphere nor a torus.
  bool seed(const KVORIdentifier& sourceFace, KVORBRepExporter* source);
  KVORDynamicArray<Qe_FaceTag*> getSheets() const { return sheets_; }

  /// Notes the source edge of a curve, if any attribute is to reach its edge. The first note holds.
  void noteSourceEdge(const CURVE* curve, const KVORIdentifier& sourceEdge);
  /// Invalid when none was noted.
  KVORIdentifier sourceEdgeOf(const CURVE* curve) const;

 private:
  Qe_TrimImportContext addSurface(FACE* face, const KVORIdentifier& sourceFace,
                                  KVORBRepExporter* source) const;
  void addLoops(FACE& face, const Qe_TrimImportContext& trim, const KVORIdentifier& sourceFace,
                KVORBRepExporter& source);

  KVORDynamicArray<Qe_FaceTag*> sheets_;
  const Gk_ImportContext* context_;
  KVORHashMap<const CURVE*, KVORIdentifier> edgeMap_;
};

/// Makes one kernel loop of one source loop.
class Qe_ContourCntl {
 public:
  explicit Qe_ContourCntl(const Qe_TrimImportContext* context) : context_(context) {}

  /// Reads and repairs the loop's coedges; false when none gives a segment.
  bool seed(const KVORIdentifier& sourceLoop, KVORBRepExporter* source, Qe_TrimFaceCntl* control);
  /// A loop that knows `face`, but is not yet among its loops; null when the segments bound
  /// nothing. Control and source may be null.
  LOOP* makeLoop(FACE* face, const Qe_TrimFaceCntl* control, KVORBRepExporter* source);
  bool isOuter() const { return outer_; }

 private:
  class RingBuilder;

  bool isVertexLoop() const;
  /// False where the test does not apply: to two lines, and to closed curves. Otherwise `largest`
  /// is raised to the farthest that `first` strays from the curve of `second`.
  static bool IsCoincidentEdges(const EDGE* first, const EDGE* second, double& largest);
  /// Brings curves and pcurves onto the ranges of the edges.
  static LOOP* postProcess(LOOP* loop);

  const Qe_TrimImportContext* context_;
  bool outer_ = false;
  Qe_JordonCntls segments_;
};
