/*
 * Tells where a point lies relative to a body, a face or a loop, and supplies face normals and
 * directions into a face. For a face or a loop the point is dropped onto the surface, its foot is
 * compared with the edges in space, and only then is its parameter tested against the traced
 * boundary. For a body, one `NearestBoundary` is shown the edges of the solid shells and then
 * their faces. It keeps the nearest foot so far, and the side of the outward direction there on
 * which the point lies gives the verdict.
 */
#include "kernel/queries/containment.h"

#include <algorithm>
#include <limits>

#include "kernel/queries/boxes.h"
#include "kernel/queries/coedge_curve.h"
#include "kernel/queries/face_domain.h"
#include "kernel/queries/measure.h"
#include "kernel/queries/solidity.h"
#include "kernel/state/api_block.h"

namespace {

bool touches(const ZEQposition& p, const LOOP& loop) {
  for (const COEDGE* coedge : coedgesOf(loop)) {
    const EDGE* edge = coedge->edge();
    if (!get_edge_box(edge).contains(p, ZEQresabs)) continue;
    // An edge without a curve has no foot to measure, so lying in its box is enough.
    if (!has_curve(edge) || same_point(p, coedge_curve(*coedge).closest_point(p).position,
                                       std::max(ZEQresabs, edge->get_tolerance()))) {
      return true;
    }
  }
  return false;
}

/// The point of a solid's boundary that is nearest to another, with the outward direction there.
class NearestBoundary {
 public:
  explicit NearestBoundary(const ZEQposition& p) : p_(p) {}

  void visit(const EDGE& edge) {
    // The point of the box nearest to `p_` is no further off than anything within the box, so an
    // edge that fails here cannot hold a nearer foot.
    if (!edge.coedge() || !mayImprove(get_edge_box(&edge))) return;
    if (!has_curve(&edge)) return;
    const ZEQposition foot = coedge_curve(*edge.coedge()).closest_point(p_).position;
    if (!improves(foot)) return;
    // At a vertex the faces of this one edge do not describe the whole corner, so the direction is
    // taken from every corner that meets there.
    for (const VERTEX* vertex : {edge.start(), edge.end()}) {
      if (same_point(foot, vertex->position(), std::max(ZEQresabs, vertex->get_tolerance()))) {
        return take(foot, outwardAt(*vertex));
      }
    }
    ZEQvector outward;
    for (const COEDGE* coedge : coedgesOf(edge)) outward += face_normal(coedge->face(), foot);
    take(foot, outward);
  }

  void visit(const FACE& face) {
    const surface& surf = required(face.geometry(), API_BAD_GEOMETRY).equation();
    const surface_foot foot = surf.point_perp(p_);
    // Checked before the domain is made, since that traces every loop of the face. The slack lets
    // through a pole that is as far off as a foot already taken.
    if (distance(p_, foot.position) > distance_ + ZEQresabs) return;
    const face_domain domain(face);
    const surface_singularity* pole = domain.chart().pole_at(foot.position, ZEQresabs);
    // One parameter is arbitrary at a pole, so points round it are tested in place of the foot.
    // The strict distance test is left out there, so that a face closing round the pole can
    // replace what an edge or vertex in that place gave.
    if (pole ? !surrounds(domain, *pole) : !improves(foot.position) || !domain.contains(foot.param))
      return;
    const ZEQvector normal =
        pole ? meanNormalAt(domain.chart(), *pole) : surf.eval_normal(foot.param);
    take(foot.position, face.sense() == REVERSED ? -normal : normal);
  }

  point_containment verdict() const {
    if (distance_ <= ZEQresabs) return point_boundary;
    return inside_ ? point_inside : point_outside;
  }

 private:
  static constexpr int kRoundPole = 8;

  bool mayImprove(const ZEQbox& box) const { return !box.empty() && improves(box.clamp(p_)); }
  bool improves(const ZEQposition& foot) const { return distance(p_, foot) < distance_; }
  // Only the sign of the product counts, so `outward` may be a sum of any length. With the foot at
  // the origin and outward (0, 0, 1), the point (0, 0, -2) gives -2 and is inside.
  void take(const ZEQposition& foot, const ZEQvector& outward) {
    distance_ = distance(p_, foot);
    inside_ = dot(p_ - foot, outward) < 0;
  }

  static ZEQpar_pos roundPole(const face_chart& chart, const surface_singularity& pole, int step) {
    ZEQpar_pos uv(pole.value, pole.value);
    // The steps fall at 0.05, 0.175 and so on to 0.925 of the range, never at an end of it, where
    // a seam may run.
    uv[1 - pole.direction] =
        chart.range().range(1 - pole.direction).interpolate((step + 0.4) / kRoundPole);
    return uv;
  }
  static bool surrounds(const face_domain& domain, const surface_singularity& pole) {
    for (int i = 0; i < kRoundPole; ++i) {
      if (!domain.contains(roundPole(domain.chart(), pole, i))) return false;
    }
    return true;
  }
  static ZEQvector meanNormalAt(const face_chart& chart, const surface_singularity& pole) {
    ZEQvector sum;
    for (int i = 0; i < kRoundPole; ++i) sum += chart.surf().eval_normal(roundPole(chart, pole, i));
    return sum;
  }

