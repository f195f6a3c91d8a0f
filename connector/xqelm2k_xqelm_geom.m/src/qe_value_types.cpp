/*
 * Converts boxes, intervals, transforms and parameter maps between the kernel's value types and
 * the toolkit's. Each pair of conversions has to stay the inverse of the other, so a change to one
 * side needs its match on the other.
 */
#include "qe_value_types.h"

#include "toolkit/base/gk_def.h"

namespace {

Gk_Domain::EndCondition endConditionOf(const ZEQinterval& interval) {
  return static_cast<Gk_Domain::EndCondition>(
      (interval.finite_below() ? Gk_Domain::kLowBounded : 0) |
      (interval.finite_above() ? Gk_Domain::kHighBounded : 0));
}

// The kernel's matrices act on rows and the toolkit's on columns: each is the other's transpose.
KVORAffine3D affineOf(const ZEQmatrix& matrix) {
  return {Qe_Pt3(matrix.column(0)), Qe_Pt3(matrix.column(1)), Qe_Pt3(matrix.column(2))};
}

ZEQmatrix matrixOf(const KVORAffine3D& affine) {
  const auto row = [&](int i) { return Qe_Pt3(affine.GetRow(i)).vector(); };
  // The toolkit's rows must end up as the kernel's columns, the ones affineOf reads, hence the
  // transpose.
  return ZEQmatrix(row(0), row(1), row(2)).transpose();
}

}  // namespace

Qe_Box3::Qe_Box3(const ZEQbox& box) {
  // An empty box has no corners to convert, so the base stays as its default constructor left it.
  // The conversion back maps empty to empty too.
  if (!box.empty()) Set(Qe_Pt3(box.low()), Qe_Pt3(box.high()), Gk_Def::FuzzKnot);
}

Qe_Box3::operator ZEQbox() const {
  return isEmpty() ? ZEQbox() : ZEQbox(Qe_Pt3(low()).position(), Qe_Pt3(high()).position());
}

Qe_Domain::Qe_Domain(const ZEQinterval& interval)
    : Gk_Domain(endConditionOf(interval), interval.start_pt(), interval.end_pt(),
                Gk_Def::FuzzKnot) {}

ZEQinterval Qe_Domain::interval() const {
  // Indexed by the end condition bits, so the order matters: no bound, low only, high only, both.
  constexpr interval_type kTypeOf[] = {interval_infinite, interval_finite_below,
                                       interval_finite_above, interval_finite};
  return {kTypeOf[endCondition() & kFinite], low(), high()};
}

Qe_Morph::Qe_Morph(const ZEQtransf& transform)
    : KVORMorph3D(affineOf(transform.affine()), Qe_Pt3(transform.translation()),
                  transform.scaling()) {}

ZEQtransf Qe_Morph::transform() const {
  return restore_transf(matrixOf(GetAffine()), Qe_Pt3(GetTranslation()).vector(), scaleFactor());
}

Qe_BiLinMap::Qe_BiLinMap(const ZEQpar_transf& transform)
    : Gk_BiLinMap(straight({transform.u_scale, transform.u_shift},
                           {transform.v_scale, transform.v_shift})) {}

Qe_BiLinMap::operator ZEQpar_transf() const {
  // The kernel's order is both scales and then both shifts, not scale and shift for each
  // parameter.
  return {getUMap().scale(), getVMap().scale(), getUMap().shift(), getVMap().shift()};
}
