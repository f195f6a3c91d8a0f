#pragma once

#include <atomic>
#include <cmath>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace bspline {

inline constexpr int kMaxDegree = 25;

/// The side from which a spline is taken at a knot.
enum class Side { Below, Above };

/// A closed spline ends where it starts; a periodic one also repeats beyond its range.
enum class Form { Open = 0, Closed = 1, Periodic = 2 };

/// A distinct knot.
struct Break {
  double value = 0;
  int multiplicity = 0;
};

/// The values, or one order of derivatives, of the degree + 1 basis functions of a span.
using BasisRow = double[kMaxDegree + 1];

/// The span that a search found last: a guess, checked before it is used, that threads may share.
/// A copy starts afresh, and it takes no part in comparisons.
class SpanHint {
 public:
  SpanHint() = default;
  SpanHint(const SpanHint&) noexcept {}
  SpanHint& operator=(const SpanHint&) noexcept { return *this; }
  bool operator==(const SpanHint&) const { return true; }

  int get() const { return span_.load(std::memory_order_relaxed); }
  void set(int span) const {
    if (get() != span) span_.store(span, std::memory_order_relaxed);
  }

 private:
  mutable std::atomic<int> span_{0};
};

/// Reciprocals of knot differences, made when first needed and then shared by the threads that
/// read them. A copy starts afresh, an assignment drops them, and they take no part in comparisons.
class ReciprocalCache {
 public:
  ReciprocalCache() = default;
  ReciprocalCache(const ReciprocalCache&) noexcept {}
  ReciprocalCache& operator=(const ReciprocalCache&) noexcept {
    drop();
    return *this;
  }
  ~ReciprocalCache() { drop(); }
  bool operator==(const ReciprocalCache&) const { return true; }

  const double* get() const { return table_.load(std::memory_order_acquire); }
  /// Keeps `table` unless another thread was first; returns the one that is kept.
  const double* offer(std::unique_ptr<double[]> table) const {
    double* expected = nullptr;
    if (table_.compare_exchange_strong(expected, table.get(), std::memory_order_acq_rel))
      return table.release();
    return expected;
  }
  void drop() { delete[] table_.exchange(nullptr, std::memory_order_acq_rel); }

 private:
  mutable std::atomic<double*> table_{nullptr};
};

/// A degree and a full knot vector.
class Knots {
 public:
  Knots() = default;
  /// Takes the values unchecked.
  Knots(int degree, std::vector<double> values) : degree_(degree), values_(std::move(values)) {}
  /// Clamped, from two or more breaks whose end multiplicities are ignored.
  static Knots fromBreaks(int degree, std::span<const Break> breaks);
  /// Merges knots within `tolerance`. Nothing unless the degree is from 1 to `kMaxDegree` and the
  /// values are finite, ascend, suit `pointCount` points and leave a range of some length.
  static std::optional<Knots> checked(int degree, std::span<const double> values, int pointCount,
                                      double tolerance);

  int degree() const { return degree_; }
  /// The number of control points.
  int count() const { return static_cast<int>(values_.size()) - degree_ - 1; }
  const std::vector<double>& values() const { return values_; }
  double operator[](int i) const { return values_[i]; }
  double start() const { return values_[degree_]; }
  double end() const { return values_[count()]; }
  double length() const { return end() - start(); }
  /// The distinct knots from `start` to `end`, both included.
  std::vector<Break> breaks() const;
  /// Whether a break of `breaks` other than the first and the last has `multiplicity`.
  bool hasInnerBreakOf(int multiplicity) const;

  /// The index of the knot that starts the span of `t`; beyond the range, the span at that end.
  /// Control points span - degree to span act on it.
  int span(double t, Side side = Side::Above) const {
    // The hint stands when the search would end there: it passes the same comparisons with the
    // knots at both ends of its span, so the two agree on every `t`, a NaN included.
    const int lowest = degree_, highest = count() - 1, guess = hint_.get();
    if (guess >= lowest && guess <= highest) {
      const bool fits = side == Side::Above ? (guess == lowest || !(t < values_[guess])) &&
                                                  (guess == highest || t < values_[guess + 1])
                                            : (guess == lowest || values_[guess] < t) &&
                                                  (guess == highest || !(values_[guess + 1] < t));
      if (fits) return guess;
    }
    return searchSpan(t, side);
  }
  /// `rows[k]` receives the derivatives of order k, up to `order`, which is at most the degree.
  void basis(int span, double t, int order, BasisRow* rows) const;
  /// The reciprocals that the basis of `span` divides by, 1 / (knot[span + 1 + j] -
  /// knot[span + 1 + j - q]) for q from 1 to the degree and j below q, at q (q - 1) / 2 + j; the
  /// same values that it would find itself. Null unless the degree is at most `kCachedDegree` and
  /// `span` is one that `span` gives.
  const double* reciprocals(int span) const {
    if (degree_ < 1 || degree_ > kCachedDegree || span < degree_ || span >= count()) return nullptr;
    const double* table = reciprocals_.get();
    if (!table) table = makeReciprocals();
    return table + (span - degree_) * (degree_ * (degree_ + 1) / 2);
  }
  static constexpr int kCachedDegree = 3;
  /// How many periods to take from `t` to bring it into the range. At the seam the side decides;
  /// the range's own ends stay.
  double periodsBeyond(double t, Side side) const {
    if (t >= start() && t <= end()) return 0;
    const double periods = (t - start()) / length();
    return side == Side::Above ? std::floor(periods) : std::ceil(periods) - 1;
  }
  /// The knot that lies within rounding error of `t`, or else `t`.
  double snapped(double t) const;

  /// What was at t is then at -t.
  void negate();
  /// Maps the range linearly onto [start, end].
  void reparametrise(double start, double end);

  bool operator==(const Knots&) const = default;

 private:
  /// `span` found by a binary search, which leaves its result as the hint.
  int searchSpan(double t, Side side) const;
  const double* makeReciprocals() const;

  int degree_ = 0;
  std::vector<double> values_;
  SpanHint hint_;
  ReciprocalCache reciprocals_;
};

}  // namespace bspline
