/*
 * Builds test bodies from the bottom up: vertices and edges, then coedges in loops, faces, shells
 * and a body. Flat-faced shapes go through a mesh that shares edges by point index, and curved
 * ones through edges drawn along the parameter lines of a surface. Both read one placement per
 * thread, which must be applied exactly once to each piece of geometry. Input points and surfaces
 * are therefore unplaced, while anything derived from a moved surface or a finished vertex is
 * already in place.
 */
#include "support/kernel/builders.h"

#include <algorithm>
#include <map>
#include <numbers>
#include <utility>

#include "kernel/edits/make.h"
#include "kernel/geometry/bs_surface.h"
#include "kernel/geometry/entities.h"
#include "kernel/queries/pcurves.h"
#include "kernel/topology/walk.h"

namespace build {
namespace {

constexpr double kPi = std::numbers::pi;
thread_local ZEQtransf currentPlacement;

template <class Geometry>
auto placed(const Geometry& geometry) {
  auto copy = geometry.make_copy();
  *copy *= currentPlacement;
  return copy;
}

// Takes the final position; callers with unplaced points apply the placement first.
VERTEX* vertexAt(const ZEQposition& p) { return new VERTEX(new APOINT(p)); }

// The direction has unit length, so the parameter is distance: a step of (3, 4, 0) gives direction
// (0.6, 0.8, 0) and range 0 to 5. The vertices must lie apart, or there is no direction to
// normalise.
EDGE* lineBetween(VERTEX* from, VERTEX* to) {
  const ZEQvector step = to->position() - from->position();
  return new EDGE(from, to, make_curve(straight(from->position(), normalise(step))), FORWARD,
                  ZEQinterval(0, step.len()));
}

LOOP* loopOf(const std::vector<COEDGE*>& coedges) {
  auto* loop = new LOOP;
  set_coedges(*loop, coedges);
  return loop;
}

FACE* faceOn(const surface& on, const std::vector<LOOP*>& loops) {
  auto* face = new FACE(nullptr, nullptr, make_surface(on));
  set_loops(*face, loops);
  // Comes after the loops are set, because pcurves are made for the coedges in them.
  sg_add_pcurves_to_entity(face);
  return face;
}

SHELL* shellOf(const std::vector<FACE*>& faces) {
  auto* shell = new SHELL;
  set_faces(*shell, faces);
  // An open shell bounds no volume, so its faces have no material side.
  if (!shell->is_closed()) {
    for (FACE* face : faces) face->set_sides(DOUBLE_SIDED);
  }
  return shell;
}

BODY* bodyAround(SHELL* shell) { return new BODY(new LUMP(shell)); }

/// Rings of straight edges between numbered points, which share their edges and vertices.
class Mesh {
 public:
  explicit Mesh(const std::vector<ZEQposition>& points) : points_(points) {}

  LOOP* loop(const std::vector<int>& ring) {
    std::vector<COEDGE*> coedges;
    for (size_t i = 0; i < ring.size(); ++i) {
      VERTEX *from = vertex(ring[i]), *to = vertex(ring[(i + 1) % ring.size()]);
      // The ordered pair gives one key for both directions of travel. The second ring to use an
      // edge finds the first one's and walks it the other way, with the opposite sense.
      EDGE*& edge = edges_[std::minmax(from, to)];
      if (!edge) edge = lineBetween(from, to);
      coedges.push_back(new COEDGE(edge, sense_of(edge->start() == from)));
    }
    return loopOf(coedges);
  }

  FACE* face(const Facet& facet, const ZEQvector& normal) {
    std::vector<LOOP*> loops;
    for (const std::vector<int>& ring : facet) loops.push_back(loop(ring));
    // The plane is built from unplaced points and then moved, which matches the vertices, moved as
    // they are made.
    return faceOn(*placed(plane(points_[facet[0][0]], normalise(normal))), loops);
  }

  SHELL* shell(const std::vector<Facet>& facets) {
    std::vector<FACE*> faces;
    for (const Facet& facet : facets) faces.push_back(face(facet, normalOf(facet.front())));
    // Fans can be set once all the faces exist, since each vertex needs its edges from the whole
    // shell.
    std::map<VERTEX*, std::vector<EDGE*>> around;
    SHELL* shell = shellOf(faces);
    for (EDGE* edge : edgesOf(shell)) {
      for (VERTEX* end : {edge->start(), edge->end()}) around[end].push_back(edge);
    }
    for (const auto& [vertex, edges] : around) set_fans(*vertex, edges);
    return shell;
  }

