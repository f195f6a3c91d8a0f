/*
 * Gathers the bodies, layers and layer filters of a document for the rest of the export.
 * GetBRepEntities is the way in: it sorts the document's root entities, registers the groups, and
 * replaces the body candidates with the bodies made from them. Groups that mean the same layer or
 * filter are merged into the one registered first. The list of solids may contain null entries,
 * because RemoveBody blanks a slot where RemoveBodyAt closes the gap.
 */
#include "qe_doctag.h"

#include "KVORQelmBRepAttribTransfer.h"
#include "KVORQelmGroupUtil.h"
#include "kernel/attributes/collection.h"
#include "kernel/geometry/entities.h"
#include "kernel/state/api_block.h"
#include "kernel/topology/delete.h"
#include "kernel/topology/walk.h"
#include "qe_bodyprocessor.h"
#include "qe_bodytag.h"
#include "qe_kernelsettings.h"
#include "qe_lumptag.h"
#include "toolkit/qelm/attrib_transfer.h"
#include "toolkit/qelm/option_doc.h"
#include "toolkit/qelm/qelm_document.h"

namespace {

void moveEntitiesFromOneGroupToAnother(ZEQGROUP& from, ZEQGROUP& to) {
  // Without this, a group registered twice would have its own members taken out and put back.
  if (&from == &to) return;
  for (ENTITY* member : from.members()) {
    if (api_ct_remove_from_group(member, &from).ok()) api_ct_add_to_group(member, &to);
  }
}

KVORString keyOf(const ZEQGROUP* layer) {
  return GetKeyForLayerGroups(Qe_AttribTransfer::getID(layer),
                              Qe_AttribTransfer::getLabel(layer).value_or(""));
}

}  // namespace

// Id 5 without a name gives "5", and with the name "Walls" gives "5+Walls", so layers match only
// when both id and name do.
KVORString GetKeyForLayerGroups(int id, const KVORString& name) {
  return name.empty() ? KVORStringFromInteger(id) : KVORStringFromInteger(id) + "+" + name;
}

Qe_DocumentTag::Qe_DocumentTag(KVORQelmDocument* document)
    : baseDocument_(document), kernelSettings_(std::make_unique<Qe_KernelSettings>()) {
  // The caches are static and may still hold records from another document.
  ClearCaches();
}

Qe_DocumentTag::~Qe_DocumentTag() { Clear(); }

void Qe_DocumentTag::Clear() {
  ClearCaches();
  solids_.clear();
  layers_.clear();
  layerFilters_.clear();
  layerFilterNames_.clear();
  layerAttributes_.clear();
  preprocessDone_ = false;
  // The deletion comes last, when the lists and caches no longer refer to these entities. The
  // exchange empties the member first, so a second Clear, such as the one from the destructor, has
  // nothing left to delete.
  for (ENTITY* entity : std::exchange(ownedEntities_, {})) api_del_entity(entity);
}

bool Qe_DocumentTag::appendSolid(Qe_BodyTag* body, bool inDocument) {
  // A null body is accepted and ignored, and still counts as success.
  if (!body) return true;
  if (Qe_OptionDoc::TransferOldIgesHuskAsAttribs.IsOn()) {
    KVORQelmBRepAttribTransfer::transferOldIgesHuskAttributesRecursively(entityOf(body));
  }
  solids_.push_back(body);
  if (inDocument && baseDocument_) baseDocument_->AppendNativeEntityList({entityOf(body)});
  return true;
}

KVORResult Qe_DocumentTag::GetSolidEntityList(ENTITY_LIST& list) const {
  for (const Qe_BodyTag* solid : solids_) list.add(entityOf(solid));
  return KVOR_RESULT_SUCCESS;
}

void Qe_DocumentTag::RemoveBodyAt(int index) {
  if (solids_.hasIndex(index)) solids_.removeAt(index);
}

void Qe_DocumentTag::RemoveBody(Qe_BodyTag* body, bool inDocument) {
  // The slot is blanked rather than removed, so the indices of the other bodies stay valid.
  if (const auto slot = std::ranges::find(solids_, body); slot != solids_.end()) *slot = nullptr;
  if (inDocument && baseDocument_) baseDocument_->RemoveEntity(entityOf(body));
}

void Qe_DocumentTag::ClearBodies(bool inDocument) {
  // The document is told first, because the list is what says which entities to remove.
  if (inDocument && baseDocument_) {
    for (const Qe_BodyTag* solid : solids_) baseDocument_->RemoveEntity(entityOf(solid));
  }
  solids_.clear();
}

void Qe_DocumentTag::fixEntityTransform() {
  for (Qe_BodyTag* solid : solids_) {
    if (solid) solid->applyTrans();
  }
}

// True means that the group was not null, not that it was added: a group whose key is already
// taken is left out of the list.
bool Qe_DocumentTag::AddLayer(ZEQGROUP* group) {
  if (group && layersByKey_.add(keyOf(group), group)) layers_.push_back(group);
  return group != nullptr;
}

