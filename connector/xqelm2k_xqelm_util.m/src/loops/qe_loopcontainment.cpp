/*
 * Sorts the loops of a face into a tree of what encloses what, then judges from the depths whether
 * each runs the right way. Qe_FaceRegion::build() makes one record per loop, places separation
 * loops first, inserts the rest one at a time through containmentTest(), and calls checkParity()
 * last because an insertion can change depths. A loop whose test fails goes to a separate failed
 * list. needsRepair() and the repair agents then read the tree and the misoriented flags.
 */
#include "qe_loopcontainment.h"

#include <algorithm>
#include <ranges>

#include "kernel/queries/containment.h"
#include "kernel/queries/face_domain.h"
#include "kernel/queries/loops.h"
#include "kernel/state/api_block.h"
#include "kernel/topology/walk.h"
#include "qe_looppairquery.h"
#include "toolkit/base/error_manager.h"
#include "toolkit/base/scope_exit.h"

namespace {

// Visits a whole level before going down, and takes the subtrees from the last sibling to the
// first. One false from the visitor ends the entire walk, and that false reaches the caller.
bool walkLevel(std::vector<Qe_LoopNode>& level, int depth, const Qe_LoopContainmentVisitor& visit) {
  return std::ranges::all_of(level, [&](Qe_LoopNode& node) { return visit(node, depth); }) &&
         std::ranges::all_of(level | std::views::reverse, [&](Qe_LoopNode& node) {
           return walkLevel(node.children, depth + 1, visit);
         });
}

bool isIrregular(const Qe_LoopRecord& record) {
  return record.paired() || record.first.misoriented || record.second.misoriented;
}

/// A loop that is one point runs no way round.
bool isPoint(const LOOP& loop) {
  for (const COEDGE* coedge : coedgesOf(loop)) {
    if (coedge->edge() && coedge->edge()->geometry()) return false;
  }
  return true;
}

/// Whether the face has neighbours, and turns back against none of them as a face does whose normal
/// is wrong beside a tangent one.
bool sitsAmongNeighbours(const FACE& face) {
  constexpr double kKnifeEdge = 0.1;
  bool any = false;
  for (const COEDGE* coedge : coedgesOf(&face)) {
    const FACE* neighbour = coedge->partner() ? coedge->partner()->face() : nullptr;
    if (!neighbour || neighbour == &face || !coedge->edge()->geometry()) continue;
    const ZEQposition p = coedge->edge()->mid_pos();
    if (antiparallel(face_normal(&face, p), face_normal(neighbour, p), kKnifeEdge)) return false;
    any = true;
  }
  return any;
}

/// A whole sphere or torus with holes in it has no outer loop, and is sound all the same.
bool isPiercedWholeSurface(const FACE& face, const std::vector<Qe_LoopRecord>& records) {
  bool pierced = false;
  if (std::ranges::all_of(records, [](const auto& r) { return r.first.kind == loop_hole; }))
    errorTrap([&] { pierced = face_chart(face).borderless() && sitsAmongNeighbours(face); });
  return pierced;
}

}  // namespace

// kindKnown is set before the kernel is asked, so a second call leaves first.kind as it is,
// including a kind that toggle() has since swapped.
bool Qe_LoopRecord::computeKind() {
  if (std::exchange(first.kindKnown, true) || !first.loop) return true;
  return api_loop_type(first.loop, first.kind).ok();
}

void Qe_LoopRecord::toggle(Qe_LoopEntry& entry) {
  entry.misoriented = !entry.misoriented;
  if (entry.kind == loop_periphery || entry.kind == loop_hole)
    entry.kind = entry.kind == loop_hole ? loop_periphery : loop_hole;
}

bool Qe_LoopContainment::insert(const Qe_LoopRecord& record) { return insertAmong(record, roots_); }

bool Qe_LoopContainment::insertAmong(const Qe_LoopRecord& record,
                                     std::vector<Qe_LoopNode>& siblings) {
  std::vector<bool> enclosed;
  for (Qe_LoopNode& sibling : siblings) {
    const Relation relation = containmentTest(record, sibling.record);
    if (relation == Relation::Failed) {
      fail(record);
      return false;
    }
    // Siblings lie apart, so once one of them holds the record none can lie inside it, and the
    // flags gathered so far can be dropped.
    if (relation == Relation::FirstInsideSecond) return insertAmong(record, sibling.children);
    enclosed.push_back(relation == Relation::SecondInsideFirst);
  }
  Qe_LoopNode node{record, {}};
  std::vector<Qe_LoopNode> beside;
  // With siblings A, B and C and a record that holds A and C, enclosed is {true, false, true}: the
  // new node takes A and C as children, and the level becomes B followed by the new node.
  for (std::size_t i = 0; i < siblings.size(); ++i)
    (enclosed[i] ? node.children : beside).push_back(std::move(siblings[i]));
  beside.push_back(std::move(node));
  siblings = std::move(beside);
  return true;
}

void Qe_LoopContainment::fail(const Qe_LoopRecord& record) {
  failed_.insert(failed_.begin(), {record, {}});
}