 private:
  VERTEX* vertex(int index) {
    VERTEX*& made = vertices_[index];
    return made ? made : made = vertexAt(points_[index] * currentPlacement);
  }
  // Sums the cross products of a triangle fan, giving twice the area along the normal. The unit
  // square gives (0, 0, 2). In a ring that is not convex, triangles turning the wrong way
  // subtract, so the direction still holds.
  ZEQvector normalOf(const std::vector<int>& ring) const {
    ZEQvector sum;
    const ZEQposition& first = points_[ring[0]];
    for (size_t i = 2; i < ring.size(); ++i)
      sum += cross(points_[ring[i - 1]] - first, points_[ring[i]] - first);
    return sum;
  }

  std::vector<ZEQposition> points_;
  std::map<int, VERTEX*> vertices_;
  std::map<std::pair<VERTEX*, VERTEX*>, EDGE*> edges_;
};

SHELL* boxShell(const ZEQbox& extent, bool inward) {
  std::vector<ZEQposition> corners;
  for (int i = 0; i < 8; ++i) corners.push_back(extent.corner(i));
  // Neighbouring rings run along their common edge in opposite directions: the first closes from 1
  // to 0 and the third starts from 0 to 1.
  std::vector<Facet> facets{{{0, 2, 3, 1}}, {{4, 5, 7, 6}}, {{0, 1, 5, 4}},
                            {{2, 6, 7, 3}}, {{0, 4, 6, 2}}, {{1, 3, 7, 5}}};
  if (inward) {
    // Reversing a ring turns its loop and also the normal worked out from it, so the two stay in
    // step.
    for (Facet& facet : facets) std::ranges::reverse(facet.front());
  }
  return Mesh(corners).shell(facets);
}

/// Edges along the parameter lines of a surface; where two coincide, there is one.
class ParameterLines {
 public:
  // Keeps a reference, so the surface must outlive this object. It must also be placed already, as
  // no placement is applied here.
  explicit ParameterLines(const surface& on) : on_(on) {}

  /// Null where the line collapses.
  EDGE* edge(int direction, double at, const ZEQinterval& range) {
    const std::unique_ptr<curve> line = on_.param_line(direction, at);
    if (!line) return nullptr;
    // Lines are compared by their midpoints. On a full cylinder the lines at -pi and pi coincide,
    // so the second request returns the first edge and the loop uses that seam twice.
    for (EDGE* known : edges_) {
      if (same_point(known->mid_pos(), line->eval_position(range.mid_pt()))) return known;
    }
    VERTEX* start = vertex(line->eval_position(range.start_pt()));
    VERTEX* end = vertex(line->eval_position(range.end_pt()));
    return edges_.emplace_back(new EDGE(start, end, make_curve(*line), FORWARD, range));
  }

  LOOP* rectangle(const ZEQpar_box& box, bool hole) {
    std::vector<COEDGE*> coedges;
    // Sides 0 and 1 run forward along low v and high u, sides 2 and 3 backward along high v and
    // low u, which is anticlockwise in parameters. A collapsed side is skipped, and its neighbours
    // meet at a shared vertex.
    for (int side = 0; side < 4; ++side) {
      const int direction = side % 2;
      const double at = (side == 1 || side == 2 ? box.high() : box.low())[1 - direction];
      if (EDGE* line = edge(direction, at, box.range(direction)))
        coedges.push_back(new COEDGE(line, sense_of(side < 2)));
    }
    LOOP* loop = loopOf(coedges);
    // A hole and a left-handed surface each turn the loop round, so together they cancel.
    if (hole != on_.left_handed_uv()) loop->reverse();
    return loop;
  }

