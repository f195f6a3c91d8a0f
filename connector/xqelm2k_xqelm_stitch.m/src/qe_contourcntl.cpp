/*
 * Turns the segments of a source loop into a kernel loop. seed reads and repairs the segments, and
 * makeLoop uses them up: a contour of poles becomes a single point edge, any other goes through
 * RingBuilder, which makes edges, vertices and coedges in order. Neighbouring edges share the
 * vertex at their joint, and parameter ranges are settled only once the ring is closed. The loop
 * then passes through postProcess, which completes the pcurves.
 */
#include <algorithm>

#include "KVORQelmAdmittedGaps.h"
#include "KVORQelmEntityTransfer.h"
#include "kernel/edits/make.h"
#include "kernel/edits/surgery.h"
#include "kernel/geometry/entities.h"
#include "kernel/topology/delete.h"
#include "kernel/topology/walk.h"
#include "qe_stitch_support.h"
#include "qe_trimfacecntl.h"
#include "qe_value_types.h"
#include "toolkit/brep/brep_exporter_utils.h"
#include "toolkit/qelm/option_doc.h"

namespace {

/// Ends that lie this close follow on from one another.
constexpr double kFollowsOn = 1e-4;

double gap(const KVORPoint3D& a, const KVORPoint3D& b) { return (a - b).Length(); }
bool sameLength(double a, double b) { return Gk_Func::equal(a, b, Gk_Def::FuzzReal); }
bool isShort(const Qe_JordonCntl& segment) { return segment.isDegenerate(false, ZEQresabs); }

KVORAttributeExporter* attributeExporterOf(KVORBRepExporter* source) {
  KVORAttributeExporter* attributes = nullptr;
  if (source) source->GetAttributeExporter(attributes);
  return attributes;
}

/// Where a segment hands over to the next, and whether its curve runs against the loop.
struct Joint {
  KVORPoint3D point;
  bool flipped = false;
};

/// Sets the range between the edge's vertices that lies nearest to `expected`, in the edge's
/// direction. The vertices alone cannot tell a full turn with a gap from next to nothing.
void settleRange(EDGE& edge, const ZEQinterval& expected) {
  // Edge parameters run with the edge and curve parameters with the curve, so on a reversed edge
  // the curve parameter 3 is -3. The sign converts both ways.
  const double sign = sign_of(edge.sense());
  const auto paramOf = [&](const VERTEX* vertex, double guess) {
    const curve& path = edge.geometry()->equation();
    // The guess is kept where it already hits the vertex. On a closed curve a projection could
    // land at the other end of the period.
    const bool atGuess =
        same_point(path.eval_position(sign * guess), vertex->position(), ZEQresnor);
    return atGuess ? guess : sign * path.param(vertex->position(), sign * guess);
  };
  const ZEQinterval found(paramOf(edge.start(), expected.start_pt()),
                          paramOf(edge.end(), expected.end_pt()));
  // On a closed curve with an expected length of 6.2, a found length of 0.08 is off by 6.12, more
  // than 3.1, so the expected range wins. A found length of 6.28 is off by only 0.08 and is taken.
  const bool goesAstray = edge.geometry()->equation().closed() &&
                          std::abs(found.length() - expected.length()) > expected.length() / 2;
  edge.set_param_range(goesAstray || found.length() == 0 ? expected : found);
}

}  // namespace

/// Strings the segments of a contour into the coedges of a loop.
class Qe_ContourCntl::RingBuilder {
 public:
  RingBuilder(const Qe_JordonCntls& segments, const Qe_TrimFaceCntl* control,
              KVORBRepExporter* source)
      : segments_(segments), control_(control), transfer_(nullptr, attributeExporterOf(source)) {}

