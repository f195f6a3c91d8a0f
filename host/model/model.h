#pragma once

#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "toolkit/base/nurbs_data.h"
#include "toolkit/base/unit.h"

/// A B-rep held in plain values, as a .model file lists it (docs/model-format.md). Records name
/// one another by their position in the model's lists.
namespace model {

using Vec3 = KVORPoint3D;

/// Stands where a record names no other.
inline constexpr int kNone = -1;

struct Range {
  double low = 0, high = 0;
};

/// An origin and two unit vectors at right angles.
struct Frame {
  Vec3 origin{}, x{1, 0, 0}, normal{0, 0, 1};
};

struct Line {
  Vec3 point{}, direction{};
};
struct Circle {
  Frame frame;
  double radius = 0;
};
struct Ellipse {
  Frame frame;
  double major = 0, minor = 0;
};
using Nurbs = KVORNurbsCurveData;
using Curve = std::variant<Line, Circle, Ellipse, Nurbs>;
using PCurve = KVORNurbsPCurveData;

struct Plane {
  Frame frame;
};
struct Cylinder {
  Frame frame;
  double radius = 0;
};
struct Cone {
  Frame frame;
  double radius = 0, halfAngle = 0;
};
struct Sphere {
  Frame frame;
  double radius = 0;
};
struct Torus {
  Frame frame;
  double major = 0, minor = 0;
};
using NurbsSurface = KVORNurbsSurfaceData;
struct Revolved {
  Vec3 point{}, axis{};
  int curve = kNone;
  Range range;
};
struct Extruded {
  Vec3 direction{};
  int curve = kNone;
  Range range;
};
struct Offset {
  double distance = 0;
  int surface = kNone;
};
using Surface =
    std::variant<Plane, Cylinder, Cone, Sphere, Torus, NurbsSurface, Revolved, Extruded, Offset>;

struct Vertex {
  Vec3 point{};
  double tolerance = 0;
};

/// Runs along its curve from `range.low` to `range.high`.
struct Edge {
  int curve = kNone, start = kNone, end = kNone;
  Range range;
  double tolerance = 0;
};

/// Its pcurve takes the edge's parameter, whichever way the coedge runs.
struct Coedge {
  int edge = kNone;
  bool forward = true;
  int pcurve = kNone;
};

/// A ring of coedges, or the single vertex `apex`.
struct Loop {
  std::vector<Coedge> coedges;
  int apex = kNone;
};

struct Face {
  int surface = kNone;
  bool forward = true;
  Range u, v;
  std::vector<Loop> loops;
};

struct Shell {
  std::vector<Face> faces;
};

/// A solid: the outer shell, then the voids.
struct Lump {
  std::vector<Shell> shells;
};

struct Body {
  std::vector<Lump> lumps;
  std::vector<Shell> sheets;
  std::vector<std::vector<int>> wires;
  std::vector<int> acorns;
};

/// Geometry that belongs to no body. The file format has no records for it.
struct FreeSurface {
  int surface = kNone;
  Range u{}, v{};
};
struct FreeCurve {
  Curve curve;
  /// Without one, the whole curve.
  std::optional<Range> range{};
};

struct Model {
  KVORUnit unit = KVORUnit::Millimeter;
  /// Figures measured elsewhere, in `unit`: solids, faces, area, volume, length, acorns.
  std::map<std::string, double> expected;
  std::vector<Vertex> vertices;
  std::vector<Curve> curves;
  std::vector<Surface> surfaces;
  std::vector<PCurve> pcurves;
  std::vector<Edge> edges;
  std::vector<Body> bodies;
  std::vector<FreeSurface> freeSurfaces;
  std::vector<FreeCurve> freeCurves;
  std::vector<Vec3> freePoints;
};

}  // namespace model
