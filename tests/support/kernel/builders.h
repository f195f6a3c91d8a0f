#pragma once

#include <vector>

#include "kernel/geometry/spline.h"
#include "kernel/math/transf.h"

class BODY;
class EDGE;
class ENTITY;
class FACE;

/// Sound bodies for tests. Round ones stand on the z axis, centred on it.
namespace build {

enum class Seams { with, without };
using Polygon = std::vector<ZEQposition>;
/// A planar face as rings of point indices, anticlockwise seen from outside, then its holes.
using Facet = std::vector<std::vector<int>>;

/// A solid when the facets close up, and otherwise a two-sided sheet.
BODY* polyhedron(const std::vector<ZEQposition>& points, const std::vector<Facet>& facets);
BODY* box(const ZEQposition& low, const ZEQposition& high);
/// A box with a void whose walls lie `wall` inside it.
BODY* hollowBox(const ZEQposition& low, const ZEQposition& high, double wall);
/// From z = 0 up to `height`. The curved face comes first.
BODY* cylinder(double radius, double height, Seams seams = Seams::with);
/// The apex is at z = `height`; without a seam, a degenerate loop is there.
BODY* cone(double radius, double height, Seams seams = Seams::with);
/// Without seams these two have no loop.
BODY* sphere(double radius, Seams seams = Seams::with);
BODY* torus(double major, double minor, Seams seams = Seams::with);

/// The rectangle in the plane z = 0, anticlockwise; clockwise when `hole`.
Polygon rectangle(double x0, double y0, double x1, double y1, bool hole = false);
/// One planar face with these loops, wound as given.
BODY* sheet(const std::vector<Polygon>& loops, const ZEQvector& normal = {0, 0, 1});
/// One face over `outer`, bounded by parameter lines, with rectangular holes. A side that collapses
/// has no edge, and sides that meet share a seam edge. On a spline it has pcurves.
BODY* patch(const surface& on, const ZEQpar_box& outer, const std::vector<ZEQpar_box>& holes = {});
/// One face between two separation loops: the closed lines along `around` at the ends of `across`.
BODY* band(const surface& on, int around, const ZEQinterval& across);
/// A wavy bicubic over the unit square of parameters; x and y run from 0 to 10.
spline wave();

/// A wire body of straight edges through the points.
BODY* wire(const Polygon& points, bool closed = false);
/// A free edge with its own vertices, along `range` of a copy of the curve.
EDGE* edge(const curve& along, const ZEQinterval& range);

/// A turn about a skew axis and a move.
ZEQtransf generalPosition();
FACE* firstFace(const BODY* body);

/// While it lives, the builders above make their geometry moved by `placement`, which is no mirror.
class Placed {
 public:
  explicit Placed(const ZEQtransf& placement = generalPosition());
  Placed(const Placed&) = delete;
  Placed& operator=(const Placed&) = delete;
  ~Placed();

 private:
  ZEQtransf outer_;
};

}  // namespace build
