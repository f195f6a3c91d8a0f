/*
 * Cuts faces in place along lines of constant u or v of their surface: the face keeps one region
 * and new faces beside it take the others. Each cut clips the line to the face, puts vertices
 * where the stretches inside it end, links an edge for each stretch into the boundary, and
 * regroups the coedges into loops and the loops into regions. The functions at the end choose the
 * lines: at a given value or fraction, at the half periods of a closed face, or at breaks of the
 * surface.
 */
#include "kernel/edits/split_face.h"

#include <algorithm>
#include <map>
#include <numbers>

#include "kernel/attributes/attrib.h"
#include "kernel/edits/parameter_line.h"
#include "kernel/edits/regions.h"
#include "kernel/edits/split_edge.h"
#include "kernel/edits/surgery.h"
#include "kernel/edits/tolerant.h"
#include "kernel/geometry/entities.h"
#include "kernel/queries/coedge_curve.h"
#include "kernel/queries/containment.h"
#include "kernel/queries/measure.h"
#include "kernel/state/api_block.h"
#include "kernel/state/options.h"

namespace {

/// The part of a coedge whose chord gives its direction out of a vertex; unlike a tangent, that
/// tells apart coedges that touch.
constexpr double kChordFraction = 1e-3;
constexpr double kAreaAccuracy = 1e-4;
// The share of the old area by which the sum of the pieces may differ: from 200, a sum between 198
// and 202 passes.
constexpr double kAreaAgreement = 1e-2;
constexpr int kCreaseSamples = 16;

// The index of the coordinate that stays constant; the line itself runs in the other one, 1 -
// fixed.
int fixedBy(split_direction direction) { return direction == split_at_u ? 0 : 1; }

ZEQposition justAfterStart(const COEDGE& coedge) {
  return coedge.position_at(coedge.param_range().interpolate(kChordFraction));
}

/// Cuts one face along one parameter line.
class FaceCutter {
 public:
  FaceCutter(FACE& face, int fixed, double value)
      : face_(face), fixed_(fixed), value_(value), line_(face_domain(face), fixed, value) {}

  // An empty result need not mean that nothing was cut: one line along the side of a full cylinder
  // opens it but leaves a single region, so no face is new. A line with no stretch inside the face
  // changes nothing.
  std::vector<FACE*> cut() {
    if (line_.stretches.empty()) return {};
    // Measured first, because the steps below change the loops that bound the face.
    const double area = ent_area_prop(&face_, kAreaAccuracy);
    placeVertices();
    // Entered only after the vertices are placed, since splitting edges adds coedges and dropping
    // point loops takes some away.
    for (COEDGE* coedge : coedgesOf(&face_)) enter(*coedge);
    const std::unique_ptr<curve> along = lineCurve();
    std::vector<EDGE*> edges;
    for (const line_stretch& stretch : line_.stretches) edges.push_back(addEdge(*along, stretch));

    const std::vector<FACE*> made = shareOut(loops_for(rings_of(coedges_), keptLoops_));
    for (const EDGE* edge : edges) {
      for (COEDGE* coedge : coedgesOf(*edge)) ensure_pcurve(*coedge);
    }
    const ENTITY_LIST ends(usedVertices());
    for (VERTEX* vertex : ends.to_vector<VERTEX>()) cover_gaps(*vertex);
    requireArea(area, made);
    return made;
  }

 private:
  std::unique_ptr<curve> lineCurve() const {
    const face_chart chart(face_);
    const std::unique_ptr<surface> whole = chart.surf().make_copy();
    // The limits come off a copy, so that the face's own surface keeps them.
    whole->unlimit();
    const double low = chart.range().low()[fixed_];
    // Brings the value into the period that begins at the chart's low end: with a period of 6.28
    // from 0, 8.14 becomes 1.86.
    auto along = whole->param_line(1 - fixed_, wrap_period(value_, low, chart.period(fixed_)));
    required(along.get(), API_BAD_GEOMETRY);
    return along;
  }

  std::vector<VERTEX*> usedVertices() const {
    std::vector<VERTEX*> vertices;
    for (const line_stretch& stretch : line_.stretches) {
      vertices.push_back(line_.stations[stretch.from].vertex);
      vertices.push_back(line_.stations[stretch.to].vertex);
    }
    return vertices;
  }

