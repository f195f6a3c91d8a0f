#pragma once

#include <vector>

#include "kernel/geometry/surface.h"

class spl_sur;

/// A finite part of a spline's definition, cut into cells that bend little, in a tree of boxes.
class patch_tree {
 public:
  patch_tree(const spl_sur& definition, const ZEQpar_box& range);

  const ZEQbox& box() const { return nodes_.front().box; }
  /// The point nearest to `p` of `s`, a spline on the definition, with parameters in `bounds`.
  surface_foot nearest(const surface& s, const ZEQposition& p, const ZEQpar_box& bounds) const;

 private:
  /// The cells from (i0, j0) up to but without (i1, j1).
  struct Block {
    int i0, i1, j0, j1;
  };
  /// Its first child follows it; a leaf has no second child.
  struct Node {
    ZEQbox box;
    int second = 0, i = 0, j = 0;
  };
  struct Search;

  int build(const Block& block);
  ZEQbox cellBox(int i, int j) const;
  const ZEQposition& sample(int row, int column) const {
    return samples_[row * v_.size() + column];
  }
  void search(int node, Search& state) const;
  void searchCell(int i, int j, Search& state) const;

  /// The cells' edges and middles: cell i runs from index 2i to 2i + 2.
  std::vector<double> u_, v_;
  std::vector<ZEQposition> samples_;
  std::vector<Node> nodes_;
};
