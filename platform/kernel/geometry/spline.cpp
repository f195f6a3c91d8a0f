/*
 * Answers surface queries for a spline by pairing a definition, which copies share through a
 * pointer, with a sense and limits that belong to the one spline. Evaluation, spans and the
 * B-spline form go straight to the definition, which knows nothing of the sense or limits;
 * normals, ranges and parameter lines have these applied here. Point searches descend from a guess
 * and fall back on the definition's patch tree. Operations that alter the shape replace the
 * definition, so other copies keep theirs, but a new fit or a change event reaches every copy.
 */
#include "kernel/geometry/spline.h"

#include "kernel/geometry/bs_curve.h"
#include "kernel/geometry/bs_surface.h"
#include "kernel/geometry/descent.h"
#include "kernel/geometry/errors.h"
#include "kernel/geometry/hermite.h"
#include "kernel/geometry/intcurve.h"
#include "kernel/geometry/ranges.h"
#include "kernel/geometry/spl_sur.h"

namespace {

/// Where a descent may go: anywhere round a periodic direction.
ZEQpar_box searchBounds(const spline& s) {
  // A periodic spline limited to less than a period is not periodic here, so its limits do bound
  // the descent.
  const auto bounds = [&](int d) {
    return s.periodic(d) ? ZEQinterval::unbounded() : s.param_range(d);
  };
  return {bounds(0), bounds(1)};
}

surface_foot descendFrom(const spline& s, const ZEQposition& p, ZEQpar_pos start,
                         const ZEQpar_box& bounds) {
  // The natural period serves even where limits have made the spline non-periodic, so a start
  // given in another period still lands in the limits.
  for (int d : {0, 1})
    start[d] = placed_in_period(start[d], {}, bounds.range(d), s.natural_period(d));
  return descend(s, p, start, bounds);
}

/// Whether a descent may have ended short of the point only because it met the edge of the range.
bool stoppedByBounds(const ZEQpar_pos& uv, const ZEQpar_box& bounds) {
  // The negative tolerance shrinks the box, so a foot lying on the edge itself counts as stopped.
  return !bounds.contains(uv, -kParamNoise);
}

// The kind cannot tell this, because a B-spline definition may also carry a blend or skin kind.
const net_spl_sur* asNet(const spl_sur& definition) {
  return dynamic_cast<const net_spl_sur*>(&definition);
}

}  // namespace

spline::spline(bs3_surface bs) : def_(bs ? std::make_shared<net_spl_sur>(bs) : nullptr) {}

spl_sur_kind spline::kind() const { return get_spl_sur().type(); }

const spl_sur& spline::get_spl_sur() const {
  if (!def_) sys_error(API_BAD_GEOMETRY, "undefined surface");
  return *def_;
}

bs3_surface spline::sur(double tol) const { return def_ ? def_->sur(tol) : nullptr; }

void spline::set_sur(bs3_surface bs, double tol) {
  if (bs == nullptr) sys_error(API_BAD_GEOMETRY, "undefined surface");
  if (!def_) {
    def_ = std::make_shared<net_spl_sur>(bs);
  } else if (!asNet(*def_)) {
    // A procedural definition stays the true surface; only its approximation is replaced, for all
    // copies.
    def_->set_approximation(bs, tol);
  } else if (bs == sur()) {
    // The same B-spline handed back means it was edited in place. It already has an owner, so only
    // the caches go.
    change_event();
  } else {
    // Other copies keep the old definition. The kind carries over, and a negative tol keeps the
    // old fit tolerance.
    def_ = std::make_shared<net_spl_sur>(bs, kind(), tol < 0 ? fitol() : tol);
  }
}

double spline::fitol() const { return def_ ? def_->fitol() : 0; }

void spline::change_event() const {
  if (def_) def_->forget_caches();
}

// Limits are carried along by the same linear map: when 0 to 2 becomes 10 to 20, limits of 0.5 to
// 1 become 12.5 to 15. They are computed first, while the old range can still be read.
void spline::reparam(int direction, const ZEQinterval& range) {
  if (!asNet(get_spl_sur()) || !range.finite() || range.length() <= 0) sys_error(API_UNSUPPORTED);
  const ZEQinterval old = natural_range(direction);
  ZEQpar_box limits = subset_range();
  if (subsetted(direction)) {
    limits.range(direction) =
        (limits.range(direction) - old.start_pt()) * (range.length() / old.length()) +
        range.start_pt();
  }
  // Editing a copy keeps the change from showing in splines that share the definition.
  bs3_surface bs = bs3_surface_copy(sur());
  bs->get_sur().reparametrise(direction, range.start_pt(), range.end_pt());
  set_sur(bs);
  // The old limits must go first, since limit only narrows the current range.
  unlimit();
  limit(limits);
}

std::unique_ptr<surface> spline::make_copy() const { return std::make_unique<spline>(*this); }

bool spline::undefined() const { return !def_ || param_range().empty(); }

surface_point spline::evaluate(const ZEQpar_pos& uv, int order,
                               evaluate_surface_quadrant quadrant) const {
  return get_spl_sur().evaluate(uv, order, quadrant);
}

