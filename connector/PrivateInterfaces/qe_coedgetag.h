#pragma once

#include "qe_tags.h"
#include "toolkit/geometry/curve.h"

/// The typed view of a kernel `COEDGE`.
class Qe_CoedgeTag {
 public:
  Qe_CoedgeTag(const Qe_CoedgeTag&) = delete;

  bool isForward() const;
  Qe_EdgeTag* getEdge() const;
  Qe_LoopTag* getLoop() const;
  Qe_FaceTag* getFace() const;
  Qe_CoedgeTag* getPartner() const;
  Qe_VertexTag* startVertex() const;
  Qe_VertexTag* endVertex() const;

  /// In the coedge's direction.
  Gk_Domain getDomain() const;
  /// Null too when the face's surface is exported as an approximation, on which it would not hold.
  Qe_PCurveTag* getPCurve() const;
  KVORCurve2DHandle GetPCurve() const;
  KVORCurve2DHandle wrappedPCurve() const { return GetPCurve(); }

  /// True when the kernel gave it a simpler pcurve.
  bool simplifyPCurve(double tolerance);
  /// Makes the pcurve's hull enclose the coedge's curve.
  void fixHullDistance();
  /// Not supported: asserts.
  void dump() const;

 protected:
  COEDGE* getDef() const { return entityOf(this); }
};
