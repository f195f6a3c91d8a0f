/*
 * Turns toolkit curve definitions, delivered through the doCallback overloads, into a kernel curve
 * held in curve_, and fits that curve to an edge. A callback first runs preProcessMap, then moves
 * the definition through the morph and builds the ellipse or straight; the B-spline overload stops
 * after the map. getData wraps the result in a new curve object, while Qe_CurveCreator puts it on
 * its edge with fixCurve. fixPCurve reads the geometry of the edge, so an intersection curve must
 * be on the edge before it is called.
 */
#include "qe_curvexltr.h"

#include "kernel/geometry/approximation.h"
#include "kernel/geometry/entities.h"
#include "kernel/topology/edge.h"
#include "kernel/topology/face.h"
#include "qe_curve.h"
#include "qe_surfapproxutil.h"
#include "qe_tags.h"
#include "qe_value_types.h"
#include "toolkit/base/error_manager.h"

namespace {

constexpr const char* kSource = "xqelm2k_xqelm_geom.m/src/qe_curvexltr";

}  // namespace

Qe_CurveTranslator::Qe_CurveTranslator(const Qe_CurveTranslator& other)
    : KVORCurveCallback3D(other), curve_(other.curve_ ? other.curve_->make_copy() : nullptr) {}

// The copy owns a curve of its own. Self-assignment works because make_copy finishes before the
// old curve is released.
Qe_CurveTranslator& Qe_CurveTranslator::operator=(const Qe_CurveTranslator& other) {
  KVORCurveCallback3D::operator=(other);
  curve_ = other.curve_ ? other.curve_->make_copy() : nullptr;
  return *this;
}

void Qe_CurveTranslator::preProcessMap() { getMap() = getMap().inverse(); }

void Qe_CurveTranslator::doCallback(const KVORBSCurveDef3D&) { preProcessMap(); }

void Qe_CurveTranslator::doCallback(const KVOREllipseDef3D& conic) {
  preProcessMap();
  // The ellipse is built without using the parameter map, so the map has to be an identity that is
  // not reversed.
  Gk_ErrMgr::verify(getMap().isIdentity() && !getMap().isReversed(), kSource, 107);
  const Qe_Pt3 centre = getMorph().mapPosition(conic.centre);
  const Qe_Pt3 major = getMorph().mapDirection(conic.majorAxis);
  const Qe_Pt3 normal = cross(major, getMorph().mapDirection(conic.minorAxis));
  curve_ = std::make_unique<ellipse>(centre.position(), normal.unitVector(), major.vector(),
                                     conic.radiusRatio());
  getMap() = getMap().inverse();
}

void Qe_CurveTranslator::doCallback(const KVORLineDef3D& line) {
  preProcessMap();
  const Qe_Pt3 direction = getMorph().mapDirection(line.direction);
  // The toolkit point at t is root + t * direction, and the map gives t = scale * s + shift. The
  // shift therefore moves the root and the scale goes into the parameter scale. With a mapped
  // direction of length 2, shift 3 and scale 0.5, the root moves 6 along the line and the
  // parameter scale is 1.
  const Qe_Pt3 root = getMorph().mapPosition(line.root) + getMap().shift() * direction;
  curve_ = std::make_unique<straight>(root.position(), direction.unitVector(),
                                      direction.Length() * getMap().scale());
}

KVORBaseCurve3DHandle Qe_CurveTranslator::getData() const {
  return curve_ ? new Qe_BaseCurve(tagOf(make_curve(*curve_)), getDomain()) : nullptr;
}

// Moves a reversal out of the map and into the sense of the edge, so that the curve itself can be
// built forward. Without an edge the map is still reversed.
void Qe_CurveCreator::preProcessMap() {
  Qe_CurveTranslator::preProcessMap();
  if (!getMap().isReversed()) return;
  if (EDGE* edge = entityOf(edge_)) edge->set_sense(opposite(edge->sense()));
  getMap().reverse();
}

void Qe_CurveCreator::fixCurve() {
  if (Gk_ErrMgr::verify(curve_ != nullptr, kSource, 200) && edge_) {
    entityOf(edge_)->set_geometry(make_curve(*curve_));
  }
}

bool Qe_CurveCreator::fixPCurve(COEDGE* coedge, FACE* face) {
  const EDGE* edge = entityOf(edge_);
  if (!face || !face->geometry() || !coedge || !edge) return false;
  const surface& onFace = face->geometry()->equation();
  if (!onFace.parametric()) return false;

  const auto* spline = as<INTCURVE>(edge->geometry());
  if (!Gk_ErrMgr::verify(spline != nullptr, kSource, 466)) return false;
  // The index is 1-based, with 0 for a surface that the spline curve does not carry. Its sign
  // gives the direction: the coedge's sense is relative to the edge and the edge's to the curve,
  // so two unequal senses mean that the coedge runs against the curve, and two reversals cancel
  // out.
  const int index = IndexOfSurface(spline->equation(), onFace);
  if (index == 0) return false;
  const bool againstCurve = coedge->sense() != edge->sense();
  coedge->set_geometry(new PCURVE(pcurve(spline->equation(), againstCurve ? -index : index)));
  return true;
}

// Replaces an ellipse whose major axis exceeds ZEQresabs / ZEQresmch by a spline over the domain
// in use. It changes only curve_, so the edge gets the spline only when fixCurve runs afterwards.
// If no spline can be made, the ellipse stays.
void Qe_CurveCreator::FixBigEllipses() {
  if (!curve_ || !is_ellipse(*curve_) || !edge_) return;
  const auto& conic = static_cast<const ellipse&>(*curve_);
  if (conic.major_axis.len() <= ZEQresabs / ZEQresmch) return;
  // The domain runs in the direction of the edge, so for a reversed edge it is negated to suit the
  // ellipse: [2, 5] becomes [-5, -2].
  const Gk_Domain domain = entityOf(edge_)->sense() == REVERSED ? -getDomain() : getDomain();
  if (bs3_curve spline = bs3_curve_make_ell(conic, domain.low(), domain.high(), ZEQresabs)) {
    curve_ = std::make_unique<intcurve>(spline, ZEQresabs);
  }
}
