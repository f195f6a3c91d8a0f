#pragma once

#include "kernel/queries/containment.h"
#include "qe_export.h"
#include "qe_tags.h"
#include "toolkit/base/result.h"

/// The typed view of a kernel `BODY`.
///
/// While the body has a cache record, the counts and indexed queries answer from that alone.
class Qe_BodyTag {
 public:
  Qe_BodyTag(const Qe_BodyTag&) = delete;

  enum class NonManifoldType { Edges = 0, Vertices = 1, Both = 2, Manifold = 3 };

  /// These delete the body. A kernel failure asserts.
  void release();
  void partialRelease();
  /// Null, after an assertion, when the kernel fails.
  Qe_BodyTag* Copy() const;
  Qe_BodyTag* DeepCopy() const;

  /// Only lumps whose first shell has a face count.
  int getNumberOfLumps() const;
  Qe_LumpTag* getLumpAt(int index) const;
  int getNumberOfFaces() const;
  Qe_FaceTag* getFaceAt(int index) const;
  Qe_FaceTag* getTrimFaceAt(int) const { return nullptr; }
  /// Without wire edges.
  int getNumberOfEdges() const;
  /// A cache record leaves out the edges that stand for points.
  int getNumberOfWireEdges() const;
  Qe_EdgeTag* getWireEdgeAt(int index) const;
  /// The vertices of those edges.
  Qe_VertexTag* getDotVertexAt(int index) const;

  KVORDynamicArray<Qe_FaceTag*> getFaces() const;
  /// Without wire edges.
  KVORDynamicArray<Qe_EdgeTag*> getEdges() const;
  KVORDynamicArray<Qe_EdgeTag*> getWireEdges() const;
  /// The vertices of `getEdges`, and of `getWireEdges`, each once.
  KVORDynamicArray<Qe_VertexTag*> getVertices() const;
  KVORDynamicArray<Qe_VertexTag*> getWireVertices() const;

  /// Its first shell has exactly one face.
  bool isTrimBody() const;
  /// It has a wire.
  bool isWireBody() const;
  /// It has a wire that is a point. False for an entity that is no `BODY`.
  bool isVertexBody() const;
  /// Its first shell has a face, as a sheet's has too.
  bool isSolidBody() const;
  /// A body that the kernel cannot classify counts as manifold.
  NonManifoldType isNonManifold();
  /// The manifold bodies into which it comes apart, cleaned; itself when that fails.
  KVORDynamicArray<Qe_EntityTag*> unstitchNonManifold();

  /// Bakes the body's transform into its geometry.
  void applyTrans();
  /// Keeps a copy of each analytic surface as an attribute of its face.
  void attachAnalyticSurfaceAsAttribOnFaces();
  /// Cuts every surface down to its face, unless `UseSurfaceLimits` is on. This kernel takes no
  /// name for the operation, so `name` is not used.
  void TrimBodyFaces(const char* name = nullptr);

  /// The repair that every healing job applies: slivers, bad surfaces, reversed pcurves, gaps and
  /// the sense of planar faces, as the options ask. A kernel error skips the steps after it.
  void doStandardRepair();
  /// Turns a body whose faces point inwards.
  QE_EXPORT void CheckAndFixReverseBody();
  QE_EXPORT void CheckAndFixNullEdgeAtConicalApex();
  /// The steps of `Qe_VertexUtil` of these names, on this body.
  void remDuplVerticesByChangeVertGeom();
  void remDuplVerticesByReplaceVert();
  /// Gives each face on a procedural spline the B-spline form of that as its surface.
  void replaceInexactSurf();

  /// Converts the geometry to B-splines, as the options ask, and tidies the result. With `split`
  /// the periodic faces are split; `forceRational` replaces rational surfaces even under
  /// `SplineAsRational`. Returns this body.
  Qe_BodyTag* bspline(bool split, bool forceRational);
  /// The conversion alone, of analytic geometry.
  KVORResult ConvertAnalyticsToSpline(bool edges, bool faces);
  /// Under `SplitPeriodicPreProcess`, leaves no face or edge of a loop that runs right round.
  void splitPeriodics();
  /// Fits polynomial B-splines in place of rational ones. Kernel errors pass.
  void replaceRationalSurf();
  /// See `RemoveScribeEdges`.
  void removeScribes(bool allEdges);

 protected:
  BODY* getDef() const { return entityOf(this); }

 private:
  /// Where a point outside the body's box lies.
  point_containment CheckContainmentOf() const;
  void RemoveSliverFacesAndRedundantVertices();
  void TrimFaces();
  void RepairBadSurfaces();
  static void RepairBadSurfaces_guts(FACE* face);
  static bool ReplaceProceduralEdgeGeometry(EDGE* edge);
  void CorrectPlanarFaceSense();
};

/// The lumps that `Qe_BodyTag::getLumpAt` counts.
KVORDynamicArray<Qe_LumpTag*> facedLumpsOf(const Qe_BodyTag* body);
/// The start and end vertices of the edges, each once, in the order met.
KVORDynamicArray<Qe_VertexTag*> endVerticesOf(const KVORDynamicArray<Qe_EdgeTag*>& edges);
