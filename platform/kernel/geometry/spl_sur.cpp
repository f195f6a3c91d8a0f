/*
 * Supplies what a spline surface definition can derive from its own evaluator: bounds, closure,
 * collapsed edges and a B-spline approximation. Closure and collapse are found by probing points
 * along the edges of the range rather than by proof. Results are computed on first request and
 * kept, so whoever changes a definition must call `forget_caches` afterwards. The second class
 * here is a definition that owns a B-spline and answers from it directly, adding a search for
 * lines where derivatives jump.
 */
#include "kernel/geometry/spl_sur.h"

#include <algorithm>

#include "kernel/geometry/approximation.h"
#include "kernel/geometry/bs_surface.h"
#include "kernel/geometry/errors.h"
#include "kernel/geometry/intcurve.h"
#include "kernel/geometry/ranges.h"

namespace {

/// Fractions along an edge of the range at which it is probed; uneven, so as to miss no symmetry.
constexpr std::array kProbes{0.0, 0.17, 0.38, 0.5, 0.71, 0.89, 1.0};

/// `range`, cut off far out where it is unbounded.
ZEQinterval withinReach(const ZEQinterval& range) {
  // The anchor is the value in the range nearest to 0, so a range from 5000 upwards becomes 5000
  // to 15000.
  constexpr double kReach = 1e4;
  const double anchor = range.clamp(0);
  return {range.finite_below() ? range.start_pt() : anchor - kReach,
          range.finite_above() ? range.end_pt() : anchor + kReach};
}

ZEQpar_pos crossing(int direction, double value, double other) {
  return direction == 0 ? ZEQpar_pos(value, other) : ZEQpar_pos(other, value);
}

/// The point `fraction` of the way along the line on which parameter `direction` is `value`.
ZEQposition probe(const spl_sur& definition, int direction, double value, double fraction) {
  const double other = withinReach(definition.range(1 - direction)).interpolate(fraction);
  return definition.evaluate(crossing(direction, value, other), 0, evaluate_surface_above_above)
      .position;
}

// An edge counts as a pole when all its probes coincide with its first point, within ten times the
// usual tolerance. Unbounded ends are skipped, as there is no edge to probe.
std::vector<surface_singularity> findSingularities(const spl_sur& definition) {
  constexpr double kCollapsed = 10 * ZEQresabs;
  std::vector<surface_singularity> found;
  for (int d : {0, 1}) {
    for (double end : {definition.range(d).start_pt(), definition.range(d).end_pt()}) {
      if (!std::isfinite(end)) continue;
      const ZEQposition pole = probe(definition, d, end, 0);
      const auto atPole = [&](double f) {
        return same_point(probe(definition, d, end, f), pole, kCollapsed);
      };
      if (std::ranges::all_of(kProbes, atPole)) found.push_back({d, end, pole});
    }
  }
  return found;
}

jet3 jetAcross(const surface_point& at, int direction) {
  if (direction == 0) return {at.position.vector(), at.du, at.duu, at.duuu};
  return {at.position.vector(), at.dv, at.dvv, at.dvvv};
}

}  // namespace

spl_sur::spl_sur() = default;

spl_sur::~spl_sur() = default;

// The whole range reuses the cached patches; any other box builds a tree for this call alone.
ZEQbox spl_sur::bound(const ZEQpar_box& box) const {
  if (!box.finite()) return ZEQbox::unbounded();
  return box == ZEQpar_box(range(0), range(1)) ? patches().box() : patch_tree(*this, box).box();
}

// The definition must already be owned by a shared_ptr, because shared_from_this throws otherwise;
// this cannot be called from a constructor.
bs3_surface spl_sur::sur(double tol) const {
  return approximation_.get(tol, [&](double wanted) {
    const spline whole(std::const_pointer_cast<spl_sur>(shared_from_this()));
    return bs3_surface_fit_sur(whole, whole.param_range(), wanted);
  });
}

double spl_sur::fitol() const { return approximation_.fitol(); }

void spl_sur::set_approximation(bs3_surface bs, double tol) const { approximation_.set(bs, tol); }

// Compares positions only, so a surface that closes with a corner is closed too. The finiteness
// test comes first and spares probing at infinity.
bool spl_sur::closed(int direction) const {
  return closed_[direction].get([&] {
    const ZEQinterval ends = range(direction);
    const auto meets = [&](double f) {
      return same_point(probe(*this, direction, ends.start_pt(), f),
                        probe(*this, direction, ends.end_pt(), f));
    };
    return ends.finite() && std::ranges::all_of(kProbes, meets);
  });
}

