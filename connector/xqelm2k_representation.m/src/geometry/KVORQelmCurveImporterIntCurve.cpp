// The curve importer's intcurves that carry the surfaces of an edge's faces.

#include "KVORQelmCurveImporter.h"
#include "kernel/geometry/bs_curve.h"
#include "kernel/geometry/entities.h"
#include "kernel/state/api_block.h"
#include "kernel/topology/walk.h"
#include "qe_surfapproxutil.h"
#include "toolkit/qelm/option_doc.h"

namespace {

/// A surface under a curve and the curve's 2-D form on it; either may be missing.
struct Support {
  // The surface is borrowed from its face or caller; the 2-D curve is owned.
  const surface* on = nullptr;
  bs2_curve_ptr pcurve;
};

// Copies the 2-D curve and gives the copy the range of the 3-D curve, so that one parameter means
// the same point on both. A 2-D curve over [0, 1] under a curve over [0, 2] is stretched to [0,
// 2], and the caller's own stays as it was.
Support supportOver(const ZEQinterval& range, const surface* on, bs2_curve pcurve) {
  Support support{on, bs2_curve_ptr(bs2_curve_copy(pcurve))};
  if (pcurve && bs2_curve_range(pcurve) != range)
    bs2_curve_reparam(range.start_pt(), range.end_pt(), support.pcurve.get());
  return support;
}

/// The face's side of `coedge`, with the 2-D curve in the direction of the edge's curve.
Support supportOf(const COEDGE* coedge) {
  Support support;
  if (!coedge) return support;
  if (coedge->face() && coedge->face()->geometry())
    support.on = &coedge->face()->geometry()->equation();
  if (coedge->geometry()) support.pcurve.reset(coedge->geometry()->equation().make_bs2());
  // Equal senses need no turn: a reversed coedge on a reversed edge runs with the curve again.
  if (coedge->sense() != coedge->edge()->sense()) bs2_curve_reverse(support.pcurve.get());
  return support;
}

ZEQunit_vector normalAt(const Support& support, double t, const ZEQposition& position) {
  if (!support.pcurve) return support.on->point_normal(position);
  // The 2-D curve can be evaluated at the 3-D curve's parameter because supportOver has given both
  // the same range.
  return support.on->point_normal(position, bs2_curve_position(t, support.pcurve.get()));
}

/// Puts them so that the cross product of their normals runs along the curve. False when they are
/// too nearly tangent to tell.
bool orderAlong(bs3_curve bs, Support& first, Support& second) {
  constexpr double kNearlyTangent = 0.1;
  const double t = bs3_curve_range(bs).mid_pt();
  const curve_point middle = bs3_curve_eval(t, bs);
  const ZEQvector crossing =
      cross(normalAt(first, t, middle.position), normalAt(second, t, middle.position));
  const double along = dot(crossing, middle.d1);
  // The normals have unit length, so the length of their cross product is the sine of the angle
  // between them; 0.1 is about 5.7 degrees.
  if (crossing.len() < kNearlyTangent || std::abs(along) < ZEQresabs) return false;
  // Swapping the factors of a cross product turns it round, so after this it runs along the curve.
  if (along < 0) std::swap(first, second);
  return true;
}

bool reachesEndsOf(const EDGE& edge, const curve& rebuilt, const ZEQinterval& range) {
  constexpr double kLargestMiss = 50;
  ZEQposition start = rebuilt.eval_position(range.start_pt()),
              end = rebuilt.eval_position(range.end_pt());
  // The rebuilt curve is evaluated in its own direction, while the edge's positions follow the
  // edge.
  if (edge.sense() == REVERSED) std::swap(start, end);
  return distance(start, edge.start_pos()) <= kLargestMiss &&
         distance(end, edge.end_pos()) <= kLargestMiss;
}

bool hasUnitLength(const ZEQinterval& range) {
  return Gk_Func::equal(range.length(), 1, Gk_Def::FuzzReal);
}

}  // namespace

