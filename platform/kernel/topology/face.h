#pragma once

#include <optional>

#include "kernel/math/box.h"
#include "kernel/state/entity.h"
#include "kernel/topology/sense.h"

class COEDGE;
class LOOP;
class SHELL;
class SURFACE;

enum SIDESBIT { SINGLE_SIDED = 0, DOUBLE_SIDED = 1 };
/// For a double-sided face: whether there is material on both sides, or on neither as with a sheet.
enum CONTBIT { BOTH_OUTSIDE = 0, BOTH_INSIDE = 1 };

/// A separation loop runs round a closed surface, along u or along v.
enum loop_type {
  loop_unknown = 0,
  loop_periphery = 1,
  loop_hole = 2,
  loop_u_separation = 3,
  loop_v_separation = 4,
  loop_uv_separation = 5,
  loop_separation = 6,
};

/// Seen against its normal, a face lies to the left of its coedges.
class FACE final : public entity_of<FACE> {
 public:
  static constexpr entity_class kClass{FACE_TYPE, "face"};

  explicit FACE(LOOP* loops = nullptr, FACE* next = nullptr, SURFACE* geometry = nullptr,
                REVBIT sense = FORWARD);

  SHELL* shell() const { return shell_; }
  FACE* next() const { return next_; }
  LOOP* loop() const { return loop_; }
  void set_shell(SHELL* shell) { set(shell_, shell); }
  void set_next(FACE* next) { set(next_, next); }
  void set_loop(LOOP* loop) { set(loop_, loop); }
  ENTITY* owner() const override;

  SURFACE* geometry() const { return geometry_; }
  void set_geometry(SURFACE* geometry);
  /// Setting the sense turns the normal alone: the loops stay as they are.
  REVBIT sense() const { return sense_; }
  SIDESBIT sides() const { return sides_; }
  CONTBIT cont() const { return cont_; }
  void set_sense(REVBIT sense) { set(sense_, sense); }
  void set_sides(SIDESBIT sides) { set(sides_, sides); }
  void set_cont(CONTBIT cont) { set(cont_, cont); }

  /// A box that a caller has set to stand for the face's own, until it is reset.
  const std::optional<ZEQbox>& bound() const { return bound_; }
  void set_bound(const std::optional<ZEQbox>& bound) { set(bound_, bound); }

  void copy_scan(ENTITY_LIST& list) const override;
  void visit_links(link_visitor& visit) override;

 private:
  SHELL* shell_ = nullptr;
  FACE* next_ = nullptr;
  LOOP* loop_ = nullptr;
  SURFACE* geometry_ = nullptr;
  REVBIT sense_ = FORWARD;
  SIDESBIT sides_ = SINGLE_SIDED;
  CONTBIT cont_ = BOTH_OUTSIDE;
  std::optional<ZEQbox> bound_;
};

class LOOP final : public entity_of<LOOP> {
 public:
  static constexpr entity_class kClass{LOOP_TYPE, "loop"};

  explicit LOOP(COEDGE* start = nullptr, LOOP* next = nullptr);

  FACE* face() const { return face_; }
  LOOP* next() const { return next_; }
  COEDGE* start() const { return start_; }
  void set_face(FACE* face) { set(face_, face); }
  void set_next(LOOP* next) { set(next_, next); }
  void set_start(COEDGE* start) { set(start_, start); }
  ENTITY* owner() const override { return face_; }

  /// The type that has been stored on it; `loop_unknown` asks for it to be found afresh.
  loop_type get_classification() const { return classification_; }
  void set_classification(loop_type type) { set(classification_, type); }

  /// Runs it the other way round: links, senses, pcurves and the stored type.
  void reverse();

  void copy_scan(ENTITY_LIST& list) const override;
  void visit_links(link_visitor& visit) override;

 private:
  FACE* face_ = nullptr;
  LOOP* next_ = nullptr;
  COEDGE* start_ = nullptr;
  loop_type classification_ = loop_unknown;
};

inline bool is_FACE(const ENTITY* e) { return isa<FACE>(e); }
inline bool is_LOOP(const ENTITY* e) { return isa<LOOP>(e); }
