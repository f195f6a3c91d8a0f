#pragma once

#include <optional>
#include <unordered_map>
#include <vector>

#include "kernel/math/param.h"
#include "toolkit/base/domain.h"

class COEDGE;
class CURVE;
class EDGE;
class LOOP;
class surface;

/// While it lives, an edge that strays from its face runs along its projection onto that face, so
/// that it meets the lines drawn there.
class Qe_EdgeRangeRestorer {
 public:
  explicit Qe_EdgeRangeRestorer(const COEDGE& coedge);
  Qe_EdgeRangeRestorer(const Qe_EdgeRangeRestorer&) = delete;
  Qe_EdgeRangeRestorer& operator=(const Qe_EdgeRangeRestorer&) = delete;
  ~Qe_EdgeRangeRestorer();

 private:
  EDGE* edge_;
  /// Null when nothing was swapped.
  CURVE* ownCurve_ = nullptr;
  std::optional<ZEQinterval> ownRange_;
};

class Qe_RegionEdgeMap : public std::unordered_map<const EDGE*, Qe_EdgeRangeRestorer> {};

/// Tells whether one loop of a face lies inside another, whichever way they run: it lays a
/// parameter line across both, and compares the spans of it that each encloses.
class Qe_LoopPairQuery {
 public:
  enum class Answer { NewInsideExisting = 0, ExistingInsideNew = 1, Neither = 2, Failure = 3 };
  /// The line on which the parameter `direction` (0 for u, 1 for v) has `value`.
  struct IsoLine {
    int direction;
    double value;
  };

  /// Both belong to one face, which has a surface.
  Qe_LoopPairQuery(const LOOP& existing, const LOOP& added);

  Answer query(Qe_RegionEdgeMap& edges) const;
  /// The line through `first` that keeps furthest from the vertices of both loops.
  IsoLine splitParameter(const LOOP& first, const LOOP& second, bool invert) const;

 private:
  using Spans = std::vector<Gk_Domain>;
  struct SpanPair {
    Spans outer, inner;
  };

  /// Nothing when the test fails.
  std::optional<bool> contains(const LOOP& outer, const LOOP& inner, Qe_RegionEdgeMap& edges) const;
  SpanPair isoSpans(const LOOP& outer, const LOOP& inner, bool invert,
                    Qe_RegionEdgeMap& edges) const;
  int chooseDirection(const ZEQpar_box& box) const;
  std::vector<double> vertexParameters(const LOOP& first, const LOOP& second, const ZEQpar_box& box,
                                       int direction) const;
  EDGE* makeIsoEdge(const IsoLine& line) const;
  ZEQinterval turnRoundLoops(int direction) const;
  static bool crossings(const EDGE& isoEdge, const LOOP& loop, Qe_RegionEdgeMap& edges,
                        Spans& spans);

  ZEQpar_box loopParBox(const LOOP& loop) const;
  ZEQpar_box coedgeParBox(const COEDGE& coedge, std::optional<ZEQpar_pos>& reference) const;
  ZEQpar_pos project(const COEDGE& coedge, double t) const;
  ZEQpar_pos unwrap(const ZEQpar_pos& reference, ZEQpar_pos sample) const;
  ZEQpar_pos pointInsideFace(const COEDGE& coedge) const;

  const LOOP &existing_, &added_;
  const surface& surface_;
};
