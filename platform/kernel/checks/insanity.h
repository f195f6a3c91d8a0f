#pragma once

#include <string>
#include <vector>

class ENTITY;
class ENTITY_LIST;

/// What is wrong with an entity.
enum insanity_id {
  LOST_ENTITY = 1,
  BAD_BACK_POINTER,
  EMPTY_ENTITY,
  MISSING_GEOMETRY,
  LOOP_NOT_CLOSED,
  COEDGES_NOT_JOINED,
  BAD_PARTNER_RING,
  BAD_PARTNER_SENSE,
  VERTEX_WITHOUT_EDGE,
  FREE_EDGE_IN_SOLID,
  CHAIN_LEADS_BACK,

  BAD_EDGE_RANGE = 50,
  VERTEX_OFF_EDGE,
  EDGE_OFF_FACE,
  PCURVE_OFF_EDGE,
  WIRE_EDGES_CROSS,
  FACE_WITHOUT_AREA,
  LUMP_WITHOUT_VOLUME,
  FIGURE_NOT_FINITE,
  /// A gap, or a tolerance, beyond what a tolerance may cover there (kernel/queries/gap_limit.h).
  GAP_TOO_LARGE,
  /// An edge's curve breaks apart at a knot within the edge: `gap` is the widest jump.
  CURVE_JUMPS,

  BAD_LOOP_ORIENTATION = 100,
  /// A face whose sense turns its lump inside out (kernel/checks/turned_face.h).
  FACE_TURNED_INSIDE_OUT,
  NULL_EDGE_AT_APEX = 108,

  BAD_SURFACE = 150,
};

enum insanity_type {
  TOPOLOGY_INSANITY = 1,
  GEOMETRY_INSANITY = 2,
  ORIENTATION_INSANITY = 3,
  SURFACE_INSANITY = 4,
};

/// One problem that a check found.
struct insanity_data {
  ENTITY* entity = nullptr;
  insanity_id id = LOST_ENTITY;
  /// The distance, for a problem that is a gap; the figure, for an area or a volume.
  double gap = 0;

  insanity_type type() const;
  std::string message() const;
};

/// The problems that a check found, in the order of the model.
class insanity_list {
 public:
  void add(const ENTITY* entity, insanity_id id, double gap = 0);

  bool empty() const { return entries_.empty(); }
  int count() const { return static_cast<int>(entries_.size()); }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }
  bool exist(insanity_id id) const;
  bool exist(insanity_type type) const;
  /// Adds the faulty entities to `entities`.
  void make_entity_list(ENTITY_LIST& entities) const;
  /// A line for each problem.
  std::string report() const;

 private:
  std::vector<insanity_data> entries_;
};
