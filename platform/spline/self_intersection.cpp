/*
 * Samples the curve into a polyline, puts its chords in a binary tree of boxes, and descends the
 * tree for pairs of chords whose boxes come within the tolerance. The chords only propose a
 * crossing: an iteration on the curve itself then settles the two parameters. The constructor
 * fills samples, travelled lengths and boxes, which the search afterwards only reads. A meeting
 * counts only when its two points also lie apart along the curve, by those lengths.
 */
#include <algorithm>

#include "spline/analysis.h"

namespace bspline {
namespace {

/// Finds crossings among the chords of a polyline on the curve, through a tree of their boxes.
class CrossingFinder {
 public:
  CrossingFinder(const Curve& curve, double tolerance)
      : curve_(curve),
        tolerance_(tolerance),
        t_(sampleParameters(curve.knots(), curve.degree() == 1 ? 1 : 4 * curve.degree())) {
    for (const double t : t_) {
      const Vec point = curve.position(t);
      travelled_.push_back(points_.empty() ? 0
                                           : travelled_.back() + distance(points_.back(), point));
      points_.push_back(point);
    }
    // Without this, the seam of a closed curve, where its first and last chords touch, would count
    // as a crossing.
    closed_ = distance(points_.front(), points_.back()) <= tolerance;
    // Halving n chords down to single ones needs node numbers below 4n. The size is final here, so
    // the reference that `build` holds across its recursion stays valid.
    boxes_.resize(4 * t_.size());
    build(whole());
  }

  // To be called once, since it moves the results out. Sorting brings together the pairs that
  // different chords found for one crossing.
  std::vector<std::pair<double, double>> find() {
    searchWithin(whole());
    std::ranges::sort(found_);
    const auto same = [&](const auto& a, const auto& b) {
      return !apart(a.first, b.first) && !apart(a.second, b.second);
    };
    found_.erase(std::ranges::unique(found_, same).begin(), found_.end());
    return std::move(found_);
  }

 private:
  /// The chords from `first` up to `last`, and the index of their box.
  struct Range {
    int first, last, node;

    bool single() const { return last - first == 1; }
    Range lower() const { return {first, (first + last) / 2, 2 * node}; }
    Range upper() const { return {(first + last) / 2, last, 2 * node + 1}; }
  };

  Range whole() const { return {0, static_cast<int>(t_.size()) - 1, 1}; }

  void build(const Range& range) {
    Box& box = boxes_[range.node];
    if (range.single()) {
      // The curve bulges beyond its chord by about as much as its middle does.
      const Vec &from = points_[range.first], &to = points_[range.last];
      const Vec middle = curve_.position((t_[range.first] + t_[range.last]) / 2);
      const double bulge = 2 * distance(middle, 0.5 * (from + to));
      for (const Vec& end : {from, to}) {
        box.add(end - Vec{bulge, bulge, bulge});
        box.add(end + Vec{bulge, bulge, bulge});
      }
      return;
    }
    for (const Range& half : {range.lower(), range.upper()}) {
      build(half);
      box.add(boxes_[half.node].low);
      box.add(boxes_[half.node].high);
    }
  }

  void searchWithin(const Range& range) {
    if (range.single()) return;
    searchWithin(range.lower());
    searchWithin(range.upper());
    searchBetween(range.lower(), range.upper());
  }

  // Splits the longer range, so a single chord is never split: 1 chord against 4 becomes 1 against
  // 2, twice.
  void searchBetween(const Range& a, const Range& b) {
    if (!boxes_[a.node].overlaps(boxes_[b.node], tolerance_)) return;
    if (a.single() && b.single()) {
      // Consecutive chords share a sample and would meet there without any crossing.
      if (a.last != b.first) refine(a.first, b.first);
    } else if (a.last - a.first >= b.last - b.first) {
      searchBetween(a.lower(), b);
      searchBetween(a.upper(), b);
    } else {
      searchBetween(a, b.lower());
      searchBetween(a, b.upper());
    }
  }

  /// Closes in on the nearest points of two chords' stretches, and records them if they meet.
  void refine(int first, int second) {
    constexpr int kMaxSteps = 20;
    constexpr double kParallel = 1e-12;
    double s = (t_[first] + t_[first + 1]) / 2, t = (t_[second] + t_[second + 1]) / 2;
    for (int step = 0; step < kMaxSteps; ++step) {
      Vec a[2], b[2];
      // At the end of its chord the derivative is taken from below, so that a corner there does
      // not bring in the tangent of the next chord.
      curve_.evaluate(s, a, s == t_[first + 1] ? Side::Below : Side::Above);
      curve_.evaluate(t, b, t == t_[second + 1] ? Side::Below : Side::Above);
      const Vec gap = b[0] - a[0];
      const double aa = dot(a[1], a[1]), ab = dot(a[1], b[1]), bb = dot(b[1], b[1]);
      const double determinant = aa * bb - ab * ab;
      // Negated so that a vanishing derivative or a NaN stops the steps too; the parameters
      // reached so far are still tested below.
      if (!(determinant > kParallel * aa * bb)) break;
      // The step makes the linearised gap smallest. For tangents (1, 0, 0) and (0, 1, 0) and a gap
      // of (2, -3, 0), `ga` is 2, `gb` -3 and the determinant 1: s moves by 2 and t by 3.
      const double ga = dot(gap, a[1]), gb = dot(gap, b[1]);
      const double nextS =
          std::clamp(s + (ga * bb - gb * ab) / determinant, t_[first], t_[first + 1]);
      const double nextT =
          std::clamp(t + (ga * ab - gb * aa) / determinant, t_[second], t_[second + 1]);
      if (nextS == s && nextT == t) break;
      s = nextS;
      t = nextT;
    }
    if (distance(curve_.position(s), curve_.position(t)) <= tolerance_ && apart(s, t)) {
      found_.emplace_back(s, t);
    }
  }

  double travelledTo(double t) const {
    // The search leaves out both end samples, so `i - 1` and `i` are valid even for a parameter at
    // either end.
    const auto i = std::upper_bound(t_.begin() + 1, t_.end() - 1, t) - t_.begin();
    return std::lerp(travelled_[i - 1], travelled_[i], (t - t_[i - 1]) / (t_[i] - t_[i - 1]));
  }

  /// Whether the curve really goes somewhere between the two, either way round when it is closed.
  bool apart(double s, double t) const {
    // On a closed curve of length 100, lengths of 0.02 and 99.97 are 99.95 apart one way but 0.05
    // the other; at a tolerance of 0.01 that is below 0.1, so not apart.
    const double way = std::abs(travelledTo(t) - travelledTo(s));
    return (closed_ ? std::min(way, travelled_.back() - way) : way) > 10 * tolerance_;
  }

  const Curve& curve_;
  double tolerance_;
  std::vector<double> t_, travelled_;
  std::vector<Vec> points_;
  bool closed_ = false;
  std::vector<Box> boxes_;
  std::vector<std::pair<double, double>> found_;
};

}  // namespace

std::vector<std::pair<double, double>> selfIntersections(const Curve& curve, double tolerance) {
  return CrossingFinder(curve, tolerance).find();
}

}  // namespace bspline
