#pragma once

#include "qe_tags.h"
#include "toolkit/geometry/curve.h"

/// The typed view of a kernel `EDGE`.
class Qe_EdgeTag {
 public:
  Qe_EdgeTag(const Qe_EdgeTag&) = delete;

  bool isForward() const;
  Qe_CoedgeTag* getCoedge() const;
  Qe_VertexTag* getStartVertex() const;
  Qe_VertexTag* getEndVertex() const;
  Qe_CurveTag* getCurve() const;

  Qe_CoedgeTag* getCoedgeAt(int index) const;
  int getNumberOfCoedges() const;
  KVORDynamicArray<Qe_CoedgeTag*> getCoedges() const;
  /// True for an edge without a coedge too.
  bool isWire() const;

  /// In the edge's direction.
  Gk_Domain getDomain() const;
  /// To the curve, not only the edge's stretch of it; 0 without a curve.
  double getDistance(const KVORPoint3D& point) const;

  /// The curve in its own direction. These three are empty for an edge without one.
  KVORCurve3DHandle GetCurve() const;
  /// The curve in the edge's direction.
  KVORCurve3DHandle wrappedCurve() const;
  KVORCurve3DHandle getLocalWrappedCurve() const;

  /// Makes the edge and its vertices tolerant where they have gaps, and reports each replacement;
  /// `replacement`, if given, receives a tolerant edge that was made. False for a wire edge and
  /// when the kernel fails. The old procedure is also false for an edge that needed nothing.
  bool setTolerance(EDGE** replacement, bool useNew) {
    return useNew ? setTolerance_New(replacement) : setTolerance_Old(replacement);
  }
  bool setTolerance_Old(EDGE** replacement);
  bool setTolerance_New(EDGE** replacement);

  /// Not supported: asserts.
  void dump() const;

 protected:
  EDGE* getDef() const { return entityOf(this); }
};

/// Gives an edge between two faces the curve in which their surfaces meet, and its coedges pcurves.
/// Returns whether the edge has a curve afterwards.
bool RecomputeEdgeCurveFromFaces(EDGE* edge);
