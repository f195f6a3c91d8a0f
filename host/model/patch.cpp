#include "model/patch.h"

#include <algorithm>
#include <functional>
#include <numbers>

#include "spline/fit.h"
#include "toolkit/geometry/bspline_def.h"

namespace model {
namespace {

using bspline::Side;
using std::numbers::pi;

/// How closely a fitted net follows its surface, in millimetres.
constexpr double kFitTolerance = 1e-5;
/// The step of a difference quotient, as a fraction of the patch.
constexpr double kStep = 1e-7;
/// Offsets of offsets nest no deeper than a kernel file lets geometry nest.
constexpr int kMaxOffsetNesting = 16;

template <class... Cases>
struct Overloaded : Cases... {
  using Cases::operator()...;
};

Vec3 fromSpline(const bspline::Vec& v) { return {v.x, v.y, v.z}; }
bspline::Vec toSpline(const Vec3& v) { return {v.x, v.y, v.z}; }

std::vector<bspline::Vec> toSpline(const std::vector<Vec3>& points) {
  std::vector<bspline::Vec> converted;
  for (const Vec3& p : points) converted.push_back(toSpline(p));
  return converted;
}

std::vector<double> fullKnots(const std::vector<double>& knots, const std::vector<int>& counts) {
  std::vector<double> full;
  for (size_t i = 0; i < std::min(knots.size(), counts.size()); ++i) {
    full.insert(full.end(), std::clamp(counts[i], 0, bspline::kMaxDegree + 1), knots[i]);
  }
  return full;
}

bspline::Form formOf(KVORClosureType closure) {
  return wrapsAround(closure) ? bspline::Form::Periodic : bspline::Form::Open;
}

/// cos t X + sin t Y, and its derivative.
Vec3 radial(const Frame& f, double t) {
  return std::cos(t) * f.x + std::sin(t) * cross(f.normal, f.x);
}
Vec3 tangential(const Frame& f, double t) { return cross(f.normal, radial(f, t)); }

struct CurvePoint {
  Vec3 point, derivative;
};
struct SurfacePoint {
  Vec3 point, du, dv;
  Vec3 normal() const { return cross(du, dv).Normalized(); }
};

/// These are empty for unsound data.
using CurveShape = std::function<CurvePoint(double t, Side side)>;
using SurfaceShape = std::function<SurfacePoint(double u, double v, Side uSide, Side vSide)>;

CurveShape ellipseShape(const Frame& f, double a, double b) {
  return [=, y = cross(f.normal, f.x)](double t, Side) {
    const double c = std::cos(t), s = std::sin(t);
    return CurvePoint{f.origin + a * c * f.x + b * s * y, b * c * y - a * s * f.x};
  };
}

CurveShape splineShape(const Nurbs& data) {
  auto spline = bspline::Curve::make(data.degree, toSpline(data.points), data.weights,
                                     fullKnots(data.knots, data.multiplicities));
  if (!spline) return {};
  spline->setForm(formOf(data.closure));
  return [c = std::move(*spline)](double t, Side side) {
    return CurvePoint{fromSpline(c.position(t, side)), fromSpline(c.derivative(t, side))};
  };
}

CurveShape shapeOf(const Curve& curve) {
  return std::visit(
      Overloaded{[](const Line& c) -> CurveShape {
                   return [c](double t, Side) {
                     return CurvePoint{c.point + t * c.direction, c.direction};
                   };
                 },
                 [](const Circle& c) { return ellipseShape(c.frame, c.radius, c.radius); },
                 [](const Ellipse& c) { return ellipseShape(c.frame, c.major, c.minor); },
                 [](const Nurbs& c) { return splineShape(c); }},
      curve);
}

/// A meridian, whose x is the distance from the frame's axis and whose y the height, turned by u.
SurfaceShape turnedShape(const Frame& f, const Curve& meridian) {
  return [f, shape = shapeOf(meridian)](double u, double v, Side, Side side) {
    const auto [p, d] = shape(v, side);
    const Vec3 e = radial(f, u);
    return SurfacePoint{f.origin + p.x * e + p.y * f.normal, p.x * tangential(f, u),
                        d.x * e + d.y * f.normal};
  };
}

SurfaceShape planeShape(const Frame& f) {
  return [f, y = cross(f.normal, f.x)](double u, double v, Side, Side) {
    return SurfacePoint{f.origin + u * f.x + v * y, f.x, y};
  };
}

SurfaceShape netShape(const NurbsSurface& data) {
  auto net = bspline::Surface::make(
      data.uDegree, data.vDegree, data.uCount, data.vCount, toSpline(data.points), data.weights,
      fullKnots(data.uKnots, data.uMultiplicities), fullKnots(data.vKnots, data.vMultiplicities));
  if (!net) return {};
  net->setForm(0, formOf(data.uClosure));
  net->setForm(1, formOf(data.vClosure));
  return [s = std::move(*net)](double u, double v, Side uSide, Side vSide) {
    bspline::SurfaceDerivatives at;
    s.evaluate(u, v, 1, at, uSide, vSide);
    return SurfacePoint{fromSpline(at.d[0][0]), fromSpline(at.d[1][0]), fromSpline(at.d[0][1])};
  };
}

SurfaceShape revolvedShape(const Revolved& s, const CurveShape& profile) {
  if (!profile) return {};
  return [s, profile](double u, double v, Side side, Side) {
    const auto turned = [&](const Vec3& w) {
      return std::cos(v) * w + std::sin(v) * cross(s.axis, w) +
             (1 - std::cos(v)) * dot(s.axis, w) * s.axis;
    };
    const auto [p, d] = profile(u, side);
    const Vec3 arm = turned(p - s.point);
    return SurfacePoint{s.point + arm, turned(d), cross(s.axis, arm)};
  };
}

SurfaceShape extrudedShape(const Extruded& s, const CurveShape& profile) {
  if (!profile) return {};
  return [s, profile](double u, double v, Side side, Side) {
    const auto [p, d] = profile(u, side);
    return SurfacePoint{p + v * s.direction, d, s.direction};
  };
}

double stepIn(const Range& range, Side side) {
  return (side == Side::Above ? kStep : -kStep) * (range.high - range.low);
}

SurfaceShape offsetShape(const SurfaceShape& base, double distance, const Patch& patch) {
  if (!base) return {};
  return [=](double u, double v, Side uSide, Side vSide) {
    const double hu = stepIn(patch.u, uSide), hv = stepIn(patch.v, vSide);
    const SurfacePoint at = base(u, v, uSide, vSide);
    const Vec3 n = at.normal();
    const Vec3 nu = (base(u + hu, v, uSide, vSide).normal() - n) / hu;
    const Vec3 nv = (base(u, v + hv, uSide, vSide).normal() - n) / hv;
    return SurfacePoint{at.point + distance * n, at.du + distance * nu, at.dv + distance * nv};
  };
}

/// The surface under a chain of offsets, over the same patch, and how far the chain stands off it.
struct Underlying {
  Patch base;
  double distance = 0;
};

/// Walks down a chain of offsets, which is one offset by the sum of their distances. Nothing when
/// the chain nests more deeply than a kernel file allows.
std::optional<Underlying> underOffsets(const Patch& patch) {
  Underlying under{patch};
  for (int depth = 0; const auto* offset = std::get_if<Offset>(under.base.surface); ++depth) {
    if (depth == kMaxOffsetNesting) return {};
    under.distance += offset->distance;
    under.base.surface = &patch.model->surfaces[offset->surface];
  }
  return under;
}

SurfaceShape shapeOf(const Patch& patch) {
  const auto profile = [&](int curve) { return shapeOf(patch.model->curves[curve]); };
  return std::visit(
      Overloaded{[](const Plane& s) { return planeShape(s.frame); },
                 [](const Cylinder& s) {
                   return turnedShape(s.frame, Line{{s.radius, 0, 0}, {0, 1, 0}});
                 },
                 [](const Cone& s) {
                   return turnedShape(
                       s.frame,
                       Line{{s.radius, 0, 0}, {std::sin(s.halfAngle), std::cos(s.halfAngle), 0}});
                 },
                 [](const Sphere& s) {
                   return turnedShape(s.frame, Circle{{}, s.radius});
                 },
                 [](const Torus& s) {
                   return turnedShape(s.frame, Circle{{.origin = {s.major, 0, 0}}, s.minor});
                 },
                 [](const NurbsSurface& s) { return netShape(s); },
                 [&](const Revolved& s) { return revolvedShape(s, profile(s.curve)); },
                 [&](const Extruded& s) { return extrudedShape(s, profile(s.curve)); },
                 [&](const Offset&) -> SurfaceShape {
                   const std::optional<Underlying> under = underOffsets(patch);
                   if (!under) return {};
                   return offsetShape(shapeOf(under->base), under->distance, patch);
                 }},
      *patch.surface);
}

/// The knots of the spline that a direction of the patch follows, if it follows one.
std::vector<double> knotsOf(const Patch& patch, int direction) {
  if (std::holds_alternative<Offset>(*patch.surface)) {
    const std::optional<Underlying> under = underOffsets(patch);
    return under ? knotsOf(under->base, direction) : std::vector<double>();
  }
  if (const auto* s = std::get_if<NurbsSurface>(patch.surface))
    return direction == 0 ? s->uKnots : s->vKnots;
  int curve = kNone;
  if (const auto* s = std::get_if<Revolved>(patch.surface)) curve = s->curve;
  if (const auto* s = std::get_if<Extruded>(patch.surface)) curve = s->curve;
  const auto* profile =
      curve == kNone || direction != 0 ? nullptr : std::get_if<Nurbs>(&patch.model->curves[curve]);
  return profile ? profile->knots : std::vector<double>();
}

std::vector<double> seedsOf(const Patch& patch, int direction) {
  const auto [low, high] = direction == 0 ? patch.u : patch.v;
  const double margin = 10 * kStep * (high - low);
  std::vector<double> seeds = knotsOf(patch, direction);
  std::erase_if(seeds, [&, low = low, high = high](double t) {
    return t <= low + margin || t >= high - margin;
  });
  if (seeds.empty()) seeds = {std::lerp(low, high, 1.0 / 3), std::lerp(low, high, 2.0 / 3)};
  seeds.insert(seeds.begin(), low);
  seeds.push_back(high);
  return seeds;
}

NurbsSurface dataOf(bspline::Surface net, double tolerance) {
  NurbsSurface data;
  const auto describe = [&](int direction, int& degree, int& count, auto& knots,
                            auto& multiplicities, auto& closure) {
    degree = net.degree(direction);
    count = net.count(direction);
    for (const bspline::Break& b : net.knots(direction).breaks()) {
      knots.push_back(b.value);
      multiplicities.push_back(b.multiplicity);
    }
    const bool open = net.determineForm(direction, tolerance) == bspline::Form::Open;
    closure = open ? KVORClosureType::Open : KVORClosureType::Periodic;
  };
  describe(0, data.uDegree, data.uCount, data.uKnots, data.uMultiplicities, data.uClosure);
  describe(1, data.vDegree, data.vCount, data.vKnots, data.vMultiplicities, data.vClosure);
  for (int i = 0; i < data.uCount; ++i) {
    for (int j = 0; j < data.vCount; ++j) data.points.push_back(fromSpline(net.point(i, j)));
  }
  return data;
}

/// The toolkit measures a cone's generators in radii of its base circle, which for a cone given by
/// its apex stands one unit up the axis.
Gk_LinMap alongGenerator(double radius, double halfAngle) {
  if (radius > 0) return {-1 / radius, 0};
  const double baseRadius = std::abs(std::tan(halfAngle));
  return {-1 / baseRadius, std::copysign(1 / std::cos(halfAngle), halfAngle) / baseRadius};
}

}  // namespace

bool Patch::isLemon() const {
  const auto* torus = std::get_if<Torus>(surface);
  return torus && torus->major + torus->minor * std::cos((v.low + v.high) / 2) < 0;
}

std::optional<Cone> Patch::farNappe() const {
  const auto* cone = std::get_if<Cone>(surface);
  if (!cone) return {};
  const double middle = (v.low + v.high) / 2;
  const double radius = cone->radius + middle * std::sin(cone->halfAngle);
  if (radius >= 0) return {};
  const auto& [origin, x, normal] = cone->frame;
  return Cone{{origin + middle * std::cos(cone->halfAngle) * normal, -x, normal},
              -radius,
              -cone->halfAngle};
}

Gk_BiLinMap Patch::dataMap() const {
  const Gk_LinMap same, negated(-1, 0);
  const double turns =
      2 * pi * std::round(((v.low + v.high) / 2 - (isLemon() ? pi : 0)) / (2 * pi));
  return std::visit(
      Overloaded{[&](const Cylinder& s) {
                   return Gk_BiLinMap::crossed(same, alongGenerator(s.radius, 0));
                 },
                 [&](const Cone& s) {
                   const std::optional<Cone> far = farNappe();
                   return Gk_BiLinMap::crossed(
                       same, far ? Gk_LinMap(1, -(v.low + v.high) / 2)
                                       .compose(alongGenerator(far->radius, far->halfAngle))
                                 : alongGenerator(s.radius, s.halfAngle));
                 },
                 [&](const Sphere&) { return Gk_BiLinMap::crossed(negated, same); },
                 [&](const Torus&) {
                   return isLemon() ? Gk_BiLinMap::crossed({-1, -pi}, {-1, pi + turns})
                                    : Gk_BiLinMap::crossed(negated, {1, -turns});
                 },
                 [&](const Offset&) {
                   const std::optional<Underlying> under = underOffsets(*this);
                   return under ? under->base.dataMap() : Gk_BiLinMap();
                 },
                 [](const auto&) { return Gk_BiLinMap(); }},
      *surface);
}

std::optional<Patch::Sample> Patch::at(const KVORPoint2D& uv) const {
  const SurfaceShape shape = shapeOf(*this);
  if (!shape) return {};
  const SurfacePoint p = shape(uv.u, uv.v, Side::Above, Side::Above);
  return Sample{p.point, p.normal()};
}

std::optional<NurbsSurface> Patch::asNurbs() const {
  if (const auto* net = std::get_if<NurbsSurface>(surface)) return *net;
  const SurfaceShape shape = shapeOf(*this);
  if (!shape || !(u.low < u.high && v.low < v.high)) return {};

  const auto corner = [&](double a, double b, Side uSide, Side vSide) {
    // An offset's own derivatives are difference quotients, so the twist needs a longer step.
    const double h = 1000 * stepIn(v, vSide);
    const SurfacePoint p = shape(a, b, uSide, vSide);
    const Vec3 twist = (shape(a, b + h, uSide, vSide).du - p.du) / h;
    return bspline::Corner{toSpline(p.point), toSpline(p.du), toSpline(p.dv), toSpline(twist)};
  };
  const double tolerance = kFitTolerance / GetUnitScaleFactor(model->unit);
  const auto fitted = bspline::fitSurface(corner, seedsOf(*this, 0), seedsOf(*this, 1), tolerance);
  if (!fitted) return {};
  KVORBSplineNetDef3D net(dataOf(*fitted, tolerance));
  net.apply(dataMap().inverse());
  return net.toData();
}

}  // namespace model