const std::vector<surface_singularity>& spl_sur::singularities() const {
  return singularities_.get([&] { return findSingularities(*this); });
}

const patch_tree& spl_sur::patches() const {
  return patches_.get([&] {
    return patch_tree(*this, {withinReach(range(0)), withinReach(range(1))});
  });
}

// The approximation is not dropped here.
void spl_sur::forget_caches() const {
  singularities_.reset();
  patches_.reset();
  for (const lazy<bool>& closed : closed_) closed.reset();
}

// Takes ownership of `bs`, which the destructor deletes. An exact kind gets a fit tolerance of 0,
// whatever is passed.
net_spl_sur::net_spl_sur(bs3_surface bs, spl_sur_kind kind, double fitol)
    : bs_(bs), kind_(kind), fitol_(kind == exact_spl_sur_id ? 0 : fitol) {
  if (!bs) sys_error(API_BAD_GEOMETRY, "a spline needs a B-spline");
}

net_spl_sur::~net_spl_sur() { bs3_surface_delete(bs_); }

surface_point net_spl_sur::evaluate(const ZEQpar_pos& uv, int order,
                                    evaluate_surface_quadrant quadrant) const {
  return bs3_surface_eval(uv, bs_, order, quadrant);
}

ZEQinterval net_spl_sur::range(int direction) const { return bs3_surface_range(bs_, direction); }

double net_spl_sur::period(int direction) const {
  return bs3_surface_periodic(bs_, direction) ? range(direction).length() : 0;
}

std::vector<double> net_spl_sur::spans(int direction, const ZEQinterval& range) const {
  return breaks_within(bs_->get_sur().knots(direction).values(), period(direction), range);
}

// Looks for jumps of every order once per direction, keeps them, and then picks those asked for by
// `order`.
std::vector<double> net_spl_sur::discontinuities(int direction, int order) const {
  const auto find = [&] {
    // A jump may show on only part of a line, so each one is tested at every span end of the other
    // parameter and halfway between.
    const std::vector<double> lines = subdivided(spans(1 - direction, range(1 - direction)), 2);
    const auto fromBelow =
        direction == 0 ? evaluate_surface_below_above : evaluate_surface_above_below;
    // The lowest order at which any tested point jumps, or 0 for none: orders 3, 0 and 2 give 2.
    // Nothing can be lower than 1, so finding that ends the loop.
    const auto orderAt = [&](double below, double above, double span) {
      int lowest = 0;
      for (size_t i = 0; i < lines.size() && lowest != 1; ++i) {
        const int here = jump_order(
            jetAcross(evaluate(crossing(direction, below, lines[i]), 3, fromBelow), direction),
            jetAcross(
                evaluate(crossing(direction, above, lines[i]), 3, evaluate_surface_above_above),
                direction),
            span);
        if (here > 0 && (lowest == 0 || here < lowest)) lowest = here;
      }
      return lowest;
    };
    return discontinuity_info(spans(direction, range(direction)), period(direction) > 0, orderAt);
  };
  return breaks_[direction].get(find).discontinuities(order);
}

// Works on a copy, leaving this definition as it is. The fit tolerance is a distance and so scales
// with the geometry.
std::shared_ptr<spl_sur> net_spl_sur::transformed(const ZEQtransf& transf) const {
  bs3_surface bs = bs3_surface_copy(bs_);
  bs3_surface_trans(bs, transf);
  return std::make_shared<net_spl_sur>(bs, kind_, fitol_ * transf.scaling());
}

std::unique_ptr<curve> net_spl_sur::param_line(int direction, double at) const {
  bs3_curve line = bs3_surface_param_line(bs_, direction, at);
  return line ? std::make_unique<intcurve>(line) : nullptr;
}

// The base version is called explicitly, since this override would otherwise leave its caches
// stale.
void net_spl_sur::forget_caches() const {
  spl_sur::forget_caches();
  for (const auto& breaks : breaks_) breaks.reset();
}

// Compares the B-splines alone, not the kind or the fit tolerance.
bool net_spl_sur::same(const spl_sur& other) const {
  return bs_->get_sur() == other.sur(-1)->get_sur();
}
