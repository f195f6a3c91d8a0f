/*
 * Finds the nearest point of a spline by branch and bound. The constructor samples the definition
 * on a grid, and `build` wraps the cells in a binary tree of boxes. `nearest` walks that tree with
 * the best foot so far in a `Search` of its own, skips boxes that cannot improve on it, and
 * descends inside the cells that remain. The tree is not altered by a search.
 */
#include "kernel/geometry/patch_tree.h"

#include "kernel/geometry/bs_surface.h"
#include "kernel/geometry/descent.h"
#include "kernel/geometry/ranges.h"
#include "kernel/geometry/spl_sur.h"

namespace {

constexpr int kFewestCells = 5;
constexpr int kMostCells = 64;

std::vector<double> gridLines(std::vector<double> spans) {
  const int count = static_cast<int>(spans.size()) - 1;
  if (count > kMostCells) {
    // Thinning in place works because the index read is never below i. With 128 spans entry i
    // comes from 2i and entry 64 from 128, so both ends stay.
    for (int i = 0; i <= kMostCells; ++i) spans[i] = spans[i * count / kMostCells];
    spans.resize(kMostCells + 1);
  }
  // The division rounds up: 1 span gets 10 steps, or 5 cells; 2 spans get 6 steps each, or 6 cells
  // in all; from 5 spans on each is one cell. The factor 2 gives every cell its middle line.
  return subdivided(spans, 2 * ((kFewestCells + count - 1) / count));
}

double gapTo(const ZEQbox& box, const ZEQposition& p) { return distance(box.clamp(p), p); }

}  // namespace

struct patch_tree::Search {
  const surface& s;
  const ZEQposition& p;
  const ZEQpar_box& bounds;
  surface_foot best;
  double gap;
};

patch_tree::patch_tree(const spl_sur& definition, const ZEQpar_box& range)
    : u_(gridLines(definition.spans(0, range.u_range()))),
      v_(gridLines(definition.spans(1, range.v_range()))) {
  if (const auto* net = dynamic_cast<const net_spl_sur*>(&definition)) {
    samples_ = bs3_surface_positions(u_, v_, net->sur(0));
  } else {
    samples_.reserve(u_.size() * v_.size());
    for (double u : u_) {
      for (double v : v_)
        samples_.push_back(definition.evaluate({u, v}, 0, evaluate_surface_above_above).position);
    }
  }
  const int rows = static_cast<int>(u_.size() / 2), columns = static_cast<int>(v_.size() / 2);
  // A binary tree with n leaves has 2n - 1 nodes, so this is enough for all of them.
  nodes_.reserve(2 * rows * columns);
  build({0, rows, 0, columns});
}

int patch_tree::build(const Block& block) {
  const int index = static_cast<int>(nodes_.size());
  // The slot is taken before the recursion so that the first child lands at index + 1. The root
  // has index 0 and is nobody's child, which is why `second == 0` can mark a leaf.
  nodes_.emplace_back();
  const int rows = block.i1 - block.i0, columns = block.j1 - block.j0;
  if (rows == 1 && columns == 1) {
    nodes_[index] = {cellBox(block.i0, block.j0), 0, block.i0, block.j0};
    return index;
  }
  Block first = block, second = block;
  if (rows >= columns) {
    first.i1 = second.i0 = block.i0 + rows / 2;
  } else {
    first.j1 = second.j0 = block.j0 + columns / 2;
  }
  build(first);
  const int secondIndex = build(second);
  nodes_[index] = {nodes_[index + 1].box | nodes_[secondIndex].box, secondIndex};
  return index;
}

/// The box of the cell's nine samples, widened on each axis by how far the middle ones sag: a
/// parabola strays a quarter of that between samples, so the rest covers cubic terms.
ZEQbox patch_tree::cellBox(int i, int j) const {
  const int row = 2 * i, column = 2 * j;
  ZEQbox box;
  ZEQvector sag;
  const auto addSag = [&](const ZEQposition& a, const ZEQposition& middle, const ZEQposition& b) {
    // For y = x * x sampled at 0, 0.5 and 1 the middle is 0.25 and the chord 0.5, so the sag is
    // 0.25, while the curve strays only 0.0625 from the chords between samples.
    const ZEQvector off = middle - interpolate(0.5, a, b);
    sag = {std::max(sag.x, std::abs(off.x)), std::max(sag.y, std::abs(off.y)),
           std::max(sag.z, std::abs(off.z))};
  };
  for (int k = 0; k < 3; ++k) {
    for (int l = 0; l < 3; ++l) box |= sample(row + k, column + l);
    addSag(sample(row + k, column), sample(row + k, column + 1), sample(row + k, column + 2));
    addSag(sample(row, column + k), sample(row + 1, column + k), sample(row + 2, column + k));
  }
  return {box.low() - sag, box.high() + sag};
}

surface_foot patch_tree::nearest(const surface& s, const ZEQposition& p,
                                 const ZEQpar_box& bounds) const {
  // A real point within the bounds gives the search a distance to beat, and an answer if no cell
  // does better.
  const ZEQpar_pos corner = bounds.clamp({u_.front(), v_.front()});
  Search state{s, p, bounds, {s.eval_position(corner), corner}, 0};
  state.gap = distance(p, state.best.position);
  search(0, state);
  // The descents in cells stop at the cell's edges; this last one may move on through all of
  // `bounds`.
  return descend(s, p, state.best.param, bounds);
}

void patch_tree::search(int node, Search& state) const {
  constexpr double kWorthwhileGain = ZEQresabs / 100;
  const Node& here = nodes_[node];
  if (gapTo(here.box, state.p) >= state.gap - kWorthwhileGain) return;
  if (here.second == 0) return searchCell(here.i, here.j, state);

  const auto rank = [&](int child) {
    // When `p` lies in both boxes both gaps are 0, and the nearer middle decides. Taking the
    // likelier child first shrinks `state.gap`, so the other is more often skipped.
    return std::pair(gapTo(nodes_[child].box, state.p),
                     (nodes_[child].box.mid() - state.p).len_sq());
  };
  const bool firstIsNearer = rank(node + 1) <= rank(here.second);
  search(firstIsNearer ? node + 1 : here.second, state);
  search(firstIsNearer ? here.second : node + 1, state);
}

void patch_tree::searchCell(int i, int j, Search& state) const {
  ZEQpar_box cell(ZEQinterval(u_[2 * i], u_[2 * i + 2]), ZEQinterval(v_[2 * j], v_[2 * j + 2]));
  for (int d : {0, 1}) {
    const double middle = cell.range(d).mid_pt();
    const double placed =
        placed_in_period(middle, {}, state.bounds.range(d), state.s.natural_period(d));
    // The cell is shifted towards the bounds by the same amount at both ends, then clipped; a cell
    // that misses them becomes empty and is dropped.
    cell.range(d) = (cell.range(d) + (placed - middle)) & state.bounds.range(d);
  }
  if (cell.empty()) return;
  const surface_foot foot = descend(state.s, state.p, cell.mid(), cell);
  if (const double gap = distance(state.p, foot.position); gap < state.gap) {
    state.best = foot;
    state.gap = gap;
  }
}
