#include "kernel/edits/slivers.h"

#include <algorithm>
#include <optional>
#include <span>
#include <vector>

#include "kernel/attributes/attrib.h"
#include "kernel/edits/remove.h"
#include "kernel/edits/split_edge.h"
#include "kernel/edits/surgery.h"
#include "kernel/edits/tolerant.h"
#include "kernel/geometry/entities.h"
#include "kernel/queries/coedge_curve.h"
#include "kernel/queries/measure.h"
#include "kernel/state/api_block.h"

namespace {

constexpr int kWidthSamples = 7;
/// The end of a sliver may be cut obliquely, and so be longer than the sliver is wide.
constexpr double kEndRatio = 2;

bool isShort(const EDGE& edge, double tol) {
  return has_curve(&edge) && same_point(edge.start_pos(), edge.mid_pos(), tol) &&
         edge.length() < tol;
}

/// Makes one vertex of two, half way between them. `edges` are those at either.
VERTEX& weld(VERTEX& kept, VERTEX& lost, const std::vector<EDGE*>& edges) {
  if (&kept != &lost) {
    move_ends(edges, lost, kept);
    kept.set_geometry(new APOINT(interpolate(0.5, kept.position(), lost.position())));
    merge_attrib(&kept, &lost);
    lost.lose();
  }
  settle_vertex(kept, edges);
  return kept;
}

std::vector<EDGE*> edgesAtEither(const VERTEX& a, const VERTEX& b) {
  ENTITY_LIST edges(edgesOf(&a));
  edges.add_all(edgesOf(&b));
  return edges.to_vector<EDGE>();
}

/// Shrinks the edge to a vertex, and returns that; its gaps are not yet covered.
VERTEX& collapse(EDGE& edge) {
  const std::vector<EDGE*> around = edgesAtEither(*edge.start(), *edge.end());
  for (COEDGE* coedge : coedgesOf(edge).to_vector()) drop_coedge(*coedge);
  edge.lose();
  return weld(*edge.start(), *edge.end(), around);
}

/// Whether every loop and wire of the edge, and every edge beside it, keeps some extent without it.
bool canCollapse(const EDGE& edge, double tol) {
  if (!edge.coedge() || !edge.start() || !edge.end()) return false;
  for (const COEDGE* coedge : coedgesOf(edge)) {
    const std::vector<EDGE*> others =
        coedge->loop() ? edgesOf(coedge->loop()) : edgesAtEither(*edge.start(), *edge.end());
    if (others.size() < 2) return false;
  }
  return edge.closed() || std::ranges::none_of(edgesOf(edge.start()), [&](const EDGE* other) {
           const bool joinsSameEnds =
               other != &edge && (other->start() == edge.end() || other->end() == edge.end());
           return joinsSameEnds && isShort(*other, kEndRatio * tol);
         });
}

/// A box that holds every point of the coedge's curve over its range, or an unbounded one where no
/// bound is known without searching: an analytic curve's own bound, a B-spline's control points.
ZEQbox reachOf(const COEDGE& coedge) {
  const ZEQinterval all = ZEQinterval::unbounded();
  const ZEQbox unbounded(all, all, all);
  if (!has_curve(coedge.edge())) return unbounded;
  const coedge_curve along(coedge);
  const curve& equation = along.equation();
  ZEQbox box;
  if (is_straight(equation) || is_ellipse(equation)) {
    box = equation.bound(along.on_curve(along.range()));
  } else if (is_intcurve(equation)) {
    // Unless it is the image of a 2-D curve, its points are those of its B-spline: sums of the
    // control points with positive weights.
    const auto& fitted = static_cast<const intcurve&>(equation);
    if (fitted.kind() != par_int_cur_id && fitted.cur()) box = bs3_curve_box(fitted.cur());
  }
  return box.empty() ? unbounded : box;
}

/// Whether all of the coedge lies within `tol` of the other edges of its loop. `reach` keeps, for
/// each coedge of the loop in order, its `reachOf` once it is needed: the box settles without a
/// search that a point is far.
bool hugsLoop(const COEDGE& coedge, const LOOP& loop, std::span<std::optional<ZEQbox>> reach,
              double tol) {
  // Well beyond `tol`, so that rounding in the curves' evaluation cannot matter.
  const double margin = 2 * tol + ZEQresabs;
  for (int i = 0; i < kWidthSamples; ++i) {
    const ZEQposition p =
        coedge.position_at(coedge.param_range().interpolate((i + 0.5) / kWidthSamples));
    size_t index = 0;
    const bool near = std::ranges::any_of(coedgesOf(loop), [&](const COEDGE* other) {
      std::optional<ZEQbox>& box = reach[index++];
      if (other->edge() == coedge.edge() || !has_curve(other->edge())) return false;
      if (!box) box = reachOf(*other);
      return box->contains(p, margin) &&
             same_point(p, coedge_curve(*other).closest_point(p).position, tol);
    });
    if (!near) return false;
  }
  return true;
}

bool isSliver(const FACE& face, double tol) {
  if (!face.geometry() || loopsOf(face).count() != 1) return false;
  std::vector<std::optional<ZEQbox>> reach(coedgesOf(*face.loop()).count());
  double perimeter = 0;
  for (const COEDGE* coedge : coedgesOf(*face.loop())) {
    if (!coedge->edge() || !has_curve(coedge->edge())) continue;
    if (!isShort(*coedge->edge(), kEndRatio * tol) && !hugsLoop(*coedge, *face.loop(), reach, tol))
      return false;
    perimeter += coedge->edge()->length();
  }
  // A thin loop may as well leave out the sliver, and bound all the rest of a closed surface.
  double area = 0;
  return perimeter > 0 && api_ent_area(&face, kRoughAccuracy, area).ok() &&
         std::abs(area) <= tol * perimeter;
}

/// Closes a sliver face like a zip, from a tip, and joins its neighbours to one another.
class SliverZip {
 public:
  SliverZip(FACE& face, double tol) : face_(face), loop_(*face.loop()), tol_(tol) {}

