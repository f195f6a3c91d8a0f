#pragma once

#include "qe_export.h"
#include "qe_tags.h"
#include "toolkit/base/mutex.h"
#include "toolkit/geometry/surface.h"

class KVORBRepExporter;

/// Why a face cannot be part of its body, for the warning "FACE n of the body ...".
inline constexpr const char* kFaceWithoutSourceSurface = "has no surface in its source";
inline constexpr const char* kFaceNotMadeFromSource = "could not be made from its source";

/// The typed view of a kernel `FACE`. The loop queries and the changes of the model answer for a
/// null tag.
class Qe_FaceTag {
 public:
  Qe_FaceTag(const Qe_FaceTag&) = delete;

  Qe_SurfaceTag* getSurface() const;
  bool isForward() const;
  Qe_ShellTag* getShell() const;

  Qe_LoopTag* getLoopAt(int index) const;
  int getNumberOfLoops() const;
  KVORDynamicArray<Qe_LoopTag*> getLoops() const;
  KVORDynamicArray<Qe_EdgeTag*> getEdges() const;
  Qe_EdgeTag* getEdgeAt(int index) const { return tagAt(getEdges(), index); }
  int getNumberOfEdges() const { return getEdges().count(); }
  KVORDynamicArray<Qe_CoedgeTag*> getCoedges() const;

  // A kernel face is no trimmed face, but can be read as one.
  bool isTrimFace() const { return false; }
  Qe_LoopTag* getTrimLoopAt(int index) const { return getLoopAt(index); }
  int getNumberOfTrimLoops() const { return getNumberOfLoops(); }
  KVORDynamicArray<Qe_LoopTag*> getTrimLoops() const { return getLoops(); }
  /// 1: its pcurves.
  int getTrimCrvPref() const { return 1; }

  KVORResult GetBoundingBox(KVORBox3D& box) const;
  /// The face's parameter box, or the surface's when the kernel cannot find that.
  Gk_Span getSpan() const;
  /// To the untrimmed surface; 0 when there is none or the kernel fails.
  double getDistance(const KVORPoint3D& point, const KVORPoint2D* guess = nullptr,
                     KVORPoint2D* foot = nullptr) const;

  /// The surface with the face's normal, and with its own.
  Gk_Surface3Handle wrappedSurface() const;
  Gk_Surface3Handle GetSurface() const;
  /// The same for the analytic surface that the face had before it became a spline. Either takes
  /// that surface off the face, so a second call gives an empty handle.
  Gk_Surface3Handle wrappedSurface2() const;
  Gk_Surface3Handle GetSurfaceAnalytic() const;

  /// Makes `loop` the first.
  bool addLoop(Qe_LoopTag* loop);
  /// Splits a face on a periodic surface: at its high v, and at its middle u.
  void processForPeriodicity(bool withAnalytic);
  /// Whether the face takes in the apex of its cone, with no loop there.
  bool NeedsLoopAtConicalFaceApex() const;
  void AddLoopAtConicalFaceApex();
  /// With `TrimFace` on, cuts the surface down to the face.
  bool trim();
  bool makeSingleSided();

  /// Gives the face the surface and sense of a source face; `map`, if given, receives the map
  /// between the source's parameters and the kernel's. True when the face then has a surface, or
  /// when `AcceptBadData` is on. `makeG1` smooths slight creases.
  bool addSurface(const KVORIdentifier& face, KVORBRepExporter* exporter, const KVORMorph3D& morph,
                  Gk_BiLinMap* map, bool makeG1);
  /// Whether the source gives the face a surface at all.
  static bool sourceGivesSurface(const KVORIdentifier& face, KVORBRepExporter& exporter);
  /// `addSurface`, and then the pcurves of the coedges.
  bool attachSurface(const KVORIdentifier& face, KVORBRepExporter* exporter,
                     const KVORMorph3D& morph);

  /// Numbers the imported faces of the process.
  QE_EXPORT static KVORAtomicCounter _faceIndex;

 protected:
  FACE* getDef() const { return entityOf(this); }
};