// The curve and the 2-D curves stay with the caller, since only copies go into the result. NotMade
// means that the option is off, there is no curve, or the surfaces are too nearly tangent to
// order.
KVORQelmCurveImporter::IntCurveResult KVORQelmCurveImporter::MakeIntCurve(
    bs3_curve bs, double fitTolerance, const surface* surface1, const surface* surface2,
    bs2_curve pcurve1, bs2_curve pcurve2, intcurve& made) {
  const KVOROption& wanted = Qe_OptionDoc::CreateIntCurve;
  if (!Verify(wanted.IsPresent(), 1952) || !wanted.IsOn() || !bs) return IntCurveResult::NotMade;

  const ZEQinterval range = bs3_curve_range(bs);
  Support first = surface1 ? supportOver(range, surface1, pcurve1) : Support();
  Support second = surface2 ? supportOver(range, surface2, pcurve2) : Support();
  // A lone surface moves to the first place, so an empty first support means that there is none at
  // all.
  if (!first.on) std::swap(first, second);
  if (second.on && !orderAlong(bs, first, second)) return IntCurveResult::NotMade;

  const outcome built = apiBlock([&] {
    // Without a surface the curve is exact by itself and gets tolerance 0.
    made = intcurve(bs3_curve_copy(bs), first.on ? fitTolerance : 0, first.on, second.on,
                    first.pcurve.release(), second.pcurve.release());
  });
  return built.ok() ? IntCurveResult::Made : IntCurveResult::KernelError;
}

// Returns false only when the curve or its used range has no usable length. True does not mean
// that curve_ was replaced: if the rebuilt curve is not made or misses the edge's ends, the old
// one stays.
bool KVORQelmCurveImporter::RebuildOnFaces(bool periodic) {
  COEDGE* coedge = owner_->coedge();
  COEDGE* partner = coedge->partner() == coedge ? nullptr : coedge->partner();
  // Belongs to curve_, so it must not be used after curve_ is replaced.
  bs3_curve bs = static_cast<const intcurve&>(*curve_).cur();
  const ZEQinterval whole = bs3_curve_range(bs);
  ZEQinterval used;
  apiBlock([&] { used = owner_->curve_range(); });
  if (whole.length() <= ZEQresabs || used.length() <= ZEQresabs) return false;

  const bool wholePeriod = periodic && hasUnitLength(whole) && hasUnitLength(used);
  // Cut only when the edge uses less than the curve, such as [0.2, 0.6] of [0, 1]. A null part
  // means that the whole curve is taken.
  const bs3_curve_ptr part(wholePeriod || used == whole ? nullptr : bs3_curve_subset(bs, used));
  const Support first = supportOf(coedge), second = supportOf(partner);
  intcurve rebuilt;
  IntCurveResult result = IntCurveResult::NotMade;
  apiBlock([&] {
    result = MakeIntCurve(part ? part.get() : bs, ZEQresfit, first.on, second.on,
                          first.pcurve.get(), second.pcurve.get(), rebuilt);
  });
  if (result == IntCurveResult::Made && reachesEndsOf(*owner_, rebuilt, used))
    curve_ = rebuilt.make_copy();

  if (!wholePeriod) {
    SetEdgeGeometry();
    SetEdgeRange();
  }
  // Follows SetEdgeGeometry, because the 2-D curves are looked up in the geometry that the edge
  // holds by now.
  AddPCurveFromIntCurve(coedge, coedge->face());
  if (partner) AddPCurveFromIntCurve(partner, partner->face());
  return true;
}

bool KVORQelmCurveImporter::AddPCurveFromIntCurve(COEDGE* coedge, const FACE* face) const {
  if (!face || !face->geometry() || !face->geometry()->equation().parametric()) return false;
  const auto* geometry = as<INTCURVE>(owner_->geometry());
  if (!Verify(geometry != nullptr, 1779)) return false;

  const int index = IndexOfSurface(geometry->equation(), face->geometry()->equation());
  if (index == 0 || !geometry->equation().pcur_present(index)) return false;
  // The sign of the index carries the direction: it is negative when the coedge runs against the
  // edge's curve.
  coedge->set_geometry(new PCURVE(
      pcurve(geometry->equation(), coedge->sense() == owner_->sense() ? index : -index)));
  return true;
}