  /// Gives a vertex to each station where a stretch ends.
  void placeVertices() {
    std::vector<line_station*> used;
    for (const line_stretch& stretch : line_.stretches) {
      used.insert(used.end(), {&line_.stations[stretch.from], &line_.stations[stretch.to]});
    }
    // An edge keeps its start when it is split, so it is cut from its far end.
    std::ranges::stable_sort(used, std::greater(), &line_station::edge_param);
    // With cuts at 0.7 and 0.3 on an edge from 0 to 1, the first leaves the edge from 0 to 0.7,
    // where 0.3 can still be found; the other order would leave 0.7 on the new piece.
    for (line_station* station : used) {
      // A station can be listed twice, as the end of one stretch and the start of the next, but
      // must get one vertex.
      if (station->vertex) continue;
      EDGE* edge = station->edge;
      station->vertex = new_vertex(station->position, edge ? edge->get_tolerance() : 0);
      if (edge) sg_split_edge_at_vertex(edge, station->vertex, station->edge_param);
    }
    dropPointLoops();
  }

  /// A loop that is only a vertex of the cut has no more use.
  void dropPointLoops() {
    const ENTITY_LIST ends(usedVertices());
    for (LOOP* loop : loopsOf(face_).to_vector()) {
      COEDGE* only = loop->start();
      if (only && only->next() == only && !has_curve(only->edge()) && !only->partner() &&
          ends.contains(only->start())) {
        EDGE* point = only->edge();
        // Only the edge, coedge and loop go; the vertex stays, as an end of the cut.
        point->start()->delete_edge(point);
        only->lose();
        point->lose();
        loop->lose();
      } else {
        keptLoops_.push_back(loop);
      }
    }
    set_loops(face_, keptLoops_);
  }

  void enter(COEDGE& coedge) {
    coedges_.push_back(&coedge);
    // A coedge without a curve stays in the boundary, but has no chord to give a direction, so no
    // corner is sought from it.
    if (has_curve(coedge.edge())) leaving_.emplace(coedge.start(), &coedge);
  }

  /// The coedge that starts the corner of the face into which `leaving` runs; null at a bare
  /// vertex.
  COEDGE* cornerFor(const COEDGE& leaving) const {
    const auto [first, last] = leaving_.equal_range(leaving.start());
    if (first == last) return nullptr;
    const ZEQunit_vector normal = face_normal(&face_, justAfterStart(leaving));
    const ZEQvector way = justAfterStart(leaving) - leaving.start_pos();
    const auto turnFrom = [&](const auto& entry) {
      const ZEQvector side = justAfterStart(*entry.second) - entry.second->start_pos();
      // The angle from the candidate round to the new coedge, counterclockwise about the face
      // normal, from 0 to a full turn.
      return wrap_period(std::atan2(dot(cross(side, way), normal), dot(side, way)), 0,
                         2 * std::numbers::pi);
    };
    // The smallest turn belongs to the corner that holds the new coedge: with candidates at 0 and
    // 90 degrees and the new one at 120, the turns are 120 and 30, so the one at 90 is taken.
    return std::ranges::min_element(first, last, {}, turnFrom)->second;
  }

  /// Links one end of a new edge into the boundary.
  void attach(COEDGE& arriving, COEDGE& leaving) {
    if (COEDGE* corner = cornerFor(leaving)) {
      // Must come before the next link, which replaces the corner's previous coedge.
      link_coedges(*corner->previous(), leaving);
      link_coedges(arriving, *corner);
    } else {
      link_coedges(arriving, leaving);
    }
    // Entered last, so that the coedge is not a candidate for its own corner but is one for later
    // edges at this vertex.
    enter(leaving);
  }

