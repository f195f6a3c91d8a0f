/*
 * Makes the loops of faces with two or more loops run consistently with the loops they share edges
 * with. The work is a walk over a graph in which regions and components of edge-connected loops
 * alternate, starting from a reference region that the others are brought in line with. A
 * component is settled when it is first reached: unvisited regions that disagree with the one it
 * was reached from are flipped, then the component is reversed if that one was misoriented there.
 * The input goes on to the next agent whether or not anything was changed.
 */
#include <algorithm>
#include <deque>
#include <unordered_map>

#include "kernel/topology/walk.h"
#include "qe_looprepairagents.h"
#include "qe_looptag.h"
#include "toolkit/base/error_manager.h"

namespace {

/// Null for a face that has no region, or none of whose loops is in it.
Qe_FaceRegion* usableRegion(const FACE* face, const Qe_FaceRepairInput& input) {
  const auto found = input.regions.find(tagOf(face));
  const bool usable = found != input.regions.end() && found->second && !found->second->empty();
  return usable ? found->second.get() : nullptr;
}

std::vector<Qe_FaceRegion*> multiLoopRegions(const Qe_FaceRepairInput& input) {
  std::vector<Qe_FaceRegion*> regions;
  for (const Qe_FaceTag* tag : input.getFaces()) {
    Qe_FaceRegion* const region = usableRegion(entityOf(tag), input);
    if (region && loopsOf(*region->face()).count() >= 2) regions.push_back(region);
  }
  return regions;
}

/// The sound region with the most loops, or else the first.
auto referenceRegion(std::vector<Qe_FaceRegion*>& regions) {
  return std::ranges::max_element(regions, {}, [](Qe_FaceRegion* region) {
    // Regions that need repair rank as 0, and the first of equals wins. Node counts of 7 (needs
    // repair), 2 and 5 rank as 0, 2 and 5, so the third is chosen; if all need repair, it is the
    // first.
    return region->needsRepair() ? 0 : region->nodeCount();
  });
}

Qe_LoopEntry& entryOf(Qe_FaceRegion& region, const LOOP* loop) {
  Qe_LoopEntry* const entry = region.findRecord(loop);
  // Each loop asked for is expected to have an entry in its region, so a missing one is an error
  // and not a case to skip.
  if (!entry) Gk_ErrMgr::raise("Unknown_Error");
  return *entry;
}

}  // namespace

/// Regions, and the components of loops that shared edges join, linked by those loops.
class Qe_ConnectedLoopsAgent::Qe_LoopGraph {
 public:
  Qe_LoopGraph(const std::vector<Qe_FaceRegion*>& regions, Qe_FaceRepairInput& input)
      : input_(input) {
    for (Qe_FaceRegion* region : regions) {
      RegionNode& node = regions_.emplace_back(RegionNode{{}, region});
      region->walk([&](const Qe_LoopNode& at, int) {
        link(node, at.record.first.loop);
        // A paired record stands for two loops, and each needs its own link.
        if (at.record.paired()) link(node, at.record.second.loop);
        return true;
      });
    }
  }

  /// Each cluster of regions follows the first of them.
  void orient() {
    for (RegionNode& node : regions_) walkFrom(node);
  }

 private:
  struct RegionNode;
  struct ComponentNode;
  struct Qe_LoopGraphLink {
    ComponentNode* component;
    RegionNode* region;
    LOOP* loop;

    // Looked up at each call and not stored in the link, because flips and reversals change the
    // entries during the walk.
    bool misoriented() const { return entryOf(*region->region, loop).misoriented; }
  };
  struct Qe_LoopGraphNode {
    std::vector<Qe_LoopGraphLink> links;
    bool visited = false;
  };
  struct RegionNode : Qe_LoopGraphNode {
    Qe_FaceRegion* region;
  };
  struct ComponentNode : Qe_LoopGraphNode {
    std::vector<LOOP*> loops;
  };

  void link(RegionNode& node, LOOP* loop) {
    ComponentNode& component = componentOf(loop);
    node.links.push_back({&component, &node, loop});
    component.links.push_back(node.links.back());
  }

  ComponentNode& componentOf(LOOP* start) {
    if (const auto known = loopComponents_.find(start); known != loopComponents_.end())
      return *known->second;
    ComponentNode& component = components_.emplace_back();
    for (std::vector<LOOP*> pending{start}; !pending.empty();) {
      LOOP* const loop = pending.back();
      pending.pop_back();
      // Wire coedges have no loop, and a loop already in the map has been handled; that second
      // test is what ends the search. Loops of faces outside the graph are gathered too.
      if (!loop || !loopComponents_.emplace(loop, &component).second) continue;
      component.loops.push_back(loop);
      for (const COEDGE* coedge : coedgesOf(*loop)) {
        if (!coedge->edge()) continue;
        for (const COEDGE* partner : coedgesOf(*coedge->edge())) pending.push_back(partner->loop());
      }
    }
    return component;
  }

  void walkFrom(RegionNode& node) {
    // Marked on entry, before its components are looked at, so the region a component is reached
    // from is not flipped by visitComponent.
    if (std::exchange(node.visited, true)) return;
    for (const Qe_LoopGraphLink& link : node.links) {
      if (std::exchange(link.component->visited, true)) continue;
      visitComponent(link);
      for (const Qe_LoopGraphLink& onward : link.component->links) walkFrom(*onward.region);
    }
  }

  void visitComponent(const Qe_LoopGraphLink& arrival) {
    // Read before any change, as it is the measure for the other regions and also decides the
    // reversal at the end.
    const bool misoriented = arrival.misoriented();
    for (const Qe_LoopGraphLink& link : arrival.component->links) {
      // Visited regions are settled and stay as they are. If the arrival is misoriented and an
      // unvisited region is not, that region is flipped first and the whole component reversed
      // afterwards.
      if (link.region->visited || link.misoriented() == misoriented) continue;
      flipSense(*link.region->region);
      relist(*link.region->region, input_);
    }
    if (misoriented) reverseComponent(*arrival.component);
  }

  void reverseComponent(const ComponentNode& component) {
    for (LOOP* loop : component.loops) {
      Qe_FaceRegion* const region = usableRegion(loop->face(), input_);
      // Loops on faces without a usable region stay as they run.
      if (!region) continue;
      Qe_LoopEntry& entry = entryOf(*region, loop);
      tagOf(loop)->reverse();
      // The entry has to follow the loop, since misoriented() reads it later in the walk; the
      // region is relisted once both agree.
      Qe_LoopRecord::toggle(entry);
      relist(*region, input_);
    }
  }

  Qe_FaceRepairInput& input_;
  // Deques, because links and the loop map hold pointers to nodes while more are appended; a
  // vector would move them.
  std::deque<RegionNode> regions_;
  std::deque<ComponentNode> components_;
  std::unordered_map<const LOOP*, ComponentNode*> loopComponents_;
};

bool Qe_ConnectedLoopsAgent::process(Qe_FaceRepairInput& input) {
  std::vector<Qe_FaceRegion*> regions = multiLoopRegions(input);
  if (!regions.empty()) {
    const auto reference = referenceRegion(regions);
    // Moves the reference to the front and keeps the order of the rest: a, b, c, d with c as
    // reference becomes c, a, b, d. orient() starts with the first region, so that one sets the
    // sense for its cluster.
    std::rotate(regions.begin(), reference, reference + 1);
    Qe_LoopGraph(regions, input).orient();
  }
  return handOn(input);
}
