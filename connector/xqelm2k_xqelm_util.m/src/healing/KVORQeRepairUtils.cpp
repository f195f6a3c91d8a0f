#include "KVORQeRepairUtils.h"

#include <algorithm>
#include <unordered_map>

#include "KVORQelmHealingJobs.h"
#include "KVORQelmHealingSteps.h"
#include "kernel/topology/walk.h"
#include "toolkit/base/environment.h"
#include "toolkit/base/scope_exit.h"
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
  Qe_BodyTags healable;
  std::vector<std::pair<int, Qe_BodyTag*>> setAside;
  for (int place = 0; Qe_BodyTag * body : cocoon->bodies()) {
    if (isLinkedUp(entityOf(body))) {
      healable.append(body);
    } else {
      setAside.emplace_back(place, body);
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
  std::unordered_map<const Qe_BodyTag*, ZEQposition> places;
  for (const Qe_BodyTag* body : healable) places.emplace(body, placeOfBody(body));
  makeHealingJob(cocoon, callback)->RunPostProcess();
  removeEmptiedBodies(*cocoon, places);
}