  /// The normals of the faces round a vertex, each weighted by the angle of its corner.
  static ZEQvector outwardAt(const VERTEX& vertex) {
    ZEQvector sum;
    for (const EDGE* edge : edgesOf(&vertex)) {
      for (const COEDGE* out : coedgesOf(*edge)) {
        // Taking only the coedges that leave the vertex counts each corner once. Both its sides
        // need a curve to give a direction.
        if (out->start() != &vertex || !out->loop() || !has_curve(edge) ||
            !has_curve(out->previous()->edge()))
          continue;
        const coedge_curve leaving(*out), arriving(*out->previous());
        const ZEQvector a = leaving.direction(leaving.range().start_pt());
        const ZEQvector b = -arriving.direction(arriving.range().end_pt());
        const ZEQvector normal = face_normal(out->face(), vertex.position());
        // The angle runs from `a` to `b` about the normal: with `a` along x, `b` along y and the
        // normal along z it is a quarter turn, and with `a` and `b` exchanged three quarters.
        // Weighting by it keeps the sum the same when a flat face is split at the vertex, say 90
        // degrees into 30 and 60.
        sum += normal * wrap_period(std::atan2(dot(cross(a, b), normal), dot(a, b)), 0, 2 * M_PI);
      }
    }
    return sum;
  }

  ZEQposition p_;
  double distance_ = std::numeric_limits<double>::infinity();
  bool inside_ = false;
};

point_containment classify(const ZEQposition& p, const BODY& body) {
  std::vector<SHELL*> shells = shellsOf(&body);
  std::erase_if(shells, [](const SHELL* shell) { return !is_solid_shell(shell); });
  if (shells.empty()) return point_outside;

  if (!get_body_box(&body).contains(p, ZEQresabs)) {
    // Beyond the box only the sign of the total volume matters, so a rough figure will do: -8
    // means that the material lies outside the shells.
    double volume = 0;
    for (const SHELL* shell : shells) volume += ent_volume(shell, kRoughAccuracy);
    return volume < 0 ? point_inside : point_outside;
  }
  NearestBoundary nearest(p);
  // Edges go first because a later foot must be strictly nearer to replace one. Where a face's
  // foot falls on its border, the direction summed over all the faces there therefore stands.
  for (const SHELL* shell : shells) {
    for (const EDGE* edge : edgesOf(shell)) nearest.visit(*edge);
  }
  for (const SHELL* shell : shells) {
    for (const FACE* face : facesOf(shell)) nearest.visit(*face);
  }
  return nearest.verdict();
}

}  // namespace

point_containment point_in_face(const ZEQposition& p, const FACE* face) {
  const face_domain domain(required(face));
  const surface_foot foot = domain.chart().surf().point_perp(p);
  // `contains` answers only yes or no, so the boundary has to be ruled out first.
  for (const boundary_loop& loop : domain.loops()) {
    if (touches(foot.position, *loop.loop)) return point_boundary;
  }
  return domain.contains(foot.param) ? point_inside : point_outside;
}

point_containment point_in_loop(const ZEQposition& p, const LOOP* loop) {
  const face_chart chart(required(required(loop).face()));
  const surface_foot foot = chart.surf().point_perp(p);
  if (touches(foot.position, *loop)) return point_boundary;
  const boundary_loop traced = trace_loop(chart, *loop);
  return on_material_side(chart, {&traced, 1}, foot.param) ? point_inside : point_outside;
}

outcome api_point_in_body(const ZEQposition& p, const BODY* body, point_containment& answer) {
  // Set beforehand, so that a query that fails leaves `point_unknown` and not an old answer.
  answer = point_unknown;
  return errorTrap(
      [&] { answer = classify(p * get_owner_transf(&required(body)).inverse(), *body); });
}

ZEQunit_vector face_normal(const FACE* face, const ZEQposition& p) {
  const ZEQunit_vector normal =
      required(required(face).geometry(), API_BAD_GEOMETRY).equation().point_normal(p);
  return face->sense() == REVERSED ? -normal : normal;
}

ZEQunit_vector into_face(const COEDGE* coedge, const ZEQposition& p) {
  if (!has_curve(required(coedge).edge())) sys_error(API_BAD_GEOMETRY);
  const coedge_curve along(*coedge);
  // The normal crossed with the coedge's direction points to its left: normal z and direction x
  // give y.
  return normalise(cross(face_normal(required(coedge->loop()).face(), p),
                         along.direction(along.closest_point(p).param)));
}