bool Qe_LoopContainment::walk(const Qe_LoopContainmentVisitor& visit) {
  return walkLevel(failed_, 0, visit) && walkLevel(roots_, 0, visit);
}

void Qe_LoopContainment::checkParity() {
  // The failed list is passed over: its loops have no depth to contradict.
  walkLevel(roots_, 0, [](Qe_LoopNode& node, int depth) {
    Qe_LoopEntry& entry = node.record.first;
    node.record.computeKind();
    // Even depths should hold outer loops and odd depths holes. A hole at depth 0 or an outer loop
    // at depth 1 is marked, while an outer loop at depth 2, an island, is right.
    if (entry.kind == (depth % 2 == 0 ? loop_hole : loop_periphery) && !isPoint(*entry.loop))
      entry.misoriented = true;
    return true;
  });
}

bool Qe_LoopContainment::needsRepair() const {
  // A sound face has exactly one root, and below it sound holes with nothing inside them. A band
  // between two separation loops is one paired root, and so still counts as needing repair.
  if (!failed_.empty() || roots_.size() != 1 || isIrregular(roots_.front().record)) return true;
  return std::ranges::any_of(roots_.front().children, [](const Qe_LoopNode& hole) {
    return isIrregular(hole.record) || !hole.children.empty();
  });
}

Qe_LoopEntry* Qe_LoopContainment::findRecord(const LOOP* loop) {
  Qe_LoopEntry* found = nullptr;
  walk([&](Qe_LoopNode& node, int) {
    for (Qe_LoopEntry* entry : {&node.record.first, &node.record.second}) {
      if (loop && entry->loop == loop) found = entry;
    }
    return !found;
  });
  return found;
}

int Qe_LoopContainment::nodeCount() {
  int count = 0;
  walk([&](Qe_LoopNode&, int) { return ++count > 0; });
  return count;
}

Qe_LoopContainment::Relation Qe_FaceRegion::containmentTest(const Qe_LoopRecord& a,
                                                            const Qe_LoopRecord& b) {
  // A loop that runs round the surface has no inside.
  const auto runsRound = [](const Qe_LoopRecord& r) {
    return r.paired() || isSeparation(r.first.kind);
  };
  if (runsRound(a) || runsRound(b)) return Relation::Failed;
  if (!Gk_ErrMgr::verify(a.first.loop && b.first.loop, "qe_loopcontainment", 261))
    return Relation::Failed;

  Qe_RegionEdgeMap ownEdges;
  // b goes in as the existing loop and a as the new one, so NewInsideExisting means that a lies in
  // b. Without a map from build(), ownEdges puts swapped edge curves back on return.
  switch (Qe_LoopPairQuery(*b.first.loop, *a.first.loop).query(edges_ ? *edges_ : ownEdges)) {
    case Qe_LoopPairQuery::Answer::NewInsideExisting:
      return Relation::FirstInsideSecond;
    case Qe_LoopPairQuery::Answer::ExistingInsideNew:
      return Relation::SecondInsideFirst;
    case Qe_LoopPairQuery::Answer::Neither:
      return Relation::Apart;
    default:
      return Relation::Failed;
  }
}

bool Qe_FaceRegion::insertSeparations(std::vector<Qe_LoopRecord>& records) {
  const auto separates = [](const Qe_LoopRecord& r) { return isSeparation(r.first.kind); };
  std::vector<Qe_LoopRecord> separations;
  std::ranges::copy_if(records, std::back_inserter(separations), separates);
  if (separations.size() > 2) return false;
  // Two separation loops become one paired record. Going in before the others, it finds no
  // siblings and so becomes a root without a test.
  if (separations.size() == 2) separations.front().second = separations.back().first;
  if (!separations.empty()) insert(separations.front());
  std::erase_if(records, separates);
  return true;
}

bool Qe_FaceRegion::build() {
  std::vector<Qe_LoopRecord> records;
  for (LOOP* loop : loopsOf(*face_)) {
    records.push_back({{loop}, {}});
    records.back().computeKind();
  }
  if (kind_ != Kind::Plane && isPiercedWholeSurface(*face_, records)) {
    for (const Qe_LoopRecord& record : records) fail(record);
    return false;
  }
  if (kind_ != Kind::Plane && !insertSeparations(records)) return false;

  // One map serves all the pair tests, so an edge is projected once, and its own curve comes back
  // when the map dies. forgetEdges is declared after the map and so clears edges_ first.
  Qe_RegionEdgeMap edges;
  edges_ = &edges;
  const KVORScopeExit forgetEdges([&] { edges_ = nullptr; });
  for (const Qe_LoopRecord& record : records) insert(record);
  checkParity();
  return complete();
}

Qe_FaceRegionHandle Qe_FaceRegion::cloneWithRoot(FACE* face, std::vector<Qe_LoopNode> nodes) const {
  Qe_FaceRegionHandle region = makeRegion(face);
  region->roots() = std::move(nodes);
  return region;
}
