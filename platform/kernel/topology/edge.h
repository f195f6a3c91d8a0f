#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

#include "kernel/math/interval.h"
#include "kernel/math/vector.h"
#include "kernel/state/entity.h"
#include "kernel/state/footprint.h"
#include "kernel/topology/sense.h"

class APOINT;
class COEDGE;
class CURVE;
class EDGE;
class FACE;
class LOOP;
class PCURVE;
class WIRE;

/// Lists at least one edge of each fan of coedges that meets at it.
class VERTEX : public entity_of<VERTEX> {
 public:
  static constexpr entity_class kClass{VERTEX_TYPE, "vertex"};

  explicit VERTEX(APOINT* geometry = nullptr) { set_geometry(geometry); }

  APOINT* geometry() const { return geometry_; }
  void set_geometry(APOINT* geometry);
  /// A kernel error without a point.
  const ZEQposition& position() const;
  /// 0 unless tolerant.
  virtual double get_tolerance() const { return 0; }

  const std::vector<EDGE*>& edges() const { return edges_; }
  /// Null past the end.
  EDGE* edge(int index = 0) const {
    return index >= 0 && index < count_edges() ? edges_[index] : nullptr;
  }
  int count_edges() const { return static_cast<int>(edges_.size()); }
  bool edge_linked(const EDGE* edge) const;
  /// Makes `edge`, or nothing, its only entry.
  void set_edge(EDGE* edge);
  /// These are harmless for an edge that is listed, or not listed, already.
  void add_edge(EDGE* edge);
  void delete_edge(const EDGE* edge);
  ENTITY* owner() const override;

  void copy_scan(ENTITY_LIST& list) const override;
  void visit_links(link_visitor& visit) override;

 private:
  APOINT* geometry_ = nullptr;
  std::vector<EDGE*> edges_;
};

/// Its parameter runs in its own direction: the curve's, negated when it is reversed. An edge
/// without a curve is a point.
class EDGE : public entity_of<EDGE> {
 public:
  static constexpr entity_class kClass{EDGE_TYPE, "edge"};

  EDGE() = default;
  /// Enters itself in a vertex that lists no edge yet.
  EDGE(VERTEX* start, VERTEX* end, CURVE* geometry, REVBIT sense = FORWARD,
       std::optional<ZEQinterval> range = {});

  VERTEX* start() const { return start_; }
  VERTEX* end() const { return end_; }
  COEDGE* coedge() const { return coedge_; }
  CURVE* geometry() const { return geometry_; }
  REVBIT sense() const { return sense_; }
  ENTITY* owner() const override;
  /// 0 unless tolerant.
  virtual double get_tolerance() const { return 0; }

  /// These keep a range that has been set.
  void set_start(VERTEX* start);
  void set_end(VERTEX* end);
  void set_coedge(COEDGE* coedge) { set(coedge_, coedge); }
  /// A new curve or sense drops the range.
  void set_geometry(CURVE* geometry);
  void set_sense(REVBIT sense);

  /// The range that has been set, or else the one between its vertices as they stand now; [0, 0]
  /// without a curve.
  ZEQinterval param_range() const;
  const std::optional<ZEQinterval>& stored_range() const { return range_; }
  void set_param_range(const std::optional<ZEQinterval>& range);
  double start_param() const { return param_range().start_pt(); }
  double end_param() const { return param_range().end_pt(); }
  /// The same stretch in the curve's parameter.
  ZEQinterval curve_range() const { return sense_ == FORWARD ? param_range() : -param_range(); }

  /// The point and the unit tangent at the edge's parameter. At the ends of its range, the tangent
  /// is taken from inside.
  ZEQposition position_at(double t) const;
  ZEQunit_vector direction_at(double t) const;
  ZEQposition start_pos() const { return position_at(start_param()); }
  ZEQposition end_pos() const { return position_at(end_param()); }
  ZEQposition mid_pos() const { return position_at(param_range().mid_pt()); }
  double length() const;
  bool closed() const { return start_ == end_; }

  void copy_scan(ENTITY_LIST& list) const override;
  void visit_links(link_visitor& visit) override;

 private:
  ZEQinterval range_between_vertices() const;

  /// What the range between the vertices is found from: the edge, its curve, its vertices and
  /// their points.
  using RangeFootprint = version_footprint<6>;
  RangeFootprint range_footprint() const;

  /// Remembers the range between the vertices with the footprint it was found from, for any number
  /// of threads that read while nobody changes the model. Whoever finds it set while another
  /// thread writes it, or finds a footprint that is not the model's, finds the range afresh. A
  /// copy is empty.
  class RangeCache {
   public:
    RangeCache() = default;
    RangeCache(const RangeCache&) {}
    RangeCache& operator=(const RangeCache&) {
      footprint_[0].store(0, std::memory_order_relaxed);
      return *this;
    }

    std::optional<ZEQinterval> find(const RangeFootprint& footprint) const;
    /// Does nothing while another thread keeps one.
    void keep(const RangeFootprint& footprint, const ZEQinterval& range);

   private:
    /// Odd while a range is being kept.
    std::atomic<std::uint32_t> sequence_ = 0;
    std::array<std::atomic<std::uint64_t>, RangeFootprint::size()> footprint_{};
    std::atomic<double> low_ = 0, high_ = 0;
  };