  EDGE* addEdge(const curve& along, const line_stretch& stretch) {
    VERTEX *start = line_.stations[stretch.from].vertex, *end = line_.stations[stretch.to].vertex;
    // The stretch's range serves unchanged as the edge's range, so the curve has to run in the
    // surface's own parameter.
    auto* edge = new EDGE(start, end, make_curve(along), FORWARD, stretch.range);
    auto* forward = new COEDGE(edge, FORWARD);
    auto* backward = new COEDGE(edge, REVERSED);
    // At the start of the edge the backward coedge arrives and the forward one leaves; at its end
    // they change places.
    attach(*backward, *forward);
    attach(*forward, *backward);
    for (VERTEX* vertex : {start, end}) set_fans(*vertex, vertex->edges());
    return edge;
  }

  /// Leaves the first region to the face, and returns new faces for the others.
  std::vector<FACE*> shareOut(const std::vector<LOOP*>& loops) {
    set_loops(face_, loops);
    const auto regions = regions_of(face_chart(face_), loops, fixed_, value_);
    set_loops(face_, regions.front());
    // The old bound was that of the whole face, so it is cleared.
    face_.set_bound({});
    std::vector<FACE*> made;
    for (size_t i = 1; i < regions.size(); ++i) {
      // Each new face goes after the one made before it, which keeps the regions' order in the
      // shell's list.
      FACE& before = made.empty() ? face_ : *made.back();
      auto* piece = new FACE(nullptr, before.next(), face_.geometry(), face_.sense());
      piece->set_shell(face_.shell());
      piece->set_sides(face_.sides());
      piece->set_cont(face_.cont());
      set_loops(*piece, regions[i]);
      before.set_next(piece);
      split_attrib(&face_, piece);
      made.push_back(piece);
    }
    return made;
  }

  void requireArea(double before, const std::vector<FACE*>& made) const {
    double after = ent_area_prop(&face_, kAreaAccuracy);
    for (const FACE* piece : made) after += ent_area_prop(piece, kAreaAccuracy);
    if (std::abs(after - before) > kAreaAgreement * std::abs(before)) {
      sys_error(API_BAD_TOPOLOGY, "the pieces do not make up the face");
    }
  }

  FACE& face_;
  int fixed_;
  double value_;
  clipped_line line_;
  std::vector<LOOP*> keptLoops_;
  std::vector<COEDGE*> coedges_;
  std::multimap<const VERTEX*, COEDGE*> leaving_;
};

/// Cuts every one of `faces`, and adds the new faces to them.
void cutAll(std::vector<FACE*>& faces, int fixed, double value) {
  // Runs over a copy, since the new faces are added to `faces` meanwhile; they lie along this line
  // already and need no second cut.
  for (FACE* face : std::vector(faces)) {
    std::ranges::copy(FaceCutter(*face, fixed, value).cut(), std::back_inserter(faces));
  }
}

/// Where to cut first a face that runs right round in direction `d`: at its seam, or else at a
/// vertex. Nothing when it does not run round.
std::optional<double> seamOf(const FACE& face, int d) {
  const face_domain domain(face);
  const double period = domain.chart().period(d);
  // A range that falls short of the period only by rounding still counts as running right round.
  if (period == 0 || domain.box().range(d).length() < period * (1 - ZEQresabs)) return {};
  const auto winding = std::ranges::find_if(
      domain.loops(), [&](const boundary_loop& loop) { return loop.winding[d] != 0; });
  if (winding == domain.loops().end() || domain.chart().surf().parametric())
    return domain.box().low()[d];
  return winding->arcs.front().nodes.front().uv[d];
}

// Cuts a face that runs round at its seam and half a period on, in each such direction: a full
// cylinder side ends as two faces, a full torus as four.
void halve(FACE& face) {
  std::vector<FACE*> pieces{&face};
  for (const int d : {1, 0}) {
    for (FACE* whole : std::vector(pieces)) {
      const double period = face_chart(*whole).period(d);
      const std::optional<double> seam = period > 0 ? seamOf(*whole, d) : std::nullopt;
      if (!seam) continue;
      std::vector<FACE*> halves{whole};
      // This cut may only open the face; it takes the second one to part it.
      cutAll(halves, d, *seam);
      cutAll(halves, d, *seam + period / 2);
      // The first entry is `whole`, which `pieces` holds already.
      pieces.insert(pieces.end(), halves.begin() + 1, halves.end());
    }
  }
}

/// The largest angle by which the normal turns across the line.
double creaseAngle(const surface& on, int fixed, double value) {
  double angle = 0;
  for (int i = 0; i < kCreaseSamples; ++i) {
    // Samples the middles of equal parts along the line, 1/32, 3/32 and so on up to 31/32 of the
    // range; the fixed coordinate is then overwritten.
    ZEQpar_pos uv =
        on.param_range().interpolate((i + 0.5) / kCreaseSamples, (i + 0.5) / kCreaseSamples);
    uv[fixed] = value;
    const surface_point above = on.evaluate(uv, 1, evaluate_surface_above_above);
    const surface_point below = on.evaluate(uv, 1, evaluate_surface_below_below);
    angle = std::max(angle, angle_between(cross(above.du, above.dv), cross(below.du, below.dv)));
  }
  return angle;
}

/// The faces that result from cutting at the breaks of up to `order` that `counts` accepts.
template <class Filter>
std::vector<FACE*> cutAtBreaks(FACE& face, int order, Filter counts) {
  // The new faces take the same geometry as the first, so the breaks read from it hold for each
  // piece.
  const surface& on = required(face.geometry(), API_BAD_GEOMETRY).equation();
  std::vector<FACE*> pieces{&face};
  for (const int d : {0, 1}) {
    for (int k = 1; k <= order; ++k) {
      for (const double value : on.discontinuities(d, k)) {
        // Each cut goes through all pieces so far: a rectangle with one break in u and one in v
        // becomes two faces, then four.
        if (counts(on, d, value)) cutAll(pieces, d, value);
      }
    }
  }
  return pieces;
}

}  // namespace

