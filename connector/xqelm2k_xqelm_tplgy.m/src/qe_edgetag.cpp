/*
 * Answers questions about a kernel edge in the toolkit's terms: its neighbours as tags, its
 * parameter range, its distance from a point and its curve. The sense of the edge against its
 * curve runs through it all, since the curve getters share one helper that turns the edge's range
 * into the curve's.
 */
#include "qe_edgetag.h"

#include "kernel/geometry/entities.h"
#include "kernel/state/api_block.h"
#include "kernel/topology/walk.h"
#include "qe_chain.h"
#include "qe_curve.h"
#include "qe_value_types.h"
#include "toolkit/base/error_manager.h"

namespace {

/// The edge's curve over the edge's stretch of it; empty for an edge that is a point.
KVORBaseCurve3DHandle baseCurveOf(const Qe_EdgeTag& edge) {
  const CURVE* geometry = entityOf(edge.getCurve());
  if (!geometry || geometry->identity() == DEGENERATE_TYPE) return {};
  // The range is counted along the edge, so on a reversed edge it is negated: [2, 5] on the edge
  // is the stretch [-5, -2] of the curve.
  return new Qe_BaseCurve(edge.getCurve(), edge.isForward() ? edge.getDomain() : -edge.getDomain());
}

Gk_LinMap mapToCurveOf(const Qe_EdgeTag& edge) {
  // Matches the negated range above: parameter 2 on a reversed edge is -2 on its curve.
  return edge.isForward() ? Gk_LinMap() : Gk_LinMap(-1, 0);
}

}  // namespace

bool Qe_EdgeTag::isForward() const { return getDef()->sense() == FORWARD; }
Qe_CoedgeTag* Qe_EdgeTag::getCoedge() const { return tagOf(getDef()->coedge()); }
Qe_VertexTag* Qe_EdgeTag::getStartVertex() const { return tagOf(getDef()->start()); }
Qe_VertexTag* Qe_EdgeTag::getEndVertex() const { return tagOf(getDef()->end()); }
Qe_CurveTag* Qe_EdgeTag::getCurve() const { return tagOf(getDef()->geometry()); }

Qe_CoedgeTag* Qe_EdgeTag::getCoedgeAt(int index) const {
  return tagAlong(coedgesOf(*getDef()), index);
}
int Qe_EdgeTag::getNumberOfCoedges() const { return coedgesOf(*getDef()).count(); }
KVORDynamicArray<Qe_CoedgeTag*> Qe_EdgeTag::getCoedges() const {
  return tagsOf(coedgesOf(*getDef()));
}

// An edge without coedges counts as a wire too; otherwise its first coedge decides.
bool Qe_EdgeTag::isWire() const { return !getDef()->coedge() || getDef()->coedge()->wire(); }

Gk_Domain Qe_EdgeTag::getDomain() const {
  ZEQinterval range;
  // A kernel error is caught here and leaves the interval as it was constructed.
  errorTrap([&] { range = getDef()->param_range(); });
  return Qe_Domain(range);
}

double Qe_EdgeTag::getDistance(const KVORPoint3D& point) const {
  if (!getCurve()) return 0;
  const ZEQposition p = Qe_Pt3(point).position();
  // Measured to the whole curve, not to the edge's stretch of it. For an edge from x = 0 to x = 1
  // on the x axis, the point (3, 4, 0) is at distance 4.
  return (getDef()->geometry()->equation().point_perp(p).position - p).len();
}

// Runs as the curve does; the two wrapped forms below add the map and so follow the edge.
KVORCurve3DHandle Qe_EdgeTag::GetCurve() const { return KVORCurve3D::Create(baseCurveOf(*this)); }

KVORCurve3DHandle Qe_EdgeTag::wrappedCurve() const {
  return KVORCurve3D::Create(baseCurveOf(*this), mapToCurveOf(*this));
}

KVORCurve3DHandle Qe_EdgeTag::getLocalWrappedCurve() const {
  return KVORCurve3D::CreateNotShared(baseCurveOf(*this), mapToCurveOf(*this));
}

void Qe_EdgeTag::dump() const {
  Gk_ErrMgr::verify(false, "xqelm2k_xqelm_tplgy.m/src/qe_edgetag", 921);
}
