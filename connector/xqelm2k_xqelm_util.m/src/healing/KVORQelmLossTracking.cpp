#include "KVORQelmLossTracking.h"

#include <algorithm>
#include <string_view>

#include "KVORRepLinkerTrackerAttrib.h"
#include "kernel/topology/walk.h"

namespace {

// clang-format off
constexpr std::string_view kEntityTypeNames[] = {
    "ENTITY", "VERTEX", "BODY", "EDGE", "ATTRIB", "COEDGE", "CURVE", "FACE", "PCURVE", "LOOP",
    "LUMP", "SHELL", "ZEQCOLLECTION", "ZEQGROUP", "SURFACE", "WIRE", "LAW", "ANNOTATION",
    "BLEND_ANNOTATION", "COPY_ANNOTATION", "IMPRINT_ANNOTATION", "PATTER_ANNOTATION",
    "PRIMITIVE_ANNOTATION", "APATTERN", "APOINT", "ASM_ASSEMBLY", "ASM_MODEL_REF", "CELL", "CFACE",
    "CSHELL", "EE_LIST", "ENTITY_IHL", "ENTITY_PHL", "ENTITY_PHLV5", "ERROR_ENTITY", "REFINEMENT",
    "RH_ENTITY", "SUBSHELL", "SUPERCELL", "TEXT_ENT", "TRANSFORM", "UNITS_SCALE",
    "VERTEX_TEMPLATE", "WCS"};
// clang-format on

bool IsKnownQelmEntityTypeName(std::string_view name) {
  return std::ranges::find(kEntityTypeNames, name) != std::end(kEntityTypeNames);
}

}  // namespace

KVORQelmLossTracking::KVORQelmLossTracking(
    KVOROldToNewMapping::EntityReplacementCallback_t* callback)
    : callback_(callback) {
  if (callback_) AttachTrackers();
}

KVORQelmLossTracking::KVORQelmLossTracking(
    KVOROldToNewMapping::EntityReplacementCallback_t* callback, PerBody)
    : callback_(callback) {
  if (callback_) AssignRecordsToBodies();
}

KVORQelmLossTracking::~KVORQelmLossTracking() {
  if (callback_) RemoveTrackers();
}

bool KVORQelmLossTracking::Follows(const KVOROldToNewMapping::LossCallbackData_t& record) const {
  const auto* entity = static_cast<const ENTITY*>(record.entity);
  return IsKnownQelmEntityTypeName(record.typeName) && entity && !entity->is_lost();
}

void KVORQelmLossTracking::AttachTrackers() {
  callback_->RetrieveLossCallbackEntities(records_);
  trackers_.reserve(records_.size());
  for (KVOROldToNewMapping::LossCallbackData_t& record : records_) {
    if (!Follows(record)) continue;
    trackers_.push_back(new ATTRIB_NQV_QELM_REPLINKER_TRACKER(static_cast<ENTITY*>(record.entity),
                                                              &record, nullptr, nullptr));
  }
}

void KVORQelmLossTracking::AssignRecordsToBodies() {
  callback_->RetrieveLossCallbackEntities(records_);
  trackers_.assign(records_.size(), nullptr);
  std::vector<const ENTITY*> followed(records_.size());
  for (int k = 0; k < records_.count(); ++k) {
    if (Follows(records_[k])) followed[k] = static_cast<const ENTITY*>(records_[k].entity);
  }
  const std::vector<ENTITY*> tops = topOwnersOf(followed);
  for (int k = 0; k < records_.count(); ++k) {
    if (const BODY* body = as<BODY>(tops[k])) recordsOfBody_[body].push_back(k);
  }
}

void KVORQelmLossTracking::AttachTrackersBelow(const BODY& body) {
  const auto found = recordsOfBody_.find(&body);
  if (found == recordsOfBody_.end()) return;
  for (const int k : found->second) {
    // A body repaired again keeps its trackers, unless a failed block took them away.
    if (trackers_[k] && !trackers_[k]->is_lost()) continue;
    trackers_[k] = new ATTRIB_NQV_QELM_REPLINKER_TRACKER(static_cast<ENTITY*>(records_[k].entity),
                                                         &records_[k], nullptr, nullptr);
  }
}

/// A tracker itself knows whether it is lost: a failed block may have brought it back.
void KVORQelmLossTracking::RemoveTrackers() {
  callback_->FinalizeLossCallback();
  for (std::size_t k = 0; k < trackers_.size(); ++k) {
    AskAheadForTrackers(k);
    ATTRIB_NQV_QELM_REPLINKER_TRACKER* tracker = trackers_[k];
    if (!tracker || tracker->is_lost()) continue;
    tracker->invalidate();
    tracker->lose();
  }
}

/// The trackers and the entities that hold them were made on other threads, and lie far apart: the
/// walk asks for the memory of a tracker some way ahead, and for that of its owner once the tracker
/// has come.
void KVORQelmLossTracking::AskAheadForTrackers(std::size_t k) const {
  constexpr std::size_t kTrackerAhead = 16;
  constexpr std::size_t kOwnerAhead = 8;
  if (k + kTrackerAhead < trackers_.size()) prefetch_entity(trackers_[k + kTrackerAhead]);
  if (k + kOwnerAhead < trackers_.size() && trackers_[k + kOwnerAhead])
    prefetch_entity(trackers_[k + kOwnerAhead]->owner());
}