  /// The coedges in order, their edges complete; none when no segment has a length.
  std::vector<COEDGE*> build() {
    // Both lists are filled before any edge is made, because a joint looks ahead to the next
    // segment and the last one wraps round to the first.
    for (const Qe_JordonCntlHandle& segment : segments_) {
      short_.push_back(isShort(*segment));
      admitted_.push_back(segment->getAdmittedGap());
    }
    for (int i = 0; i < count(); ++i) {
      if (short_[i]) continue;
      EDGE* edge = KVORQelmNewEdge(admitted_[i]);
      edge->set_geometry(entityOf(segments_[i]->cur()));
      // At a seam the loop uses one edge twice, so the new edge is dropped and a second coedge
      // runs back along the existing one.
      if (returnsAlongSeam(i, *edge)) {
        api_del_entity(edge);
        ring_.push_back(new_coedge(*ring_.back()->edge(), opposite(ring_.back()->sense())));
      } else {
        addEdge(i, *edge);
      }
    }
    // Closes the ring: the first edge had no predecessor when it was added, so its start vertex
    // comes from the last coedge. In a ring of one edge, both ends get the same vertex.
    if (!ring_.empty()) ring_.front()->edge()->set_start(ring_.back()->end());
    // This has to wait until the edges have both vertices, since the range is measured between
    // them.
    for (const auto& [edge, domain] : domains_) settleRange(*edge, domain);
    return ring_;
  }

 private:
  int count() const { return segments_.count(); }

  /// Whether the last segment runs back down the edge that led up to a pole just before it.
  bool returnsAlongSeam(int i, const EDGE& edge) const {
    // Only the last segment qualifies, directly after the contour's single short segment, the
    // pole, and with two coedges or more already in the ring.
    if (i != count() - 1 || ring_.size() < 2 || !short_[i - 1] ||
        std::ranges::count(short_, true) != 1) {
      return false;
    }
    double largest = 0;
    return IsCoincidentEdges(ring_.back()->edge(), &edge, largest) && largest <= ZEQresabs;
  }

  void addEdge(int i, EDGE& edge) {
    const Qe_JordonCntl& segment = *segments_[i];
    const Joint joint = jointAfter(i);
    const ZEQinterval domain = Qe_Domain(segment.getDomain());
    if (joint.flipped) edge.set_sense(REVERSED);
    // The expected range is kept in the direction of the edge: a flipped segment over [2, 5]
    // expects [-5, -2].
    domains_.emplace_back(&edge, joint.flipped ? -domain : domain);

    // A joint stands for the source's vertex, which admits what the edges that meet there do.
    VERTEX* end =
        new_vertex(Qe_Pt3(joint.point), std::max(admitted_[i], admitted_[(i + 1) % count()]));
    end->set_edge(&edge);
    edge.set_end(end);
    if (!ring_.empty()) edge.set_start(ring_.back()->end());

    ring_.push_back(new_coedge(edge, FORWARD));
    if (PCURVE* trace = entityOf(segment.pcur())) {
      // The pcurve is trimmed in the segment's own direction first and negated afterwards, as
      // domain is not negated.
      if (trace->equation().param_range() != domain) trace->equation_for_update().trim(domain);
      if (joint.flipped) trace->equation_for_update().negate();
      ring_.back()->set_geometry(trace);
    }
    transferAttributes(edge);
  }

  // Finds the point where segment i meets the next one, and whether the segment is listed against
  // the loop's direction. For a segment from (0,0,0) to (1,0,0) followed by one from (0,0,0) to
  // (0,1,0), the next start touches this start, so the joint is (0,0,0) and the segment is
  // flipped.
  Joint jointAfter(int i) const {
    const Qe_JordonCntl &segment = *segments_[i], &next = *segments_[(i + 1) % count()];
    const KVORPoint3D start = segment.start(false), end = segment.end(false);
    const double chord = gap(start, end);
    // A closed segment starts and ends at one point, so its ends cannot reveal a direction.
    if (sameLength(chord, 0)) return {end};
    // Two segments that close a loop meet at both ends, and a short one has no clear direction, so
    // neither gives evidence for a flip.
    if (short_[(i + 1) % count()] || count() < 3) return {segment.end(true)};

    const KVORPoint3D nextStart = next.start(false), nextEnd = next.end(false);
    if (sameLength(gap(nextStart, nextEnd), 0)) return {nextStart};

    const double tolerance =
        KVOROptionUtils::GetDoubleValue(Qe_OptionDoc::_sourceDocTol, ZEQresabs);
    const auto touchesStart = [&](const KVORPoint3D& point) {
      // A point as far from the start as the segment's own end is ruled out, which matters when
      // the whole segment is shorter than the tolerance.
      return gap(start, point) < tolerance && !sameLength(gap(start, point), chord);
    };
    if (touchesStart(nextEnd)) {
      const Qe_Pt3 previous = ring_.empty() ? ZEQposition() : ring_.back()->end()->position();
      // If the next segment seems to run backwards as well, the flip needs more proof: the listed
      // order must fail both at this end and at the previous joint.
      if (gap(end, nextStart) > kFollowsOn && gap(previous, start) > kFollowsOn)
        return {nextEnd, true};
    } else if (touchesStart(nextStart)) {
      return {nextStart, true};
    }
    return {segment.end(true)};
  }