// A second group with the same id and name hands its members to the first and is not listed
// itself.
void Qe_DocumentTag::AddLayerAndCheckForOldLayerGroup(ZEQGROUP* group) {
  if (ZEQGROUP* registered = layersByKey_.get(keyOf(group))) {
    moveEntitiesFromOneGroupToAnother(*group, *registered);
  } else {
    AddLayer(group);
  }
}

bool Qe_DocumentTag::AddLayers(const ENTITY_LIST& groups) {
  return AddLayers(Groups(groups.to_vector<ZEQGROUP>()));
}

bool Qe_DocumentTag::AddLayers(const Groups& groups) {
  for (ZEQGROUP* group : groups) {
    if (group) AddLayerAndCheckForOldLayerGroup(group);
  }
  return true;
}

KVORResult Qe_DocumentTag::GetLayerEntityList(ENTITY_LIST& list) const {
  list.add_all(layers_);
  return KVOR_RESULT_SUCCESS;
}

// Takes the group without looking at its label; merging by name happens only in AddLayerFilters.
bool Qe_DocumentTag::AddLayerFilter(ZEQGROUP* group) {
  if (group) layerFilters_.push_back(group);
  return group != nullptr;
}

bool Qe_DocumentTag::AddLayerFilters(const ENTITY_LIST& groups) {
  return AddLayerFilters(Groups(groups.to_vector<ZEQGROUP>()));
}

bool Qe_DocumentTag::AddLayerFilters(const Groups& groups) {
  for (ZEQGROUP* group : groups) {
    const KVORString label = Qe_AttribTransfer::getLabel(group).value_or("");
    // Filters are told apart by label, so one without a label is dropped.
    if (label.empty()) continue;

    // Different labels may share one narrow form.
    const bool isNewName = layerFilterNames_.insert(label.convertToMBCS()).second;
    // A narrow form seen before is only a hint. The full labels decide: an exact match is merged,
    // while a different label that merely shares the form is kept as its own filter.
    if (ZEQGROUP* registered = isNewName ? nullptr : findGroupByName(label)) {
      moveEntitiesFromOneGroupToAnother(*group, *registered);
    } else {
      layerFilters_.push_back(group);
    }
  }
  return true;
}

ZEQGROUP* Qe_DocumentTag::findGroupByName(const KVORString& name) const {
  const auto found = std::ranges::find_if(layerFilters_, [&](const ZEQGROUP* filter) {
    return Qe_AttribTransfer::getLabel(filter) == name;
  });
  return found != layerFilters_.end() ? *found : nullptr;
}

KVORResult Qe_DocumentTag::GetLayerFilterEntityList(ENTITY_LIST& list) const {
  list.add_all(layerFilters_);
  return KVOR_RESULT_SUCCESS;
}

KVORResult Qe_DocumentTag::GetBRepEntities() {
  const ENTITY_LIST* model = KVORQelmDocument::GetRootEntities(baseDocument_);
  // Having no root entities is not an error; there is just nothing to collect.
  if (!model) return KVOR_RESULT_SUCCESS;

  ENTITY_LIST candidates;
  Groups layers;
  Groups layerFilters;
  SeparateBodiesAndNonBodies(*model, candidates, layers, layerFilters);
  AddLayers(layers);
  AddLayerFilters(layerFilters);

  const Qe_BodyTags bodies = Qe_BodyProcessor::getBodiesFromEntity(candidates);
  for (ENTITY* candidate : candidates) {
    // The candidates leave the document before the finished bodies are appended, so a body that is
    // its own candidate is not removed again afterwards.
    if (Qe_BodyProcessor::IsEntityOfBodyType(candidate)) baseDocument_->RemoveEntity(candidate);
  }
  for (Qe_BodyTag* body : bodies) appendSolid(body, true);
  return KVOR_RESULT_SUCCESS;
}

// Layers, filters and body candidates go back to the caller, while collections are registered here
// directly. Top-level vertices become candidates only when free points are to be exported.
void Qe_DocumentTag::SeparateBodiesAndNonBodies(const ENTITY_LIST& model, ENTITY_LIST& candidates,
                                                Groups& layers, Groups& layerFilters) {
  const bool withFreePoints = Qe_OptionDoc::_exportFreePoints.IsOn();
  ENTITY_LIST others, layerGroups, filterGroups;
  KVORQelmLayerUtil::SeperateLayersAndLayerFilters(model, others, layerGroups, filterGroups);
  for (ENTITY* group : layerGroups) layers.push_back(as<ZEQGROUP>(group));
  for (ENTITY* group : filterGroups) layerFilters.push_back(as<ZEQGROUP>(group));
  for (ENTITY* entity : others) {
    if (Qe_AttribTransfer::isZEQCollection(entity)) {
      AddCollection(as<ZEQCOLLECTION>(entity));
    } else if (entity->identity() == WCS_TYPE || Qe_AttribTransfer::isSelectionSet(entity)) {
      // The document-feature exporter has these.
    } else if (entity->identity() != VERTEX_TYPE || withFreePoints) {
      candidates.add(entity);
    }
  }
}