  /// The closed line at `at` with the material above or below it, or a degenerate loop at a pole.
  LOOP* separation(int around, double at, bool materialAbove) {
    EDGE* line = edge(around, at, on_.param_range(around));
    if (!line) {
      // The whole line is one point here, so the parameter along it may be anything, and 0 serves.
      VERTEX* pole = vertex(on_.eval_position(around == 0 ? ZEQpar_pos(0, at) : ZEQpar_pos(at, 0)));
      line = new EDGE(pole, pole, nullptr);
    }
    // Material lies to the left of a coedge. Above a line of constant v that is left of increasing
    // u, but above a line of constant u it is right of increasing v, so the sense flips; a
    // left-handed surface flips it again.
    return loopOf(
        {new COEDGE(line, sense_of((materialAbove == (around == 0)) != on_.left_handed_uv()))});
  }

 private:
  VERTEX* vertex(const ZEQposition& p) {
    for (VERTEX* known : vertices_) {
      if (same_point(known->position(), p)) return known;
    }
    return vertices_.emplace_back(vertexAt(p));
  }

  const surface& on_;
  std::vector<EDGE*> edges_;
  std::vector<VERTEX*> vertices_;
};

FACE* patchFace(const surface& on, const ZEQpar_box& outer,
                const std::vector<ZEQpar_box>& holes = {}) {
  // The edges and the face both come from this one moved copy, so they agree.
  const auto moved = placed(on);
  std::vector<LOOP*> loops{ParameterLines(*moved).rectangle(outer, false)};
  for (const ZEQpar_box& hole : holes)
    loops.push_back(ParameterLines(*moved).rectangle(hole, true));
  return faceOn(*moved, loops);
}

FACE* bandFace(const surface& on, int around, const ZEQinterval& across) {
  const auto moved = placed(on);
  ParameterLines lines(*moved);
  return faceOn(*moved, {lines.separation(around, across.start_pt(), true),
                         lines.separation(around, across.end_pt(), false)});
}

/// The side of a cone or cylinder from its base on, with a disc on each circle.
BODY* cappedSide(const ::cone& side, double topParam, Seams seams) {
  const ZEQinterval up(0, topParam);
  std::vector<FACE*> faces{seams == Seams::with ? patchFace(side, {up, {-kPi, kPi}})
                                                : bandFace(side, 1, up)};
  for (COEDGE* rim : coedgesOf(faces.front())) {
    const auto* circle = as<ELLIPSE>(rim->edge()->geometry());
    // Passes over a straight seam and the curveless edge at an apex, so a cylinder gets two discs
    // and a cone one.
    if (!circle) continue;
    // The disc shares the rim's edge but walks it the other way, and its normal follows that sense
    // so that the loop runs anticlockwise about it. The circle is already placed, so the disc is
    // not moved again.
    const REVBIT sense = opposite(rim->sense());
    const plane disc(circle->equation().centre,
                     normalise(circle->equation().normal * sign_of(sense)));
    faces.push_back(faceOn(disc, {loopOf({new COEDGE(rim->edge(), sense)})}));
  }
  return bodyAround(shellOf(faces));
}

// With seams, opposite sides of the full parameter range coincide: a torus ends up with two edges,
// each used twice, and one vertex.
BODY* wholeSurface(const surface& on, Seams seams) {
  return bodyAround(
      shellOf({seams == Seams::with ? patchFace(on, on.param_range()) : faceOn(*placed(on), {})}));
}

}  // namespace

BODY* polyhedron(const std::vector<ZEQposition>& points, const std::vector<Facet>& facets) {
  return bodyAround(Mesh(points).shell(facets));
}

BODY* box(const ZEQposition& low, const ZEQposition& high) {
  return bodyAround(boxShell({low, high}, false));
}

// A wall of 1 in a box from 0 to 10 leaves a void from 1 to 9. The wall must be less than half the
// shortest side.
BODY* hollowBox(const ZEQposition& low, const ZEQposition& high, double wall) {
  BODY* body = box(low, high);
  set_shells(*body->lump(),
             {body->lump()->shell(), boxShell(ZEQbox(low, high).widened(-wall), true)});
  return body;
}

BODY* cylinder(double radius, double height, Seams seams) {
  // The parameter along the side counts in radii: radius 2 and height 6 give a top of 3.
  return cappedSide(::cone({}, {0, 0, 1}, {radius, 0, 0}), height / radius, seams);
}

BODY* cone(double radius, double height, Seams seams) {
  // Radius 3 and height 4 give a slant of 5, sine -0.6 and cosine 0.8. The top parameter is 5/3,
  // where the radius has shrunk to 0.
  const double slant = std::hypot(radius, height);
  return cappedSide(::cone({}, {0, 0, 1}, {radius, 0, 0}, 1, -radius / slant, height / slant),
                    slant / radius, seams);
}

BODY* sphere(double radius, Seams seams) { return wholeSurface(::sphere({}, radius), seams); }

BODY* torus(double major, double minor, Seams seams) {
  return wholeSurface(::torus({}, {0, 0, 1}, major, minor, {1, 0, 0}), seams);
}

Polygon rectangle(double x0, double y0, double x1, double y1, bool hole) {
  Polygon corners{{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
  if (hole) std::ranges::reverse(corners);
  return corners;
}

BODY* sheet(const std::vector<Polygon>& loops, const ZEQvector& normal) {
  std::vector<ZEQposition> points;
  Facet facet;
  for (const Polygon& polygon : loops) {
    facet.emplace_back();
    for (const ZEQposition& p : polygon) {
      // Points are numbered afresh for each loop, so loops share no vertices even where their
      // points are equal.
      facet.back().push_back(static_cast<int>(points.size()));
      points.push_back(p);
    }
  }
  return bodyAround(shellOf({Mesh(points).face(facet, normal)}));
}

BODY* patch(const surface& on, const ZEQpar_box& outer, const std::vector<ZEQpar_box>& holes) {
  return bodyAround(shellOf({patchFace(on, outer, holes)}));
}

BODY* band(const surface& on, int around, const ZEQinterval& across) {
  return bodyAround(shellOf({bandFace(on, around, across)}));
}

spline wave() {
  constexpr int kCount = 5;
  const std::vector<double> knots{0, 0, 0, 0, 0.5, 1, 1, 1, 1};
  // Each value is ten times the mean of three successive inner knots, such as 10 * (0 + 0 + 0.5) /
  // 3 for the second. This makes x and y exactly linear in the parameters, and only z waves.
  const double along[kCount] = {0, 10.0 / 6, 5, 50.0 / 6, 10};
  std::vector<ZEQposition> net;
  for (int i = 0; i < kCount; ++i) {
    for (int j = 0; j < kCount; ++j)
      net.emplace_back(along[i], along[j], std::sin(1.3 * i) * std::cos(1.1 * j));
  }
  return spline(bs3_surface_from_ctrlpts({3, kCount, knots}, {3, kCount, knots}, net, {}));
}

BODY* wire(const Polygon& points, bool closed) {
  std::vector<VERTEX*> vertices;
  for (const ZEQposition& p : points) vertices.push_back(vertexAt(p * currentPlacement));
  // Repeating the first vertex, not its position, makes the last edge end where the first begins.
  // The points must not be empty here.
  if (closed) vertices.push_back(vertices.front());
  std::vector<EDGE*> edges;
  for (size_t i = 1; i < vertices.size(); ++i)
    edges.push_back(lineBetween(vertices[i - 1], vertices[i]));
  BODY* body = nullptr;
  check_outcome(api_make_ewire(edges, body));
  return body;
}

EDGE* edge(const curve& along, const ZEQinterval& range) {
  const auto moved = placed(along);
  const ZEQposition from = moved->eval_position(range.start_pt()),
                    to = moved->eval_position(range.end_pt());
  VERTEX* start = vertexAt(from);
  // A range that closes on itself gets one vertex for both ends.
  return new EDGE(start, same_point(from, to) ? start : vertexAt(to), make_curve(*moved), FORWARD,
                  range);
}

ZEQtransf generalPosition() {
  return rotate_transf(0.83, {1, 2, 3}) * translate_transf({17.5, -4.25, 9});
}

FACE* firstFace(const BODY* body) { return body->lump()->shell()->face(); }

// A nested placement replaces the outer one and is not combined with it. Objects must end in
// reverse order, on the thread that made them, for the right one to come back.
Placed::Placed(const ZEQtransf& placement) : outer_(std::exchange(currentPlacement, placement)) {}
Placed::~Placed() { currentPlacement = outer_; }

}  // namespace build
