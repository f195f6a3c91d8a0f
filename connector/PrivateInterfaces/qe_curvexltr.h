#pragma once

#include <memory>

#include "kernel/geometry/curve.h"
#include "toolkit/geometry/curve.h"

class COEDGE;
class FACE;
class Qe_EdgeTag;

/// Makes a kernel curve of the toolkit line or ellipse that is traversed with it, under its morph.
/// Any other kind of curve, a B-spline too, makes nothing.
class Qe_CurveTranslator : public KVORCurveCallback3D {
 public:
  Qe_CurveTranslator(const Gk_Domain& domain, double tolerance, const KVORMorph3D& morph)
      : KVORCurveCallback3D(domain, tolerance, morph) {}
  /// A copy has a curve of its own.
  Qe_CurveTranslator(const Qe_CurveTranslator& other);
  Qe_CurveTranslator& operator=(const Qe_CurveTranslator& other);

  void doCallback(const KVORBSCurveDef3D& spline) override;
  /// Asserts unless the map is the identity, and ignores it.
  void doCallback(const KVOREllipseDef3D& conic) override;
  /// Leaves the map inverted.
  void doCallback(const KVORLineDef3D& line) override;
  /// Inverts the map.
  virtual void preProcessMap();

  /// The curve made, which stays the translator's; null when there is none.
  curve* getCurve() const { return curve_.get(); }
  /// A wrapper on a new entity of that curve; empty when there is none.
  KVORBaseCurve3DHandle getData() const;

 protected:
  std::unique_ptr<curve> curve_;
};

/// A translator bound to an edge, which takes a reversing map as a flip of that edge. Its own
/// callbacks make nothing.
class Qe_CurveCreator : public Qe_CurveTranslator {
 public:
  Qe_CurveCreator(Qe_EdgeTag* edge, const Gk_Domain& domain, const KVORMorph3D& morph)
      : Qe_CurveTranslator(domain, ZEQresfit, morph), edge_(edge) {}

  void doCallback(const KVORBSCurveDef3D&) override {}
  void doCallback(const KVOREllipseDef3D&) override {}
  void doCallback(const KVORLineDef3D&) override {}
  void preProcessMap() override;

 protected:
  /// Gives the edge the curve made.
  void fixCurve();
  /// Gives the coedge the pcurve that the edge's `intcurve` has on the face's surface, if any.
  bool fixPCurve(COEDGE* coedge, FACE* face);
  /// Replaces an ellipse too large to be evaluated accurately by a B-spline.
  void FixBigEllipses();

 private:
  Qe_EdgeTag* edge_;
};
