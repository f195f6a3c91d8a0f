#pragma once

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "kernel/geometry/bs_fwd.h"
#include "kernel/math/tolerances.h"

class curve;
class surface;

enum check_status {
  /// A curve has a cusp, or a surface folds over, where its derivatives vanish.
  check_irregular = 0,
  /// A curve crosses itself. Surfaces are not tested for this.
  check_self_intersects = 3,
  /// A B-spline is marked as closed, and its ends do not meet.
  check_bad_closure = 4,
  /// Neighbouring control points coincide, other than at a pole.
  check_coincident_vertices = 6,
};

/// Findings, by ascending status; or the statuses to look for, all of them when it is empty.
class check_status_list {
 public:
  check_status_list() = default;
  check_status_list(std::initializer_list<check_status> statuses) : statuses_(statuses) {}

  void add_error(check_status status) { statuses_.push_back(status); }
  bool empty() const { return statuses_.empty(); }
  bool contains(check_status status) const { return std::ranges::count(statuses_, status) > 0; }
  bool starts_with(check_status status) const { return !empty() && statuses_.front() == status; }
  bool operator==(const check_status_list&) const = default;

 private:
  std::vector<check_status> statuses_;
};

/// Asks a check to mend bad closures and coincident control points.
struct check_fix {
  /// Ends that lie this close are brought together; others are marked as open.
  double closure_tolerance = ZEQresabs;
};

// Sound geometry, and all that is analytic, gives an empty list.

/// The defects of the control points alone: bad closure and coincidence. Null has none.
check_status_list bs3_curve_check(const bs3_curve_def* bs, const check_status_list& wanted = {});
check_status_list bs3_surface_check(const bs3_surf_def* bs, const check_status_list& wanted = {});

/// Those, and the defects of the shape within its range. Who asks for self-intersections is told
/// of irregularity too.
check_status_list d3_cu_check(const curve& cu, const check_status_list& wanted = {});
check_status_list d3_sf_check(const surface& sf, const check_status_list& wanted = {});

/// The same after mending the wanted defects, in this copy alone: what is left is returned.
check_status_list d3_cu_check(curve& cu, const check_fix& fix, const check_status_list& wanted);
check_status_list d3_sf_check(surface& sf, const check_fix& fix, const check_status_list& wanted);

/// Whether the surface is irregular or badly closed.
bool any_surface_errors(const surface& sf);
/// Whether the B-spline crosses itself.
bool check_bs3_curve_self_intersections(const bs3_curve_def* bs);
