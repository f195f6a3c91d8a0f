#include "kernel/geometry/curve_intersection.h"

#include <algorithm>
#include <array>
#include <unordered_map>

#include "kernel/geometry/ranges.h"
#include "kernel/state/outcome.h"

namespace {

/// Curves that meet at a smaller angle than this only touch.
constexpr double kTangentAngle = 1e-4;
/// Sound curves need far fewer pairs of pieces looked into, even where they run together.
constexpr int kMostNearPairs = 20000;

/// A stretch of a curve, seen as its chord and how far it may stray from it.
struct Piece {
  ZEQinterval range;
  ZEQposition start, end;
  double sag = 0;

  Piece(const curve& cu, const ZEQinterval& range)
      : range(range),
        start(cu.eval_position(range.start_pt())),
        end(cu.eval_position(range.end_pt())) {
    constexpr double kSafety = 1.5;
    if (is_straight(cu)) return;
    for (const double f : {0.25, 0.5, 0.75}) {
      const ZEQposition p = cu.eval_position(range.interpolate(f));
      sag = std::max(sag, kSafety * distance(p, at(fractionNearest(p))));
    }
  }

  ZEQvector chord() const { return end - start; }
  ZEQposition at(double fraction) const { return interpolate(fraction, start, end); }
  double fractionNearest(const ZEQposition& p) const {
    const double square = chord().len_sq();
    return square > 0 ? std::clamp(dot(p - start, chord()) / square, 0.0, 1.0) : 0;
  }
  /// A bound on the angle between the chord and any tangent.
  double spread() const { return sag > 0 ? std::atan2(8 * sag, chord().len()) : 0; }
};

/// The fractions along the two chords at which they come nearest.
std::array<double, 2> nearestFractions(const Piece& a, const Piece& b) {
  const ZEQvector across = cross(a.chord(), b.chord());
  double f = 0;
  if (across.len_sq() > 0)
    f = std::clamp(dot(cross(b.start - a.start, b.chord()), across) / across.len_sq(), 0.0, 1.0);
  const double g = b.fractionNearest(a.at(f));
  return {a.fractionNearest(b.at(g)), g};
}

double angleBetweenLines(const ZEQvector& a, const ZEQvector& b) {
  return std::atan2(cross(a, b).len(), std::abs(dot(a, b)));
}

class Intersector {
 public:
  Intersector(const curve& first, const ZEQinterval& firstRange, const curve& second,
              const ZEQinterval& secondRange, double tol)
      : first_(first),
        second_(second),
        firstRange_(firstRange),
        secondRange_(secondRange),
        tol_(tol) {}

  std::vector<curve_curve_int> run() {
    const std::vector<Piece> others = piecesOf(second_, secondRange_);
    for (const Piece& a : piecesOf(first_, firstRange_)) {
      for (const Piece& b : others) search(a, b, 0);
    }
    std::ranges::sort(contacts_, {}, [](const ZEQinterval& c) { return c.start_pt(); });
    std::vector<curve_curve_int> found;
    for (std::size_t i = 0; i < contacts_.size();) {
      ZEQinterval run = contacts_[i];
      double best = run.start_pt();
      for (++i; i < contacts_.size() && staysInContact(run.end_pt(), contacts_[i].start_pt());
           ++i) {
        run |= contacts_[i];
        if (gapAt(contacts_[i].start_pt()) < gapAt(best)) best = contacts_[i].start_pt();
      }
      report(run, best, found);
    }
    return found;
  }

 private:
  static std::vector<Piece> piecesOf(const curve& cu, const ZEQinterval& range) {
    const std::vector<double> ends = subdivided(cu.spans(range), is_straight(cu) ? 1 : 2);
    std::vector<Piece> pieces;
    for (std::size_t i = 1; i < ends.size(); ++i)
      pieces.emplace_back(cu, ZEQinterval(ends[i - 1], ends[i]));
    return pieces;
  }

  double gapAt(double t) const {
    if (const auto known = gaps_.find(t); known != gaps_.end()) return known->second;
    const ZEQposition p = first_.eval_position(t);
    return gaps_[t] = distance(p, second_.closest_point(p, secondRange_).position);
  }

  bool inContact(const ZEQinterval& range, double tol) const {
    return std::ranges::all_of(std::array{0.5, 0.0, 1.0, 0.2, 0.8},
                               [&](double f) { return gapAt(range.interpolate(f)) <= tol; });
  }

  bool staysInContact(double from, double to) const {
    return to <= from || inContact({from, to}, 2 * tol_);
  }

  void search(const Piece& a, const Piece& b, int depth) {
    constexpr int kDeepest = 60;
    const auto [f, g] = nearestFractions(a, b);
    if (distance(a.at(f), b.at(g)) > a.sag + b.sag + tol_) return;
    if (++nearPairs_ > kMostNearPairs)
      sys_error(API_NO_CONVERGENCE, "the curves cannot be told apart");

    // Pieces without a direction in common meet once at most.
    const bool transverse =
        angleBetweenLines(a.chord(), b.chord()) > 2 * (a.spread() + b.spread()) + kTangentAngle;
    if (transverse) return addNearest(a, b, f, g);
    if (inContact(a.range, tol_)) return contacts_.push_back(a.range);
    if (std::max(a.sag, b.sag) <= tol_ / 4 || depth == kDeepest) {
      addNearest(a, b, f, g);
      for (const ZEQposition& p : {a.start, a.end, b.start, b.end}) addIfInContact(p, a);
      return;
    }
    const bool halveFirst = a.sag >= b.sag;
    const ZEQinterval whole = (halveFirst ? a : b).range;
    for (const ZEQinterval half : {ZEQinterval(whole.start_pt(), whole.mid_pt()),
                                   ZEQinterval(whole.mid_pt(), whole.end_pt())}) {
      if (halveFirst) {
        search({first_, half}, b, depth + 1);
      } else {
        search(a, {second_, half}, depth + 1);
      }
    }
  }

