#include "kernel/geometry/recognition.h"

#include <algorithm>
#include <array>

#include "kernel/geometry/analytic_surfaces.h"
#include "kernel/geometry/ranges.h"

namespace {

/// A 3 by 3 matrix, by rows, that is built as a sum of outer products.
struct Moments {
  std::array<ZEQvector, 3> rows;

  void add(const ZEQvector& a, const ZEQvector& b) {
    for (int i = 0; i < 3; ++i) rows[i] += a[i] * b;
  }
  ZEQvector operator*(const ZEQvector& v) const {
    return {dot(rows[0], v), dot(rows[1], v), dot(rows[2], v)};
  }
  /// The adjugate of a symmetric matrix.
  Moments adjugate() const {
    return {{cross(rows[1], rows[2]), cross(rows[2], rows[0]), cross(rows[0], rows[1])}};
  }
  /// Not finite when the matrix, which is symmetric, is singular.
  ZEQvector solve(const ZEQvector& right) const {
    return adjugate() * right / dot(rows[0], cross(rows[1], rows[2]));
  }
  /// The eigenvector of the least eigenvalue of a symmetric matrix, by inverse iteration.
  ZEQunit_vector weakestDirection() const {
    constexpr int kSteps = 30;
    const Moments inverse = adjugate();
    ZEQunit_vector direction(std::ranges::max(inverse.rows, {}, &ZEQvector::len_sq));
    for (int i = 0; i < kSteps; ++i) direction = normalise(inverse * direction);
    return direction;
  }
};

/// The point that lies nearest to a number of planes, by least squares.
class PlaneFit {
 public:
  void add(const ZEQvector& normal, const ZEQvector& through) {
    moments_.add(normal, normal);
    right_ += dot(normal, through) * normal;
  }
  /// Two planes that meet in the line.
  void addLine(const ZEQvector& direction, const ZEQvector& through) {
    const ZEQunit_vector side = any_perpendicular(direction);
    add(side, through);
    add(cross(direction, side), through);
  }
  ZEQvector point() const { return moments_.solve(right_); }

 private:
  Moments moments_;
  ZEQvector right_;
};

std::vector<double> samplesOf(const std::vector<double>& spans, int atLeast) {
  return subdivided(spans, std::max(3, atLeast / static_cast<int>(spans.size() - 1)));
}

/// Points of a surface, measured from their centroid, with their normals.
struct Cloud {
  struct Sample {
    ZEQvector at, normal;
  };
  ZEQposition centroid;
  ZEQvector meanNormal;
  std::vector<Sample> samples;
  std::vector<surface_singularity> poles;

  Cloud(const surface& sf, const ZEQpar_box& box) : poles(sf.singularities()) {
    constexpr int kSamples = 12;
    const std::vector<double> vs = samplesOf(sf.spans(1, box.v_range()), kSamples);
    for (const double u : samplesOf(sf.spans(0, box.u_range()), kSamples)) {
      for (const double v : vs)
        samples.push_back({sf.eval_position({u, v}).vector(), sf.eval_normal({u, v})});
    }
    const double share = 1.0 / static_cast<double>(samples.size());
    for (const auto& [at, normal] : samples) {
      centroid += share * at;
      meanNormal += share * normal;
    }
    for (Sample& sample : samples) sample.at -= centroid.vector();
  }

  template <class Measure>
  double mean(const Measure& measure) const {
    double sum = 0;
    for (const Sample& sample : samples) sum += measure(sample);
    return sum / static_cast<double>(samples.size());
  }
};
using Sample = Cloud::Sample;

/// An axis through `root`, the point of it that is level with the centroid.
struct Axis {
  ZEQvector root;
  ZEQunit_vector direction;

  /// The line along `direction` that the normals meet.
  Axis(const Cloud& cloud, const ZEQunit_vector& direction) : direction(direction) {
    PlaneFit fit;
    fit.add(direction, {});
    for (const auto& [at, normal] : cloud.samples) fit.add(cross(normal, direction), at);
    root = fit.point();
  }

