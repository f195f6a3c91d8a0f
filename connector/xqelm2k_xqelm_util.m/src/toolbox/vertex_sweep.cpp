#include <algorithm>

#include "edge_surgery.h"
#include "kernel/edits/tolerant.h"
#include "kernel/geometry/entities.h"
#include "kernel/queries/gap_limit.h"
#include "kernel/topology/walk.h"
#include "qe_vertexutil.h"
#include "toolkit/qelm/option_doc.h"

namespace {

/// Vertices further apart, or more tolerant, than this are merged only with care.
constexpr double kFarApart = 0.01, kVeryTolerant = 0.05;
/// Vertices this close are merged without trying to move them apart.
constexpr double kVeryClose = 0.0001;

double reachOf(const VERTEX& vertex) {
  return is_TVERTEX(&vertex) ? vertex.get_tolerance() : ZEQresabs;
}

/// Moves a tolerant vertex to the mean of the ends of its coedges, unless it is at them already.
void moveToMeanEdgePoint(VERTEX& vertex) {
  if (!is_TVERTEX(&vertex)) return;
  ZEQvector shift;
  double distances = 0;
  const std::vector<COEDGE*> coedges = coedgesOf(&vertex);
  for (const COEDGE* coedge : coedges) {
    const EDGE& edge = *coedge->edge();
    const ZEQvector toEnd =
        (edge.start() == &vertex ? edge.start_pos() : edge.end_pos()) - vertex.position();
    shift += toEnd;
    distances += toEnd.len();
  }
  const auto count = static_cast<double>(coedges.size());
  if (distances <= ZEQresabs * count) return;
  vertex.geometry()->set_coords(vertex.position() + shift / count);
  update_vertex_tolerance(&vertex);
}

/// When that fails they are put back, with the tolerances that they had there.
bool moveApart(VERTEX& a, VERTEX& b) {
  const ZEQposition wasA = a.position(), wasB = b.position();
  moveToMeanEdgePoint(a);
  moveToMeanEdgePoint(b);
  if (distance(a.position(), b.position()) > std::max(reachOf(a), reachOf(b))) return true;
  a.geometry()->set_coords(wasA);
  b.geometry()->set_coords(wasB);
  return false;
}

bool isShortestAt(const EDGE& edge, const VERTEX& vertex) {
  const std::vector<EDGE*> around = edgesOf(&vertex);
  const double length = edge.length();
  return around.size() > 1 && std::ranges::all_of(around, [&](const EDGE* other) {
           return other == &edge || length < other->length();
         });
}

/// Collapses the one edge between the vertices, if it is within their tolerance and the shortest.
bool collapseSharedEdge(VERTEX& gone, VERTEX& kept) {
  const std::vector<EDGE*> shared = commonEdges(&gone, &kept);
  if (shared.size() != 1) return false;
  EDGE& edge = *shared.front();
  if (edge.length() > std::max(gone.get_tolerance(), kept.get_tolerance())) return false;
  if (!isShortestAt(edge, gone) || !isShortestAt(edge, kept)) return false;
  collapseEdge(edge, &gone, kept);
  update_vertex_tolerance(&kept);
  return true;
}

}  // namespace

/// Compares the vertices of an entity by their distance from the first, so that each meets only the
/// few that are about as far.
class Qe_VertexUtil::Sweep {
 public:
  explicit Sweep(const std::vector<VERTEX*>& vertices) {
    for (VERTEX* vertex : vertices) {
      if (!vertex->geometry()) continue;
      const VERTEX& reference = records_.empty() ? *vertex : *records_.front().vertex;
      records_.push_back({vertex, distance(vertex->position(), reference.position())});
      largestTolerance_ = std::max(largestTolerance_, vertex->get_tolerance());
    }
    std::ranges::stable_sort(records_, {}, &Record::distance);
  }

  void run() {
    for (auto first = records_.begin(); first != records_.end(); ++first) {
      for (auto second = first + 1; first->alive && second != records_.end(); ++second) {
        if (!second->alive) continue;
        const double apart = distance(first->vertex->position(), second->vertex->position());
        if (apart < largestTolerance_) {
          if (settle(*first, *second, apart) == Next::First) break;
        } else if (second->distance - first->distance >= largestTolerance_) {
          break;
        }
      }
    }
  }

 private:
  struct Record {
    VERTEX* vertex;
    double distance;
    bool alive = true;
  };
  /// Which of the two the sweep moves on from.
  enum class Next { First, Second };

  Next settle(Record& first, Record& second, double apart) const {
    VERTEX &a = *first.vertex, &b = *second.vertex;
    if (apart < ZEQresabs) return merge(first, second);
    const double tolerance = std::max(reachOf(a), reachOf(b));
    // A tolerance, declared or not, is no licence to join vertices further apart than the gap
    // limit.
    if (tolerance <= apart || !may_merge(a, b)) return Next::Second;

    const bool risky = apart > kFarApart || tolerance > kVeryTolerant;
    if (risky && !mayMove_) return Next::Second;
    if (!risky && (!mayMove_ || apart <= kVeryClose)) return merge(first, second);
    if (moveApart(a, b)) return Next::Second;
    if (collapseIntoMoreTolerant(first, second)) return Next::First;
    if (risky && WillReplacementLeadToNMVer(&a, &b) && !Qe_OptionDoc::AllowNonManiVertex.IsOn())
      return Next::First;
    return merge(first, second);
  }

  static bool collapseIntoMoreTolerant(Record& first, Record& second) {
    const auto rank = [](const Record& r) {
      return std::pair(is_TVERTEX(r.vertex), r.vertex->get_tolerance());
    };
    if (rank(first) == rank(second)) return false;
    Record &gone = rank(first) < rank(second) ? first : second,
           &kept = &gone == &first ? second : first;
    if (!collapseSharedEdge(*gone.vertex, *kept.vertex)) return false;
    gone.alive = false;
    return true;
  }

  /// The second survives, unless only the first is plain.
  static Next merge(Record& first, Record& second) {
    const bool keepFirst = is_TVERTEX(second.vertex) && !is_TVERTEX(first.vertex);
    Record &kept = keepFirst ? first : second, &gone = keepFirst ? second : first;
    gone.alive = false;
    kept.alive = is_TVERTEX(kept.vertex);
    kept.vertex = replaceVtxByAdjacentVtx(gone.vertex, kept.vertex);
    return Next::First;
  }

  std::vector<Record> records_;
  double largestTolerance_ = ZEQresabs;
  bool mayMove_ = Qe_OptionDoc::ChangeVertexGeom.IsOn();
};

void Qe_VertexUtil::remEntityDuplVerticesByChangeVertGeom(ENTITY* entity) {
  for (LOOP* loop : loopsOf(entity)) FixOverlappingEdges(loop);
  Sweep(verticesOf(entity)).run();
}