  void transferAttributes(EDGE& edge) const {
    const KVORIdentifier source =
        control_ ? control_->sourceEdgeOf(edge.geometry()) : KVORIdentifier();
    // Without a control, or for a curve it has no source edge for, the edge goes without
    // attributes and is not announced.
    if (!source.IsValid()) return;
    transfer_.AttributesWithoutLayer(&edge, source);
    transfer_.Identity(&edge, source, KVORQelmIdentityBit::Edges);
    transfer_.Announce(&edge, source, KVORBRepExporter::KVORBRepTypeEdge);
  }

  const Qe_JordonCntls& segments_;
  const Qe_TrimFaceCntl* control_;
  KVORQelmEntityTransfer transfer_;
  std::vector<bool> short_;
  std::vector<double> admitted_;
  std::vector<COEDGE*> ring_;
  std::vector<std::pair<EDGE*, ZEQinterval>> domains_;
};

bool Qe_ContourCntl::seed(const KVORIdentifier& sourceLoop, KVORBRepExporter* source,
                          Qe_TrimFaceCntl* control) {
  if (!source) return false;
  for (const KVORIdentifier& coedge :
       KVORBRepExporterUtils::GetCoedgesFromLoop(*source, sourceLoop)) {
    const auto segment = kvorMakeHandle<Qe_JordonCntl>(context_);
    // A segment that fails is left out and the others are still used. Repair can return several
    // segments for one.
    if (verifyTrim(segment->seed(coedge, source, control), 1944))
      segments_.appendAll(segment->repair());
  }
  source->IsLoopOuter(sourceLoop, outer_);
  return !segments_.empty();
}

bool Qe_ContourCntl::isVertexLoop() const {
  return std::ranges::all_of(segments_,
                             [](const Qe_JordonCntlHandle& segment) { return segment->isPole(); });
}

LOOP* Qe_ContourCntl::makeLoop(FACE* face, const Qe_TrimFaceCntl* control,
                               KVORBRepExporter* source) {
  // A single unbounded segment has no ends to join, so no loop is made. The test for an empty
  // contour also matters to isVertexLoop, which is true for one.
  if (segments_.empty() || (segments_.count() == 1 && segments_[0]->isUnbounded())) return nullptr;
  const std::vector<COEDGE*> ring =
      isVertexLoop()
          ? std::vector{new COEDGE(make_point_edge(Qe_Pt3(segments_[0]->start(true))), FORWARD)}
          : RingBuilder(segments_, control, source).build();
  // The segments are spent here, so a second makeLoop without a new seed returns null.
  segments_.clear();
  if (ring.empty()) return nullptr;

  auto* loop = new LOOP;
  // The face has to be set before postProcess, which reads the face's surface through the coedges.
  loop->set_face(face);
  set_coedges(*loop, ring);
  return postProcess(loop);
}

// True means only that the distance was measured, not that the edges coincide: the caller compares
// largest with its own tolerance. largest is only ever raised, so it should start at 0. Fifty
// points of the first edge are measured against the second edge's curve.
bool Qe_ContourCntl::IsCoincidentEdges(const EDGE* first, const EDGE* second, double& largest) {
  constexpr int kSteps = 49;
  if (!first || !second || !first->geometry() || !second->geometry()) return false;
  const curve &a = first->geometry()->equation(), &b = second->geometry()->equation();
  // Two straight edges or a closed curve are not measured, and largest stays as it came in.
  if ((is_straight(a) && is_straight(b)) || a.closed() || b.closed()) return false;

  const ZEQtransf toSecond = get_owner_transf(first) * get_owner_transf(second).inverse();
  const ZEQinterval range = first->curve_range();
  for (int i = 0; i <= kSteps; ++i) {
    const ZEQposition point = a.eval_position(range.interpolate(1.0 * i / kSteps)) * toSecond;
    largest = std::max(largest, distance(point, b.point_perp(point).position));
  }
  return true;
}
