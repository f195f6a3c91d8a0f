#pragma once

#include <cstddef>

class COEDGE;
class EDGE;

/// While one is open on a thread, the gaps measured there through the functions below are kept,
/// each for as long as everything that it was measured on keeps its version: the coedge, its
/// pcurve, its loop, face and surface and the edge's curve, and as long as the edge keeps its sense
/// and the coedge its range; a gap along the pcurve also as long as the coedge's vertices keep
/// their tolerances. Any change to one of them, a roll back included, makes the next request
/// measure afresh, so that a remembered gap is always the one a measure would give. Scopes
/// nest: an inner one shares what the outermost keeps. Other threads are not affected.
class remembered_gaps {
 public:
  /// Gaps of `worth` or less are not kept: where most gaps are within tolerance and no one asks for
  /// them again, keeping each would cost more than its measure.
  explicit remembered_gaps(double worth = -1);
  remembered_gaps(const remembered_gaps&) = delete;
  remembered_gaps& operator=(const remembered_gaps&) = delete;
  ~remembered_gaps();

  /// How many gaps have been measured afresh on this thread since the outermost scope opened.
  std::size_t measured() const;

 private:
  bool outermost_;
};

/// `calculate_coedge_error`, remembered while a `remembered_gaps` is open.
double remembered_coedge_error(const COEDGE* coedge);
/// `calculate_pcurve_error`, remembered likewise, whatever the scope's worth.
double remembered_pcurve_error(const COEDGE* coedge);
/// `calculate_edge_error`, from the remembered gaps of the edge's coedges.
double remembered_edge_error(const EDGE* edge);
