#pragma once

#include <optional>
#include <span>
#include <vector>

#include "kernel/geometry/pcurve.h"
#include "kernel/geometry/surface.h"

class COEDGE;
class FACE;
class LOOP;

/// The parameter plane of a face's surface, unrolled: a closed direction repeats without end.
class face_chart {
 public:
  /// A kernel error when the face has no surface.
  explicit face_chart(const FACE& face);

  const surface& surf() const { return *surface_; }
  /// 1 when the face lies to the left of its coedges in the plane, -1 when to the right.
  int side() const { return side_; }
  /// 0 in an open direction.
  double period(int direction) const { return period_[direction]; }
  /// Without the limits of an analytic surface.
  const ZEQpar_box& range() const { return range_; }
  const std::vector<surface_singularity>& poles() const { return poles_; }
  /// The pole within `tol` of `p`, or null.
  const surface_singularity* pole_at(const ZEQposition& p, double tol) const;
  /// The pole at the high or the low end of a direction, or null.
  const surface_singularity* pole_at_end(int direction, bool high) const;
  /// Whether the surface has no border, as a sphere or a torus.
  bool borderless() const;

  /// `uv` moved by whole periods to lie nearest to `target`.
  ZEQpar_pos nearest(const ZEQpar_pos& uv, const ZEQpar_pos& target) const;
  /// `uv` moved by whole periods to where the surface can be evaluated.
  ZEQpar_pos on_surface(const ZEQpar_pos& uv) const;
  /// The foot of `p` that continues from `start`.
  ZEQpar_pos follow(const ZEQposition& p, const ZEQpar_pos& start) const;

 private:
  const surface* surface_;
  int side_;
  ZEQpar_vec period_;
  ZEQpar_box range_;
  std::vector<surface_singularity> poles_;
};

/// A point of a boundary, at the parameter `t` of its coedge.
struct boundary_node {
  double t = 0;
  ZEQpar_pos uv;
  ZEQpar_vec velocity;
};

/// A coedge in the chart, or the part of one between poles. It follows the pcurve on a spline, and
/// otherwise the feet of the edge's curve.
struct boundary_arc {
  const COEDGE* coedge = nullptr;
  /// Two or more, by ascending `t`. Between neighbours the arc is smooth, and monotone in u and v.
  std::vector<boundary_node> nodes;
  /// The pcurve that it follows, if any, and the whole periods added to that.
  const pcurve* path = nullptr;
  ZEQpar_vec shift;
  /// The poles at its ends; they belong to the chart.
  const surface_singularity* start_pole = nullptr;
  const surface_singularity* end_pole = nullptr;
  /// Whether the face lies on both sides of the edge, as at a seam.
  bool two_sided = false;

  /// The point at `t` between node `segment` and the next.
  boundary_node at(const face_chart& chart, size_t segment, double t) const;
  /// The same by the foot of the edge's curve, which is more exact than a fitted pcurve.
  boundary_node foot_at(const face_chart& chart, size_t segment, double t) const;
};

/// A loop in the chart. Each arc starts where the last ended, but for a gap or a step along a pole.
struct boundary_loop {
  const LOOP* loop = nullptr;
  /// None for a degenerate loop.
  std::vector<boundary_arc> arcs;
  /// The whole periods by which its end lies from its start. A loop through a pole has none.
  ZEQpar_vec winding;
  /// What it encloses in the plane, when it does not wind: positive for a periphery.
  double area = 0;
  ZEQpar_box box;

  bool degenerate() const { return arcs.empty(); }
  bool winds() const { return winding != ZEQpar_vec(); }
  /// Where arc `index` must lead: the start of the next one.
  ZEQpar_pos start_after(size_t index) const;
  void move(const ZEQpar_vec& by);
};

/// A kernel error when the loop is no ring or an edge has no finite range.
boundary_loop trace_loop(const face_chart& chart, const LOOP& loop);

/// Whether `uv`, in any period, lies on the material side of these loops.
bool on_material_side(const face_chart& chart, std::span<const boundary_loop> loops,
                      const ZEQpar_pos& uv);

/// A trimmed face in its chart: with or without pcurves, seams, degenerate loops, or loops at all.
/// It refers to the face, and is good until that changes.
class face_domain {
 public:
  /// A kernel error when the face has no surface or a loop cannot be traced.
  explicit face_domain(const FACE& face);
  face_domain(const face_domain&) = delete;
  face_domain& operator=(const face_domain&) = delete;

  const face_chart& chart() const { return chart_; }
  /// In the face's order, each moved by whole periods to lie in `box()` as far as it can.
  const std::vector<boundary_loop>& loops() const { return loops_; }
  /// Unbounded where nothing bounds the face.
  const ZEQpar_box& box() const { return box_; }
  bool contains(const ZEQpar_pos& uv) const { return on_material_side(chart_, loops_, uv); }

  /// The direction in which loops wind round the surface, if any do.
  std::optional<int> winding_direction() const { return around_; }
  /// Whether a winding loop has its material towards higher values of the other direction.
  bool material_above(const boundary_loop& loop) const;
  /// Winding loops with material above them, less those with material below: positive when the
  /// face runs on to the high end of the surface, negative to the low end.
  int open_end() const { return openEnd_; }
  /// Whether the face is all of its surface but for holes.
  bool whole_surface() const { return whole_; }

 private:
  void frame_band();
  void frame_patch();

  face_chart chart_;
  std::vector<boundary_loop> loops_;
  ZEQpar_box box_;
  std::optional<int> around_;
  int openEnd_ = 0;
  bool whole_ = false;
};