ZEQunit_vector spline::eval_normal(const ZEQpar_pos& uv) const {
  const auto* offset = as<off_spl_sur>();
  if (!offset) return surface::eval_normal(uv);
  // The progenitor's normal already allows for its own handedness, so only this spline's sense is
  // added. The offset's du x dv would not do, as it can vanish or flip once the distance reaches a
  // radius of curvature.
  const ZEQunit_vector normal = offset->get_progenitor().eval_normal(uv);
  return reversed_ ? -normal : normal;
}

bool spline::left_handed_uv() const { return reversed_ != (def_ && def_->left_handed()); }

surface_foot spline::local_perp(const ZEQposition& p, const ZEQpar_pos& start) const {
  const surface_foot foot = descendFrom(*this, p, start, searchBounds(*this));
  return {foot.position, in_period(foot.param, start)};
}

surface_foot spline::point_perp(const ZEQposition& p, std::optional<ZEQpar_pos> guess) const {
  const ZEQpar_box bounds = searchBounds(*this);
  const auto search = [&] { return get_spl_sur().patches().nearest(*this, p, bounds); };
  surface_foot foot = guess ? descendFrom(*this, p, *guess, bounds) : search();
  // A foot on the edge is held to ZEQresabs instead of ZEQresfit, since a better one may lie
  // beyond a seam or in another part. If the test fails, the whole surface is searched and the
  // nearer foot wins.
  if (guess &&
      !same_point(p, foot.position, stoppedByBounds(foot.param, bounds) ? ZEQresabs : ZEQresfit)) {
    foot = nearer_foot(p, foot, search());
  }
  if (guess) {
    for (const surface_singularity& pole : def_->singularities()) {
      // At a pole every value of the free parameter gives the same point, so the guess's is taken,
      // clamped to the bounds.
      const int free = 1 - pole.direction;
      if (same_point(foot.position, pole.position, ZEQresnor))
        foot.param[free] = bounds.clamp(*guess)[free];
    }
  }
  return {foot.position, in_period(foot.param, guess)};
}

ZEQinterval spline::natural_range(int direction) const {
  return def_ ? def_->range(direction) : ZEQinterval();
}

double spline::natural_period(int direction) const { return def_ ? def_->period(direction) : 0; }

bool spline::closed(int direction) const {
  if (natural_period(direction) > 0) return periodic(direction);
  // Limits that cut off part of the natural range open the surface, even if the definition closes.
  return def_ && param_range(direction).contains(natural_range(direction), kParamNoise) &&
         def_->closed(direction);
}

std::vector<surface_singularity> spline::singularities() const {
  return get_spl_sur().singularities();
}

spline& spline::negate() {
  reversed_ = !reversed_;
  return *this;
}

spline& spline::operator*=(const ZEQtransf& transf) {
  if (!def_ || transf.identity()) return *this;
  // A mirror reverses du x dv relative to the moved normal. The sense is then derived afresh,
  // because the new definition may have a handedness of its own: a right-handed spline mirrored
  // onto a right-handed definition ends up reversed.
  const bool leftHanded = left_handed_uv() != transf.reflect();
  def_ = def_->transformed(transf);
  reversed_ = leftHanded != def_->left_handed();
  return *this;
}

ZEQbox spline::bound(const ZEQpar_box& box) const {
  ZEQpar_box part = box;
  for (int d : {0, 1}) {
    // A finite box in a periodic direction is left whole, since it may run across the seam.
    if (natural_period(d) == 0 || !part.range(d).finite()) part.range(d) &= natural_range(d);
    if (part.range(d).empty() && !box.empty()) part.range(d) = box.range(d);
  }
  return part.empty() ? ZEQbox() : get_spl_sur().bound(part);
}

std::vector<double> spline::spans(int direction, const ZEQinterval& range) const {
  return get_spl_sur().spans(direction, range);
}

std::vector<double> spline::discontinuities(int direction, int order) const {
  return strictly_within(get_spl_sur().discontinuities(direction, order), natural_period(direction),
                         param_range(direction));
}

bool spline::operator==(const surface& other) const {
  if (!is_spline(other)) return false;
  const auto& that = static_cast<const spline&>(other);
  // Two undefined splines of the same sense are equal.
  return reversed_ == that.reversed_ &&
         (def_ == that.def_ || (def_ && that.def_ && *def_ == *that.def_));
}

std::unique_ptr<curve> spline::whole_param_line(int direction, double at) const {
  if (auto line = get_spl_sur().param_line(direction, at)) return line;
  const ZEQinterval range = param_range(direction);
  if (!range.finite()) return nullptr;
  // Both coordinates start at the fixed value and the running one is overwritten: along u at 0.3
  // over 0 to 2, the line goes from (0, 0.3) to (2, 0.3).
  ZEQpar_pos from(at, at), to(at, at);
  from[direction] = range.start_pt();
  to[direction] = range.end_pt();
  bs2_curve line = make_uv_line(from, to, range);
  return line ? std::make_unique<intcurve>(*this, line) : nullptr;
}