  void close() {
    if (!face_.shell() || facesOf(*face_.shell()).count() < 2) refuse();
    const std::vector<LOOP*> neighbours = loopsAround();
    for (EDGE* edge : edgesOf(&face_)) {
      if (!has_curve(edge) || isShort(*edge, kEndRatio * tol_)) vertices_.add(&collapse(*edge));
    }
    while (loop_.start()) {
      COEDGE& arriving = evenUp(tip());
      fuse(arriving, *arriving.next());
    }
    sg_remove_face_from_body(&face_);
    for (LOOP* loop : neighbours) {
      if (!loop->is_lost() && !loop->start()) dropEmptied(*loop);
    }
    coverGaps();
  }

 private:
  [[noreturn]] static void refuse() { sys_error(API_UNSUPPORTED, "the sliver cannot be closed"); }

  std::vector<LOOP*> loopsAround() const {
    ENTITY_LIST loops;
    for (const EDGE* edge : edgesOf(&face_)) loops.add_all(loopsOf(edge));
    return loops.to_vector<LOOP>();
  }

  static void dropEmptied(LOOP& loop) {
    if (loopsOf(*loop.face()).count() < 2) refuse();
    remove_loop(&loop);
  }

  /// A coedge after which the loop turns back on itself.
  COEDGE& tip() const {
    for (COEDGE* coedge : coedgesOf(loop_)) {
      const COEDGE& next = *coedge->next();
      if (next.edge() != coedge->edge() &&
          dot(coedge->direction_at(coedge->param_range().end_pt()),
              next.direction_at(next.param_range().start_pt())) < 0) {
        return *coedge;
      }
    }
    refuse();
  }

  /// Cuts the longer side of the tip where the shorter ends, and returns the coedge that then
  /// arrives at the tip.
  COEDGE& evenUp(COEDGE& arriving) const {
    COEDGE& leaving = *arriving.next();
    const bool keepsTip = arriving.sense() == REVERSED;
    const double surplus = arriving.edge()->length() - leaving.edge()->length();
    if (std::abs(surplus) <= kEndRatio * tol_ || arriving.start() == leaving.end()) return arriving;
    const VERTEX& end = *(surplus > 0 ? leaving.end() : arriving.start());
    const COEDGE& longer = surplus > 0 ? arriving : leaving;
    const curve_foot foot = coedge_curve(longer).closest_point(end.position());
    EDGE* edge = longer.edge();
    sg_split_edge_at_vertex(edge, new_vertex(foot.position, edge->get_tolerance()),
                            sign_of(longer.sense()) * foot.param);
    return surplus > 0 && !keepsTip ? *arriving.next() : arriving;
  }

