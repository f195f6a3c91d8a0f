#include "KVORQeRepairUtils.h"

#include <algorithm>
#include <optional>
#include <span>
#include <unordered_map>

#include "KVORQelmHealingJobs.h"
#include "KVORQelmHealingSteps.h"
#include "kernel/topology/walk.h"
#include "toolkit/base/environment.h"
#include "toolkit/base/scope_exit.h"
#include "toolkit/base/thread_pool.h"
#include "toolkit/events/events.h"

namespace {

void warnOfRetiredSwitch() {
  const std::optional<std::string> value = KVOREnvironment::GetText("ZEQ_ExtendSplSurf");
  if (value != "1" && value != "true" && value != "TRUE") return;
  KVORWarningEvent::Fire(
      "The deprecated environment variable ZEQ_ExtendSplSurf has been omitted. Please use "
      "'DoSplineResurface'  option or API to set spline resurface option instead\x94\n");
}

/// Whether the body has the links that every repair follows without asking. A source that fails a
/// query can leave them out.
bool isLinkedUp(const BODY* body) {
  const auto placed = [](const VERTEX* vertex) { return vertex && vertex->geometry(); };
  const auto isInSoundRing = [](const COEDGE* coedge) {
    bool listed = false;
    for (const COEDGE* partner : coedgesOf(*coedge->edge())) {
      if (!partner->owner()) return false;
      listed |= partner == coedge;
    }
    return listed;
  };
  return std::ranges::all_of(coedgesOf(body), [&](const COEDGE* coedge) {
    const EDGE* edge = coedge->edge();
    return edge && isInSoundRing(coedge) && placed(edge->start()) && placed(edge->end()) &&
           (!coedge->loop() || (coedge->next() && coedge->previous()));
  });
}

/// What the safety net around healing reads of each body beforehand: whether it can be walked, and
/// where it lies. It reads every body, so the pool's threads, when there are any, share the bodies
/// out in runs, one to each; each writes only the entries of its run.
class BodySurvey final : public KVORThreadJob {
 public:
  struct Entry {
    Qe_BodyTag* body;
    bool linkedUp = false;
    /// Left for the calling thread where the vertices do not tell it: bounding surfaces may fill
    /// their boxes.
    std::optional<ZEQposition> place;
  };

  explicit BodySurvey(const Qe_BodyTags& bodies) {
    entries_.reserve(bodies.count());
    for (Qe_BodyTag* body : bodies) entries_.push_back({body, false, std::nullopt});
    const int count = static_cast<int>(entries_.size());
    const int runs = KVORSingletonThreadPool::IsMTEnabled()
                         ? std::min(count, KVORSingletonThreadPool::GetThreadCount())
                         : 0;
    if (runs > 1) {
      std::vector<std::span<Entry>> shares;
      for (int k = 0; k < runs; ++k) {
        shares.push_back(std::span(entries_).subspan(count * k / runs,
                                                     count * (k + 1) / runs - count * k / runs));
      }
      for (std::span<Entry>& share : shares) KVORSingletonThreadPool::Enqueue(this, &share);
      KVORSingletonThreadPool::WaitForAllCurrentJobs();
    } else {
      std::ranges::for_each(entries_, survey);
    }
    for (Entry& entry : entries_) {
      if (entry.linkedUp && !entry.place) entry.place = placeOfBody(entry.body);
    }
  }

  const std::vector<Entry>& entries() const { return entries_; }

 private:
  void Run(void* share) override {
    std::ranges::for_each(*static_cast<std::span<Entry>*>(share), survey);
  }

  static void survey(Entry& entry) {
    entry.linkedUp = isLinkedUp(entityOf(entry.body));
    if (!entry.linkedUp) return;
    if (hasNothingLeft(entry.body)) {
      entry.place = ZEQposition{};
    } else {
      entry.place = middleOfVertices(entry.body);
    }
  }

  std::vector<Entry> entries_;
};

/// Takes out of the cocoon, with a warning, each body that healing has left without a face or a
/// wire: an empty body would pass for a translated one. `places` names those healed in place.
void removeEmptiedBodies(Qe_CocoonTag& cocoon,
                         const std::unordered_map<const Qe_BodyTag*, ZEQposition>& places) {
  Qe_BodyTags kept;
  for (Qe_BodyTag* body : cocoon.bodies()) {
    if (!hasNothingLeft(body)) {
      kept.append(body);
      continue;
    }
    const auto place = places.find(body);
    WarnOfRemovedBody(place != places.end() ? place->second : ZEQposition{},
                      "no face or wire of it is left");
    if (!entityOf(body)->is_lost()) entityOf(body)->lose();
  }
  cocoon.setBodyVector(kept);
}

}  // namespace

void KVORQeRepairUtils::postProcessHeal(
    Qe_CocoonTag* cocoon, KVOROldToNewMapping::EntityReplacementCallback_t* callback) {
  warnOfRetiredSwitch();

  // Bodies that cannot be walked are passed on as they are, in their places.
  const BodySurvey survey(cocoon->bodies());
  Qe_BodyTags healable;
  std::vector<std::pair<int, Qe_BodyTag*>> setAside;
  std::unordered_map<const Qe_BodyTag*, ZEQposition> places;
  for (int place = 0; const BodySurvey::Entry& entry : survey.entries()) {
    if (entry.linkedUp) {
      healable.append(entry.body);
      places.emplace(entry.body, *entry.place);
    } else {
      setAside.emplace_back(place, entry.body);
    }
    ++place;
  }
  if (!setAside.empty()) {
    KVORWarningEvent::Fire("%d body[ies] with incomplete topology left unhealed",
                           static_cast<int>(setAside.size()));
  }
  cocoon->setBodyVector(healable);
  const KVORScopeExit putBack([&] {
    Qe_BodyTags all = cocoon->bodies();
    for (const auto& [place, body] : setAside) all.insertAt(std::min(place, all.count()), body);
    cocoon->setBodyVector(all);
  });
  makeHealingJob(cocoon, callback)->RunPostProcess();
  removeEmptiedBodies(*cocoon, places);
}