  void addIfInContact(const ZEQposition& near, const Piece& a) {
    const double t = first_.closest_point(near, a.range).param;
    if (gapAt(t) <= tol_) contacts_.emplace_back(t, t);
  }

  /// Goes from the chords' nearest points to the pieces', by intersecting tangents.
  void addNearest(const Piece& a, const Piece& b, double f, double g) {
    constexpr int kSteps = 12;
    double s = a.range.interpolate(f), t = b.range.interpolate(g);
    for (int i = 0; i < kSteps; ++i) {
      const curve_point p = first_.eval(s), q = second_.eval(t);
      const ZEQvector gap = q.position - p.position, across = cross(p.d1, q.d1);
      if (gap.is_zero(ZEQresmch) || across.len_sq() == 0) break;
      const double freeS = s + dot(cross(gap, q.d1), across) / across.len_sq();
      // Where one parameter is stopped by its range, the other goes to the foot.
      const ZEQvector reached = p.d1 * (a.range.clamp(freeS) - s) - gap;
      const double nextT = b.range.clamp(t + dot(reached, q.d1) / q.d1.len_sq());
      s = a.range.clamp(s + dot(gap + q.d1 * (nextT - t), p.d1) / p.d1.len_sq());
      t = nextT;
    }
    if (same_point(first_.eval_position(s), second_.eval_position(t), tol_))
      contacts_.emplace_back(s, s);
  }

  curve_curve_int recordAt(double t) const {
    const ZEQposition p = first_.eval_position(t);
    const double other = second_.closest_point(p, secondRange_).param;
    const double angle = angleBetweenLines(first_.eval_direction(t), second_.eval_direction(other));
    return {p, t, other, angle > touchingAngle(t, other) ? cur_cur_crossing : cur_cur_tangent};
  }

  /// The angle that two touching curves can have between them while still within the tolerance.
  double touchingAngle(double s, double t) const {
    const auto curvature = [](const curve_point& p) {
      const double square = p.d1.len_sq();
      return square > 0 ? cross(cross(p.d1, p.d2), p.d1) / (square * square) : ZEQvector();
    };
    const double bend = (curvature(first_.eval(s)) - curvature(second_.eval(t))).len();
    return kTangentAngle + std::sqrt(2 * tol_ * bend);
  }

  /// A touch parts as soon as its curvature allows; a common stretch lasts until a curve ends or
  /// turns off, and is much longer.
  bool isCommonStretch(const ZEQinterval& run) const {
    const double length = first_.length(run.start_pt(), run.end_pt());
    if (length <= 100 * tol_) return false;
    const curve_curve_int middle = recordAt(run.mid_pt());
    if (middle.kind != cur_cur_tangent) return false;
    // Over a touch, the length times this angle is a few tolerances.
    const double angle = touchingAngle(middle.param1, middle.param2) - kTangentAngle;
    return angle < kTangentAngle / 10 || length * angle > 40 * tol_;
  }

  void report(const ZEQinterval& run, double best, std::vector<curve_curve_int>& found) const {
    if (isCommonStretch(run)) {
      for (const double t : {run.start_pt(), run.end_pt()}) {
        found.push_back(recordAt(t));
        found.back().kind = cur_cur_coincident;
      }
    } else if (found.empty() || !isSeamRepeat(found.front(), best)) {
      found.push_back(recordAt(best));
    }
  }

  /// A closed first curve meets a point at its seam twice.
  bool isSeamRepeat(const curve_curve_int& earliest, double t) const {
    return same_point(earliest.int_point, first_.eval_position(t), tol_) &&
           staysInContact(firstRange_.start_pt(), earliest.param1) &&
           staysInContact(t, firstRange_.end_pt());
  }

  const curve &first_, &second_;
  ZEQinterval firstRange_, secondRange_;
  double tol_;
  int nearPairs_ = 0;
  /// A piece of the first curve is asked about once for each piece of the second that is near.
  mutable std::unordered_map<double, double> gaps_;
  /// Points and stretches of the first curve that lie on the second.
  std::vector<ZEQinterval> contacts_;
};

}  // namespace

std::vector<curve_curve_int> int_cur_cur(const curve& first, const ZEQinterval& firstRange,
                                         const curve& second, const ZEQinterval& secondRange,
                                         double tol) {
  if (firstRange.empty() || secondRange.empty() || !firstRange.finite() || !secondRange.finite() ||
      !first.bound(firstRange).overlaps(second.bound(secondRange), tol)) {
    return {};
  }
  return Intersector(first, firstRange, second, secondRange, tol).run();
}