  /// Makes one edge of the two sides of the tip, and takes them out of the loop.
  void fuse(COEDGE& arriving, COEDGE& leaving) {
    VERTEX &tipVertex = *arriving.end(), &near = *arriving.start(), &far = *leaving.end();
    if (!same_point(near.position(), far.position(), 2 * kEndRatio * tol_)) refuse();
    const std::vector<EDGE*> atTip = edgesOf(&tipVertex), atBase = edgesAtEither(near, far);
    COEDGE &stays = arriving.partner() ? arriving : leaving,
           &goes = arriving.partner() ? leaving : arriving;
    EDGE &kept = *stays.edge(), &lost = *goes.edge();

    std::vector<COEDGE*> ring = coedgesOf(kept).to_vector();
    std::erase(ring, &stays);
    for (COEDGE* moved : coedgesOf(lost).to_vector()) {
      if (moved == &goes) continue;
      moved->set_sense(moved->sense() == goes.sense() ? opposite(stays.sense()) : stays.sense());
      moved->set_geometry(nullptr);
      ring.push_back(moved);
    }
    drop_coedge(arriving);
    drop_coedge(leaving);
    merge_attrib(&kept, &lost);
    lost.lose();
    fix_range(kept);
    move_ends(atBase, far, near);
    adopt_coedges(kept, ring);
    ring.empty() ? kept.lose() : void(edges_.add(&kept));
    vertices_.add(&weld(near, far, atBase));
    if (&tipVertex != &near && &tipVertex != &far) settle_vertex(tipVertex, atTip);
  }

  void coverGaps() const {
    for (EDGE* fused : edges_.to_vector<EDGE>()) {
      if (fused->is_lost()) continue;
      for (COEDGE* coedge : coedgesOf(*cover_gaps(*fused))) ensure_pcurve(*coedge);
    }
    for (VERTEX* vertex : vertices_.to_vector<VERTEX>()) {
      if (!vertex->is_lost()) cover_gaps(*vertex);
    }
  }

  FACE& face_;
  LOOP& loop_;
  double tol_;
  ENTITY_LIST edges_, vertices_;
};

/// Lists the candidates that `isFault` accepts, but for those that `remove` deals with.
template <class T>
void detect(const std::vector<T*>& candidates, ENTITY_LIST& found, detect_mode mode, auto isFault,
            auto remove) {
  std::vector<T*> left;
  for (T* candidate : candidates) {
    if (candidate->is_lost() || !isFault(*candidate)) continue;
    if (mode == detect_only || !apiBlock([&] { remove(*candidate); }).ok())
      left.push_back(candidate);
  }
  std::erase_if(left, [](const T* entity) { return entity->is_lost(); });
  found.add_all(left);
}

}  // namespace

outcome api_detect_short_edges(ENTITY* entity, ENTITY_LIST& found, double tol, detect_mode mode) {
  return apiBlock([&] {
    detect(
        edgesOf(&required(entity)), found, mode,
        [&](const EDGE& edge) { return isShort(edge, tol); },
        [&](EDGE& edge) {
          // Without a bound, a chain of short edges would shrink into one ever wider vertex.
          if (!canCollapse(edge, tol) ||
              !same_point(edge.start()->position(), edge.end()->position(), kEndRatio * tol)) {
            sys_error(API_UNSUPPORTED);
          }
          cover_gaps(collapse(edge));
        });
  });
}

outcome api_detect_sliver_faces(ENTITY* entity, ENTITY_LIST& found, double tol, detect_mode mode) {
  return apiBlock([&] {
    detect(
        facesOf(&required(entity)), found, mode,
        [&](const FACE& face) { return isSliver(face, tol); },
        [&](FACE& face) { SliverZip(face, tol).close(); });
  });
}