std::vector<ZEQinterval> sg_trim_curves_to_face(const FACE* face, split_direction direction,
                                                double value) {
  const clipped_line line(face_domain(required(face)), fixedBy(direction), value);
  std::vector<ZEQinterval> ranges;
  for (const line_stretch& stretch : line.stretches) {
    // Joins stretches that meet exactly: 0 to 1, 1 to 2 and 3 to 4 give 0 to 2 and 3 to 4.
    if (!ranges.empty() && ranges.back().end_pt() == stretch.range.start_pt()) {
      ranges.back() |= stretch.range;
    } else {
      ranges.push_back(stretch.range);
    }
  }
  return ranges;
}

std::vector<FACE*> sg_split_face_at_parameter(FACE* face, split_direction direction, double value) {
  return FaceCutter(required(face), fixedBy(direction), value).cut();
}

outcome api_split_face(FACE* face, split_direction direction, double value) {
  return apiBlock([&] { sg_split_face_at_parameter(face, direction, value); });
}

outcome api_split_face_at_fraction(FACE* face, split_direction direction, double fraction) {
  return apiBlock([&] {
    // The fraction is of the face's own parameter box, not of the surface's range: 0.25 of a box
    // from 2 to 6 cuts at 3.
    const ZEQinterval range = face_domain(required(face)).box().range(fixedBy(direction));
    sg_split_face_at_parameter(face, direction, range.interpolate(fraction));
  });
}

outcome api_split_periodic_faces(ENTITY* entity) {
  outcome result = entity ? outcome() : API_NULL_ENTITY;
  const bool splinesToo = option_is_on("split_periodic_splines");
  for (FACE* face : facesOf(entity)) {
    if (!face->geometry() || (face->geometry()->equation().parametric() && !splinesToo)) continue;
    // Each face has a block of its own, so one failure does not stop the rest; the last failure is
    // what the caller gets.
    if (const outcome halved = apiBlock([&] { halve(*face); }); !halved.ok()) result = halved;
  }
  return result;
}

outcome api_split_face_at_disc(FACE* face, ENTITY_LIST& pieces, int order) {
  return apiBlock([&] {
    const auto all =
        cutAtBreaks(required(face), order, [](const surface&, int, double) { return true; });
    // The list includes `face` itself, and is left alone when no new face came of the cuts.
    if (all.size() > 1) pieces.add_all(all);
  });
}

outcome api_repair_nonG1_face(FACE* face, double angle) {
  return apiBlock([&] {
    cutAtBreaks(required(face), 1, [&](const surface& on, int fixed, double value) {
      return creaseAngle(on, fixed, value) > angle;
    });
  });
}
