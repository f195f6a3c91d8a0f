/*
 * Presents a kernel coedge through tags: its neighbours are read straight from the kernel, while
 * its domain and pcurve are adjusted first. The domain follows the coedge's own direction, and
 * GetPCurve uses it to bound the 2D curve.
 */
#include "qe_coedgetag.h"

#include "kernel/edits/tolerant_geometry.h"
#include "kernel/geometry/entities.h"
#include "kernel/topology/walk.h"
#include "qe_edgetag.h"
#include "qe_pcurve.h"
#include "qe_surfacetag.h"
#include "toolkit/base/error_manager.h"

namespace {

// A pcurve entity can exist without a defined curve in it, and counts as absent here.
bool hasPCurve(const COEDGE& coedge) {
  return coedge.geometry() && !coedge.geometry()->equation().undefined();
}

}  // namespace

bool Qe_CoedgeTag::isForward() const { return getDef()->sense() == FORWARD; }
Qe_EdgeTag* Qe_CoedgeTag::getEdge() const { return tagOf(getDef()->edge()); }
Qe_LoopTag* Qe_CoedgeTag::getLoop() const { return tagOf(getDef()->loop()); }
Qe_FaceTag* Qe_CoedgeTag::getFace() const { return tagOf(getDef()->face()); }
Qe_CoedgeTag* Qe_CoedgeTag::getPartner() const { return tagOf(getDef()->partner()); }
Qe_VertexTag* Qe_CoedgeTag::startVertex() const { return tagOf(getDef()->start()); }
Qe_VertexTag* Qe_CoedgeTag::endVertex() const { return tagOf(getDef()->end()); }

Gk_Domain Qe_CoedgeTag::getDomain() const {
  const Gk_Domain domain = getEdge() ? getEdge()->getDomain() : Gk_Domain();
  // A reversed coedge runs against its edge, so the edge's domain is negated. Without an edge the
  // domain is the default one.
  return isForward() ? domain : -domain;
}

Qe_PCurveTag* Qe_CoedgeTag::getPCurve() const {
  const COEDGE* coedge = getDef();
  if (!coedge->geometry() || !coedge->face()) return nullptr;
  const Qe_SurfaceTag* on = tagOf(coedge->face()->geometry());
  // A pcurve lives in the parameter space of its surface, so it is withheld when the surface tag
  // stands for an approximation.
  return on && !on->isApproximated() ? tagOf(coedge->geometry()) : nullptr;
}

KVORCurve2DHandle Qe_CoedgeTag::GetPCurve() const {
  Qe_PCurveTag* tag = getPCurve();
  if (!tag) return {};
  return KVORCurve2D::Create(new Qe_BasePCurve(tag, getDomain()));
}

// True only when the kernel put another pcurve in place; a call that succeeds but leaves the same
// entity returns false.
bool Qe_CoedgeTag::simplifyPCurve(double tolerance) {
  const PCURVE* before = getDef()->geometry();
  if (!hasPCurve(*getDef())) return false;
  return api_simplify_pcurve(getDef(), tolerance).ok() && getDef()->geometry() != before;
}

void Qe_CoedgeTag::fixHullDistance() {
  if (!hasPCurve(*getDef())) return;
  check_hull_curve_enclosure(getDef());
}

void Qe_CoedgeTag::dump() const {
  Gk_ErrMgr::verify(false, "xqelm2k_xqelm_tplgy.m/src/qe_coedgetag", 93);
}
