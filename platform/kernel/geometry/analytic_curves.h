/*
 * Defines three curves given by a few plain values: a line, an ellipse and a single point. Each
 * derives from the common curve interface, maps a parameter to a position and derivatives, and
 * finds the parameter of a nearby point. The fields are public and nothing checks them when they
 * are set, so undefined() is how a caller learns that they describe no usable curve. Derived
 * values such as the minor axis are computed afresh on each call and so follow any change of the
 * fields.
 */
#pragma once

#include "kernel/geometry/curve.h"

/// root_point + t * param_scale * direction.
class straight final : public curve {
 public:
  ZEQposition root_point;
  ZEQunit_vector direction;
  // The distance travelled for one unit of the parameter: at scale 2, t = 3 lies 6 units from the
  // root point. A negative scale runs against the direction.
  double param_scale = 1;

  straight() = default;
  straight(const ZEQposition& root, const ZEQunit_vector& direction, double scale = 1)
      : root_point(root), direction(direction), param_scale(scale) {}

  curve_type type() const override { return straight_type; }
  const char* type_name() const override { return "straight"; }
  std::unique_ptr<curve> make_copy() const override;
  bool undefined() const override;
  // The length of `derivatives` says how many orders are wanted, the first derivative at index 0;
  // an empty span asks for the position alone.
  ZEQposition evaluate(double t, std::span<ZEQvector> derivatives,
                       evaluate_curve_side side = evaluate_curve_unknown) const override;
  curve_foot point_perp(const ZEQposition& p, std::optional<double> guess = {}) const override;
  ZEQinterval natural_range() const override { return ZEQinterval::unbounded(); }
  straight& operator*=(const ZEQtransf& transf) override;
  ZEQbox bound(const ZEQinterval& range) const override;
  double length(double from, double to) const override;
  bool operator==(const curve& other) const override;

 private:
  // The root point stays at t = 0, and the point formerly at t is now at -t.
  void reverse() override { direction = -direction; }
};

/// centre + cos t * major_axis + sin t * minor_axis(), for t from -pi to pi and round again.
class ellipse final : public curve {
 public:
  ZEQposition centre;
  // Sets the sense of travel: the parameter grows anticlockwise when seen with the normal pointing
  // at the viewer.
  ZEQunit_vector normal;
  // Its length is the major radius and its end is the point at t = 0. It should be perpendicular
  // to the normal, since a part along the normal would make the cross product in minor_axis() too
  // short for the ratio.
  ZEQvector major_axis;
  /// The length of the minor axis over that of the major one; it may exceed 1.
  double radius_ratio = 1;

  ellipse() = default;
  ellipse(const ZEQposition& centre, const ZEQunit_vector& normal, const ZEQvector& majorAxis,
          double ratio = 1)
      : centre(centre), normal(normal), major_axis(majorAxis), radius_ratio(ratio) {}

  // For the normal (0, 0, 1), major axis (2, 0, 0) and ratio 0.5 this is (0, 1, 0), the point at a
  // quarter turn relative to the centre.
  ZEQvector minor_axis() const { return cross(normal, major_axis) * radius_ratio; }
  // Selects the closed forms for foot and length, so the tolerance has to stay tight enough for
  // them to hold.
  bool circular() const { return std::abs(radius_ratio - 1) <= ZEQresmch; }

  curve_type type() const override { return ellipse_type; }
  const char* type_name() const override { return "ellipse"; }
  std::unique_ptr<curve> make_copy() const override;
  bool undefined() const override;
  ZEQposition evaluate(double t, std::span<ZEQvector> derivatives,
                       evaluate_curve_side side = evaluate_curve_unknown) const override;
  curve_foot point_perp(const ZEQposition& p, std::optional<double> guess = {}) const override;
  curve_foot closest_point(const ZEQposition& p, const ZEQinterval& range) const override;
  ZEQinterval natural_range() const override;
  double natural_period() const override;
  ellipse& operator*=(const ZEQtransf& transf) override;
  ZEQbox bound(const ZEQinterval& range) const override;
  double length(double from, double to) const override;
  std::vector<double> spans(const ZEQinterval& range) const override;
  bool operator==(const curve& other) const override;

 private:
  // Flips the minor axis through the cross product, so t becomes -t while the point at t = 0
  // stays.
  void reverse() override { normal = -normal; }
};

/// A curve that stays at one point.
class degenerate_curve final : public curve {
 public:
  ZEQposition root_point;

  explicit degenerate_curve(const ZEQposition& point = {}) : root_point(point) {}

  curve_type type() const override { return degenerate_type; }
  const char* type_name() const override { return "degenerate_curve"; }
  std::unique_ptr<curve> make_copy() const override;
  bool undefined() const override { return param_range().empty(); }
  ZEQposition evaluate(double t, std::span<ZEQvector> derivatives,
                       evaluate_curve_side side = evaluate_curve_unknown) const override;
  curve_foot point_perp(const ZEQposition& p, std::optional<double> guess = {}) const override;
  ZEQinterval natural_range() const override { return ZEQinterval::unbounded(); }
  degenerate_curve& operator*=(const ZEQtransf& transf) override;
  // The range does not matter, as the curve never leaves its point.
  ZEQbox bound(const ZEQinterval&) const override { return ZEQbox(root_point); }
  bool operator==(const curve& other) const override;

 private:
  // Nothing to turn round: the point is the same at t and -t.
  void reverse() override {}
};