  ZEQvector radial(const ZEQvector& at) const { return at - root - dot(at, direction) * direction; }
  /// The sample in its half plane: x from the axis, y along it.
  Sample inProfile(const Sample& s) const {
    return {{radial(s.at).len(), dot(s.at, direction), 0},
            {dot(s.normal, normalise(radial(s.at))), dot(s.normal, direction), 0}};
  }
};

std::unique_ptr<surface> planeThrough(const Cloud& cloud) {
  Moments spread;
  for (const Sample& sample : cloud.samples) spread.add(sample.at, sample.at);
  return std::make_unique<plane>(cloud.centroid, spread.weakestDirection());
}

std::unique_ptr<surface> sphereThrough(const Cloud& cloud) {
  PlaneFit fit;
  for (const auto& [at, normal] : cloud.samples) fit.addLine(normal, at);
  const ZEQvector centre = fit.point();
  const double radius = cloud.mean([&](const Sample& s) { return (s.at - centre).len(); });
  // A seam that ends at a pole must still do so.
  if (!cloud.poles.empty()) {
    const ZEQunit_vector pole(cloud.poles.front().position - (cloud.centroid + centre));
    return std::make_unique<sphere>(cloud.centroid + centre, radius, any_perpendicular(pole), pole);
  }
  // The middle of the part goes on the equator, away from the poles and the seam.
  const ZEQunit_vector middle = centre.is_zero() ? ZEQunit_vector(1, 0, 0) : normalise(-centre);
  return std::make_unique<sphere>(cloud.centroid + centre, radius, middle,
                                  any_perpendicular(middle));
}

std::unique_ptr<surface> coneAbout(const Cloud& cloud, const Axis& axis, bool tapered) {
  const auto profile = [&](const Sample& s) { return axis.inProfile(s).at; };
  const double radius = cloud.mean([&](const Sample& s) { return profile(s).x; });
  const double slope = !tapered ? 0 : cloud.mean([&](const Sample& s) {
    return profile(s).x * profile(s).y;
  }) / cloud.mean([&](const Sample& s) { return profile(s).y * profile(s).y; });
  const double cosine = 1 / std::hypot(1, slope);
  return std::make_unique<cone>(cloud.centroid + axis.root, axis.direction,
                                radius * any_perpendicular(axis.direction), 1, slope * cosine,
                                cosine);
}

/// The normals of a cylinder lie across its axis.
std::unique_ptr<surface> cylinderThrough(const Cloud& cloud) {
  Moments spread;
  for (const Sample& sample : cloud.samples) spread.add(sample.normal, sample.normal);
  return coneAbout(cloud, {cloud, spread.weakestDirection()}, false);
}

/// The normals of a cone make one angle with its axis.
std::unique_ptr<surface> coneThrough(const Cloud& cloud) {
  Moments spread;
  for (const Sample& s : cloud.samples)
    spread.add(s.normal - cloud.meanNormal, s.normal - cloud.meanNormal);
  return coneAbout(cloud, {cloud, spread.weakestDirection()}, true);
}

/// The direction of the line that all the normals meet. A line (a, m) meets a normal n through p
/// when a.(p x n) + m.n vanishes; m is eliminated from the sum of the squares.
ZEQunit_vector axisMetByNormals(const Cloud& cloud) {
  Moments moments, mixed, normals;
  for (const auto& [at, normal] : cloud.samples) {
    moments.add(cross(at, normal), cross(at, normal));
    mixed.add(cross(at, normal), normal);
    normals.add(normal, normal);
  }
  for (int i = 0; i < 3; ++i) moments.rows[i] -= mixed * normals.solve(mixed.rows[i]);
  return moments.weakestDirection();
}

std::unique_ptr<surface> torusThrough(const Cloud& cloud) {
  const Axis axis(cloud, axisMetByNormals(cloud));
  PlaneFit fit;
  for (const Sample& sample : cloud.samples) {
    const auto [at, normal] = axis.inProfile(sample);
    fit.addLine(normalise(normal), at);
  }
  const ZEQvector spine = fit.point();
  const double minor =
      cloud.mean([&](const Sample& s) { return (axis.inProfile(s).at - spine).len(); });
  auto found = std::make_unique<torus>(cloud.centroid + axis.root + spine.y * axis.direction,
                                       axis.direction, spine.x, minor);
  return found->doughnut() ? std::move(found) : nullptr;
}

bool follows(const Cloud& cloud, const surface& candidate, double tol) {
  return std::ranges::all_of(cloud.samples, [&](const Sample& s) {
    return candidate.test_point(cloud.centroid + s.at, {}, tol);
  });
}

/// Whether the points lie along the candidate in order, from its parameter 0.
bool follows(const std::vector<ZEQposition>& points, const curve& candidate, double tol) {
  double last = 0;
  for (const ZEQposition& p : points) {
    const curve_foot foot = candidate.point_perp(p, last);
    if (!same_point(foot.position, p, tol) || foot.param < last - kParamNoise) return false;
    last = foot.param;
  }
  return true;
}

ellipse circleThrough(const ZEQposition& a, const ZEQposition& b, const ZEQposition& c) {
  const ZEQvector ab = b - a, ac = c - a, normal = cross(ab, ac);
  const ZEQvector toCentre =
      cross(ab.len_sq() * ac - ac.len_sq() * ab, normal) / (2 * normal.len_sq());
  return {a + toCentre, normalise(normal), -toCentre};
}

}  // namespace

std::unique_ptr<curve> recognise_curve(const curve& cu, const ZEQinterval& range, double tol) {
  constexpr int kSamples = 24;
  if (!range.finite() || range.length() <= 0) return nullptr;
  std::vector<ZEQposition> points;
  for (const double t : samplesOf(cu.spans(range), kSamples)) points.push_back(cu.eval_position(t));

  const bool closed = same_point(points.front(), points.back(), tol);
  const straight line(points.front(), normalise(points.back() - points.front()));
  if (!closed && follows(points, line, tol)) return line.make_copy();

  const std::size_t count = points.size();
  const ellipse circle = closed ? circleThrough(points[0], points[count / 3], points[2 * count / 3])
                                : circleThrough(points[0], points[count / 2], points.back());
  const bool round =
      circle.centre.is_finite() && !circle.undefined() && follows(points, circle, tol);
  return round ? circle.make_copy() : nullptr;
}

std::unique_ptr<surface> recognise_surface(const surface& sf, const ZEQpar_box& box, double tol) {
  if (!box.finite() || box.u_range().length() <= 0 || box.v_range().length() <= 0) return nullptr;
  const Cloud cloud(sf, box);
  for (const auto fit : {planeThrough, cylinderThrough, sphereThrough, coneThrough, torusThrough}) {
    std::unique_ptr<surface> candidate = fit(cloud);
    if (!candidate || candidate->undefined() || !follows(cloud, *candidate, tol)) continue;
    const double agreement = cloud.mean([&](const Sample& s) {
      return dot(s.normal, candidate->point_normal(cloud.centroid + s.at));
    });
    if (agreement < 0) candidate->negate();
    return candidate;
  }
  return nullptr;
}