  VERTEX* start_ = nullptr;
  VERTEX* end_ = nullptr;
  COEDGE* coedge_ = nullptr;
  CURVE* geometry_ = nullptr;
  REVBIT sense_ = FORWARD;
  std::optional<ZEQinterval> range_;
  mutable RangeCache found_;
};

/// One use of an edge, by a loop or a wire. Its parameter, which its pcurve shares, is the edge's,
/// negated when it is reversed. The partners of an edge form a ring; a lone coedge has none.
class COEDGE : public entity_of<COEDGE> {
 public:
  static constexpr entity_class kClass{COEDGE_TYPE, "coedge"};

  COEDGE() = default;
  /// Joins the edge's ring of partners, and is linked both ways with the neighbours that are given.
  COEDGE(EDGE* edge, REVBIT sense, COEDGE* previous = nullptr, COEDGE* next = nullptr);

  COEDGE* next() const { return next_; }
  COEDGE* previous() const { return previous_; }
  COEDGE* partner() const { return partner_; }
  EDGE* edge() const { return edge_; }
  REVBIT sense() const { return sense_; }
  PCURVE* geometry() const { return geometry_; }
  ENTITY* owner() const override { return owner_; }
  /// Null when it belongs to none.
  LOOP* loop() const;
  WIRE* wire() const;
  FACE* face() const;

  void set_next(COEDGE* next) { set(next_, next); }
  void set_previous(COEDGE* previous) { set(previous_, previous); }
  void set_partner(COEDGE* partner) { set(partner_, partner); }
  void set_edge(EDGE* edge) { set(edge_, edge); }
  /// The pcurve is left as it is; see `reverse`.
  void set_sense(REVBIT sense) { set(sense_, sense); }
  void set_geometry(PCURVE* geometry);
  void set_owner(ENTITY* owner) { set(owner_, owner); }
  void set_loop(LOOP* loop);
  void set_wire(WIRE* wire);
  /// Flips its sense and its pcurve, and exchanges its neighbours.
  void reverse();

  VERTEX* start() const {
    return !edge_ ? nullptr : sense_ == FORWARD ? edge_->start() : edge_->end();
  }
  VERTEX* end() const {
    return !edge_ ? nullptr : sense_ == FORWARD ? edge_->end() : edge_->start();
  }
  /// These are kernel errors without an edge.
  ZEQinterval param_range() const;
  ZEQposition position_at(double t) const;
  ZEQunit_vector direction_at(double t) const;
  ZEQposition start_pos() const { return position_at(param_range().start_pt()); }
  ZEQposition end_pos() const { return position_at(param_range().end_pt()); }

  void copy_scan(ENTITY_LIST& list) const override;
  void visit_links(link_visitor& visit) override;

 private:
  COEDGE* next_ = nullptr;
  COEDGE* previous_ = nullptr;
  COEDGE* partner_ = nullptr;
  EDGE* edge_ = nullptr;
  ENTITY* owner_ = nullptr;
  PCURVE* geometry_ = nullptr;
  REVBIT sense_ = FORWARD;
};

/// A vertex or an edge that stands for everything within its tolerance.
template <class Self, class Plain>
class tolerant : public entity_of<Self, Plain> {
 public:
  using entity_of<Self, Plain>::entity_of;

  double get_tolerance() const override { return tolerance_; }
  void set_tolerance(double tolerance) { this->set(tolerance_, tolerance); }

 private:
  double tolerance_ = 0;
};

struct TVERTEX final : tolerant<TVERTEX, VERTEX> {
  static constexpr entity_class kClass{TVERTEX_TYPE, "tvertex", &VERTEX::kClass};
  using tolerant::tolerant;
};

struct TEDGE final : tolerant<TEDGE, EDGE> {
  static constexpr entity_class kClass{TEDGE_TYPE, "tedge", &EDGE::kClass};
  using tolerant::tolerant;
};

/// A coedge of a tolerant edge: on a face it has a pcurve, whatever the surface.
struct TCOEDGE final : entity_of<TCOEDGE, COEDGE> {
  static constexpr entity_class kClass{TCOEDGE_TYPE, "tcoedge", &COEDGE::kClass};
  using entity_of::entity_of;
};

/// Makes `second` follow `first`.
inline void link_coedges(COEDGE& first, COEDGE& second) {
  first.set_next(&second);
  second.set_previous(&first);
}
/// Makes these, in this order, the coedges of `edge`.
void set_partner_ring(EDGE& edge, const std::vector<COEDGE*>& ring);
/// Takes the coedge out of its edge's ring of partners.
void detach_from_edge(COEDGE& coedge);

inline bool is_VERTEX(const ENTITY* e) { return isa<VERTEX>(e); }
inline bool is_EDGE(const ENTITY* e) { return isa<EDGE>(e); }
inline bool is_COEDGE(const ENTITY* e) { return isa<COEDGE>(e); }
inline bool is_TVERTEX(const ENTITY* e) { return isa<TVERTEX>(e); }
inline bool is_TEDGE(const ENTITY* e) { return isa<TEDGE>(e); }
inline bool is_TCOEDGE(const ENTITY* e) { return isa<TCOEDGE>(e); }
