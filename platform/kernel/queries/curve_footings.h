#pragma once

#include <optional>

#include "kernel/geometry/curve.h"
#include "kernel/geometry/pcurve.h"
#include "kernel/queries/coedge_curve.h"
#include "kernel/queries/face_domain.h"
#include "kernel/queries/gap_bound.h"
#include "kernel/queries/peak_search.h"

// Where the gaps from a curve to another curve are taken: each foot is on the second.

namespace gap_search {

/// Where the gaps of a pcurve are taken: from its image on the face's surface to the foot on the
/// edge's curve near the same parameter, within the coedge's range. At the ends the image must keep
/// step too, or one that runs backwards would pass: it is held to the end of the edge unless that
/// lies within the vertex's tolerance.
class PcurveFooting {
 public:
  PcurveFooting(const COEDGE& coedge, const coedge_curve& along, const pcurve& path)
      : coedge_(coedge),
        along_(along),
        path_(path),
        chart_(*coedge.face()),
        bounds_(along.range(), ZEQinterval::unbounded()) {}

  const ZEQpar_box& bounds() const { return bounds_; }
  /// Whether every gap that a reading between `a` and `b` can give is below `level`: told where
  /// `pcurve_gap_bound` bounds the image's distance from the curve at the same parameter, and a
  /// foot search that starts there cannot come further off than it starts.
  bool staysBelow(const Reading& a, const Reading& b, double level) const;
  /// Off a curve the gap has no side: a crossing is only a rate.
  static constexpr bool kSignedCrossing = false;

  Reading read(double t, const Reading*) const;

 private:
  /// The foot of `p` on the edge's curve that Newton's method reaches from `s`, with the curve's
  /// derivative there: where the miss is square to the curve, or the foot is held at an end.
  curve_foot footNear(const ZEQposition& p, double s, ZEQvector& derivative) const;

  static constexpr int kMostSteps = 12;
  /// A step along the curve shorter than this moves the foot by far less than any gap that counts.
  static constexpr double kSettledStep = 1e-3 * ZEQresabs;

  const COEDGE& coedge_;
  const coedge_curve& along_;
  const pcurve& path_;
  face_chart chart_;
  ZEQpar_box bounds_;
  /// Made when first asked for: most measures need none.
  mutable std::optional<pcurve_gap_bound> bound_;
  mutable bool boundMade_ = false;
};

/// Where the gaps from one stretch of curve to another are taken: at the nearest point of the
/// second.
class CurveFooting {
 public:
  CurveFooting(const curve& from, const curve& to, const ZEQinterval& toRange)
      : from_(from), to_(to), bounds_(toRange, ZEQinterval::unbounded()) {}

  const ZEQpar_box& bounds() const { return bounds_; }
  /// Whether every gap that a reading between `a` and `b` can give is below `level`: told where
  /// `pcurve_gap_bound` bounds the image's distance from the curve at the same parameter, and a
  /// foot search that starts there cannot come further off than it starts.
  bool staysBelow(const Reading& a, const Reading& b, double level) const;
  /// Off a curve the gap has no side: a crossing is only a rate.
  static constexpr bool kSignedCrossing = false;

  Reading read(double t, const Reading*) const;

 private:
  const curve& from_;
  const curve& to_;
  ZEQpar_box bounds_;
};

}  // namespace gap_search
