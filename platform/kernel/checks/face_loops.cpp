/*
 * Counts the loops of a face by type and judges whether they bound one region. `LoopJudge` sorts
 * the loops into winding and closed ones when it is built; `verdict` then treats the face as a
 * band if a loop winds, and otherwise as a patch with one outer loop. The judging methods return
 * false where reversal cannot help, and otherwise collect the loops to reverse in `wrong_`.
 */
#include "kernel/checks/face_loops.h"

#include <algorithm>

#include "kernel/queries/face_domain.h"
#include "kernel/queries/loops.h"
#include "kernel/state/api_block.h"

namespace {

using Loops = std::vector<const boundary_loop*>;

loop_counts countLoops(const face_domain& domain) {
  loop_counts counts;
  for (const boundary_loop& loop : domain.loops()) {
    switch (type_of(loop, domain)) {
      case loop_periphery:
        ++counts.peripheries;
        break;
      case loop_hole:
        ++counts.holes;
        break;
      case loop_v_separation:
        ++counts.v_separations;
        break;
      case loop_u_separation:
        ++counts.u_separations;
        break;
      default:
        ++counts.others;
    }
  }
  return counts;
}

/// Finds which loops of a face to reverse, or that reversing will not do.
class LoopJudge {
 public:
  explicit LoopJudge(const face_domain& domain) : domain_(domain), chart_(domain.chart()) {
    for (const boundary_loop& loop : domain.loops()) {
      // Loops that neither wind nor have an area go in neither list, so they are not judged
      // themselves. `marked` still finds them through the domain.
      if (loop.winds()) {
        winding_.push_back(&loop);
      } else if (loop.area != 0) {
        closed_.push_back(&loop);
      }
    }
  }

  outcome verdict() {
    const bool mendable = winding_.empty() ? judgePatch() : judgeBand();
    if (!mendable) return {API_BAD_TOPOLOGY, "the loops do not bound one region"};
    if (wrong_.empty()) return {};
    // One blamed outer or separation loop decides the code for the whole list, even if holes are
    // in it too.
    return {frameWrong_ ? GEOMHUSK_MISORIENTED_LOOP : GEOMHUSK_MISORIENTED_LOOPS, {}, wrong_};
  }

 private:
  void blame(const boundary_loop& loop) { wrong_.push_back(const_cast<LOOP*>(loop.loop)); }
  void blameFrame(const boundary_loop& loop) {
    blame(loop);
    frameWrong_ = true;
  }

  /// Whether `loop` is on the material side of `other`. Loops may touch, so several points vote.
  bool onMaterialOf(const boundary_loop& other, const boundary_loop& loop) const {
    // Two equal votes settle it, so the third point is tried only after a split. The odd number of
    // points rules out a tie.
    int votes = 0;
    for (const double fraction : {0.13, 0.47, 0.79}) {
      // With 4 arcs, 0.47 gives place 1.88, so arc 1. If that has 5 nodes, 0.88 * 4 = 3.52 picks
      // segment 3, and t lies 47% of the way along it. Fractions below 1 keep both indices in
      // range.
      const double place = fraction * double(loop.arcs.size());
      const boundary_arc& arc = loop.arcs[size_t(place)];
      const auto segment = size_t((place - std::floor(place)) * double(arc.nodes.size() - 1));
      const double t = std::lerp(arc.nodes[segment].t, arc.nodes[segment + 1].t, fraction);
      votes += on_material_side(chart_, {&other, 1}, arc.at(chart_, segment, t).uv) ? 1 : -1;
      if (std::abs(votes) == 2) break;
    }
    return votes > 0;
  }
  bool encloses(const boundary_loop& outer, const boundary_loop& loop) const {
    // A loop of positive area has its material inside, one of negative area outside. The
    // comparison thus gives the same answer whichever way `outer` runs.
    return onMaterialOf(outer, loop) == (outer.area > 0);
  }

  /// Peripheries among inner loops are holes that run the wrong way, unless they are nested.
  bool judgeHoles(const Loops& holes) {
    for (const boundary_loop* loop : holes) {
      if (loop->area < 0) continue;
      for (const boundary_loop* other : holes) {
        if (other == loop) continue;
        // The boxes are compared first because `encloses` has to sample points. Both directions
        // are tested, as either loop may be the outer one.
        if (other->box.contains(loop->box) && encloses(*other, *loop)) return false;
        if (loop->box.contains(other->box) && encloses(*loop, *other)) return false;
      }
      blame(*loop);
    }
    return true;
  }

  bool judgePatch() {
    if (domain_.whole_surface() || closed_.empty()) return true;
    // The size of the area picks the outer loop, since its sign may be what is wrong. With areas
    // -10, -2 and 1, the first is outer and blamed, the second is a proper hole, and the third is
    // blamed as a hole.
    const boundary_loop* outer =
        std::ranges::max(closed_, {}, [](const auto* l) { return std::abs(l->area); });
    Loops inner = closed_;
    std::erase(inner, outer);
    if (!std::ranges::all_of(inner, [&](const auto* loop) { return encloses(*outer, *loop); }))
      return false;
    if (outer->area < 0) blameFrame(*outer);
    return judgeHoles(inner);
  }

  bool judgeBand() {
    if (winding_.size() > 2) return false;
    // `verdict` comes here only when a loop winds, so there is a winding direction to read.
    const int across = 1 - *domain_.winding_direction();
    if (chart_.period(across) > 0) return domain_.open_end() == 0 && judgeHoles(closed_);
    if (winding_.size() == 1) return judgeCap(across) && judgeHoles(closed_);

    const boundary_loop &first = *winding_[0], &second = *winding_[1];
    for (const auto& [loop, other] : {std::pair(&first, &second), std::pair(&second, &first)}) {
      // Each loop must have the other on its material side. Both are tested, so both can be
      // blamed.
      if (!onMaterialOf(*loop, *other)) blameFrame(*loop);
    }
    return judgeHoles(closed_);
  }

  /// A lone separation loop must have its material towards a pole: towards the one with a
  /// degenerate loop, if only one has.
  bool judgeCap(int across) {
    const bool up = domain_.open_end() > 0;
    const surface_singularity* ahead = chart_.pole_at_end(across, up);
    const surface_singularity* behind = chart_.pole_at_end(across, !up);
    if (!ahead && !behind) return false;
    // With poles at both ends the loop is blamed only if the one behind is marked and the one
    // ahead is not. If both or neither are marked, it stands.
    if (!ahead || (marked(behind) && !marked(ahead))) blameFrame(*winding_.front());
    return true;
  }
  bool marked(const surface_singularity* pole) const {
    return pole && std::ranges::any_of(domain_.loops(), [&](const boundary_loop& loop) {
             return loop.degenerate() &&
                    loop.box.range(pole->direction).contains(pole->value, ZEQresabs);
           });
  }

  const face_domain& domain_;
  const face_chart& chart_;
  Loops winding_, closed_;
  std::vector<ENTITY*> wrong_;
  bool frameWrong_ = false;
};

}  // namespace

outcome api_check_face_loops(const FACE* face, loop_counts* counts) {
  // Cleared outside the trap, so the caller reads zeros if the domain cannot be built.
  if (counts) *counts = {};
  return errorTrap([&] {
    const face_domain domain(required(face));
    return check_face_loops(domain, counts);
  });
}

outcome check_face_loops(const face_domain& domain, loop_counts* counts) {
  // Counted before the judging, so that the counts are there for a face that fails.
  if (counts) *counts = countLoops(domain);
  return LoopJudge(domain).verdict();
}
