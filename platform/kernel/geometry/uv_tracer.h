#pragma once

#include <optional>
#include <vector>

#include "kernel/geometry/curve.h"
#include "kernel/geometry/hermite.h"
#include "kernel/geometry/surface.h"

/// Follows the feet of a curve across a surface, in the longest cubic steps that a tolerance
/// allows.
class uv_tracer {
 public:
  uv_tracer(const curve& cu, const ZEQinterval& range, const surface& on, double tol);

  /// False when the feet jump, or need more steps than any sound curve does.
  bool trace(const std::optional<ZEQpar_pos>& near);

  std::vector<uv_node>& nodes() { return nodes_; }
  double achieved() const { return achieved_; }
  /// Whether the nodes lie on one line of the parameter plane, at even speed.
  bool linear() const;

 private:
  /// A parameter at which a step must end.
  struct Stop {
    double t = 0;
    std::optional<surface_singularity> pole;
    /// By how much the curve misses the pole.
    double miss = 0;
  };

  std::vector<Stop> findStops() const;
  void addPoleStops(const surface_singularity& pole, std::vector<Stop>& stops) const;
  void start(const Stop& first, double nextStop, const std::optional<ZEQpar_pos>& near);
  void crossPole(const Stop& stop, double nextStop);
  ZEQpar_vec rateBeside(const uv_node& kink, double sense);
  bool advanceTo(const Stop& stop);
  uv_node nodeAtStep(const uv_node& from, double t, const Stop& stop, bool last);
  double nextStep(double step, double error, bool good, double shortest) const;
  double stepError(const uv_node& from, const uv_node& to) const;
  bool turnsTooFar(const uv_node& from, const uv_node& to) const;

  surface_foot footNear(const ZEQposition& p, const ZEQpar_pos& guess) const;
  uv_node nodeAt(double t, const ZEQpar_pos& guess, evaluate_curve_side side);
  uv_node poleNode(const Stop& stop, double towards, const ZEQpar_pos& guess) const;

  const curve& curve_;
  const surface& surface_;
  ZEQinterval range_;
  double tol_;
  ZEQpar_vec periods_;
  double longestStep_ = 0;

  std::vector<uv_node> nodes_;
  /// The largest so far of: the error, the distance to the surface, the surface's speeds.
  double achieved_ = 0, gap_ = 0;
  /// How many steps were taken that miss the tolerance.
  int forcedSteps_ = 0;
  ZEQpar_vec speeds_;
  int shortSteps_ = 0;
};
