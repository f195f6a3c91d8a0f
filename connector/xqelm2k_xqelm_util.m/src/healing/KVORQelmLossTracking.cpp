#include "KVORQelmLossTracking.h"

#include <algorithm>
#include <string_view>

#include "KVORRepLinkerTrackerAttrib.h"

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

KVORQelmLossTracking::~KVORQelmLossTracking() {
  if (callback_) RemoveTrackers();
}

void KVORQelmLossTracking::AttachTrackers() {
  callback_->RetrieveLossCallbackEntities(records_);
  trackers_.reserve(records_.size());
  for (KVOROldToNewMapping::LossCallbackData_t& record : records_) {
    if (!IsKnownQelmEntityTypeName(record.typeName)) continue;
    auto* entity = static_cast<ENTITY*>(record.entity);
    if (entity && !entity->is_lost())
      trackers_.push_back(new ATTRIB_NQV_QELM_REPLINKER_TRACKER(entity, &record, nullptr, nullptr));
  }
}

/// A tracker itself knows whether it is lost: a failed block may have brought it back.
void KVORQelmLossTracking::RemoveTrackers() {
  callback_->FinalizeLossCallback();
  for (ATTRIB_NQV_QELM_REPLINKER_TRACKER* tracker : trackers_) {
    if (tracker->is_lost()) continue;
    tracker->invalidate();
    tracker->lose();
  }
}
