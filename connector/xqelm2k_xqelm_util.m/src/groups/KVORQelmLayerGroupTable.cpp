/*
 * Puts entities into layer groups and layers into layer filters, using the numbers, names, colors
 * and states a source exporter reports. AddEntityToLayerGroup builds a record and either passes it
 * straight to CreateLayerGroup or parks it; parked records can be ordered and are then worked off
 * by FlushPendingLayerGroups. The table finds its groups by a key of number and name and treats
 * lost ones as absent. ImportLayerFilters shares that table, so a layer already known is reused,
 * and FillAllLayersFilter adds the layers the table holds at the time of its call.
 */
#include "KVORQelmLayerGroupTable.h"

#include <algorithm>

#include "kernel/attributes/collection.h"
#include "kernel/state/api_block.h"
#include "qe_doctag.h"
#include "toolkit/qelm/attrib_transfer.h"
#include "toolkit/translation/attribute_exporter.h"
#include "toolkit/translation/document_features.h"

namespace {

using Attribs = Qe_AttribTransfer;
using GroupType = Attribs::KVORQelmGroupType;
using Record = KVORQelmLayerGroupRecord;

/// Guards the pending records of every table.
KVORMutex pendingMutex;

bool isLost(const ZEQGROUP* group) { return group->is_lost(); }

ZEQGROUP* newGroup(GroupType type) {
  auto* group = new ZEQGROUP;
  Attribs::setGroupType(group, type);
  return group;
}

// A source knows a layer by its number, or by the identifier of an entity on it.

template <class Key>
KVORString layerName(KVORAttributeExporter* source, const Key& key) {
  KVORString name;
  // An empty name stands for an unknown one, and whatever a failed call left in the string is
  // dropped. The source may be null.
  const bool known =
      source && source->IsMerovanExporter() && source->GetLayerName(key, name).IsSuccess();
  return known ? name : KVORString();
}

/// False when the source knows neither.
template <class Key>
bool readColorAndState(KVORAttributeExporter& source, const Key& key, Record& record) {
  if (!source.IsMerovanExporter()) return false;
  if (KVORColor color{}; source.GetLayerColor(key, color).IsSuccess()) record.color = color;
  bool current = false;
  const bool hasState = source.GetLayerState(key, current).IsSuccess();
  record.current = hasState && current;
  // A state that could be read counts as an answer even when it says the layer is not current.
  return record.color || hasState;
}

// Writes only what is known. Layer 0 is a real number; a negative one means there is none.
void describe(ZEQGROUP* group, const Record& record) {
  if (record.layer >= 0) Attribs::setID(group, record.layer);
  if (!record.name.empty()) Attribs::setLabel(group, record.name);
  if (record.color) Attribs::setColor(group, Attribs::ToClampedRgb(*record.color));
  if (record.current) Attribs::setCurrent(group, true);
}

}  // namespace

ZEQGROUP* KVORQelmLayerGroupTable::FindLayerGroup(int layer, const KVORString& name) const {
  ZEQGROUP* group = groupsByKey_.get(GetKeyForLayerGroups(layer, name));
  return group && !group->is_lost() ? group : nullptr;
}

void KVORQelmLayerGroupTable::InsertLayerGroup(int layer, const KVORString& name, ZEQGROUP* group) {
  if (FindLayerGroup(layer, name)) return;
  const KVORString key = GetKeyForLayerGroups(layer, name);
  // A key that is already taken here belongs to a lost group, as a live one would have ended the
  // call above; the new group takes its place.
  if (!groupsByKey_.add(key, group)) groupsByKey_.set(key, group);
  groups_.push_back(group);
}

void KVORQelmLayerGroupTable::AddExistingLayerGroup(ZEQGROUP* group) {
  // Such a group gets no entry in described_, so CreateLayerGroup leaves its label and color as
  // they are.
  InsertLayerGroup(Attribs::getID(group), Attribs::getLabel(group).value_or(""), group);
}

void KVORQelmLayerGroupTable::AddExistingLayerGroups(const ENTITY_LIST& roots) {
  for (ENTITY* root : roots) {
    if (Attribs::isLayer(root)) AddExistingLayerGroup(static_cast<ZEQGROUP*>(root));
  }
}

KVORResult KVORQelmLayerGroupTable::AddEntityToLayerGroup(ENTITY* entity, const KVORIdentifier& id,
                                                          KVORAttributeExporter* source,
                                                          int excludedLayer,
                                                          const KVORString& expectedName,
                                                          bool defer) {
  if (!entity || !id.IsValid() || !source) return KVOR_RESULT_FAILURE;
  Record record{.entity = entity};
  const KVORResult result = source->GetLayer(id, record.layer);
  if (result.IsFailure()) return result;

  record.name = layerName(source, id);
  // The name decides if it differs from the expected one and either the layer has no number or a
  // name was expected at all. "Walls" on layer 3 goes by number if nothing is expected, but by
  // name if "Roof" is. "Walls" on layer -1 goes by name in both cases.
  const bool toldApartByName = !record.name.empty() && record.name != expectedName &&
                               (record.layer == -1 || !expectedName.empty());
  // The entity then joins no group, and the successful result of the layer query is returned. A
  // layer told apart by name gets its group even if its number is the excluded one.
  if (!toldApartByName && (record.layer < 0 || record.layer == excludedLayer)) return result;
  // The number is tried first and the identifier only if that yields nothing. For a layer told
  // apart by name the number could point to another layer, so the identifier is asked directly.
  if (toldApartByName || !readColorAndState(*source, record.layer, record))
    readColorAndState(*source, id, record);

  if (defer) {
    // The lock covers just the append; the source has been read by then.
    const KVORMutex::LockGuard_t lock(pendingMutex);
    pending_.push_back(std::move(record));
  } else {
    CreateLayerGroup(record);
  }
  return result;
}

KVORResult KVORQelmLayerGroupTable::CreateLayerGroup(const Record& record) {
  ZEQGROUP* group = FindLayerGroup(record.layer, record.name);
  if (!group) {
    group = newGroup(GroupType::Layer);
    // A layer outlives its members: one that empties stays for the entities still to come.
    group->set_collection_empty_behavior(CollectionKeptEmpty);
    InsertLayerGroup(record.layer, record.name, group);
    // Marks the group as still to be described. The first record to reach it does that, and later
    // records only add their entity.
    described_.add(group, false);
  }
  // A group with no entry counts as described, which protects the ones that were not made here.
  if (!described_.get(group, true)) {
    describe(group, record);
    described_.set(group, true);
  }
  return kvorResultOf(api_ct_add_to_group(record.entity, group).ok());
}

KVORResult KVORQelmLayerGroupTable::FlushPendingLayerGroups() {
  KVORResult result;
  // The exchange empties the pending list before the work starts, so no record is handled twice.
  // An entity lost since it was parked is skipped without counting as a failure, and a failed
  // record does not stop the rest.
  for (const Record& record : std::exchange(pending_, {})) {
    if (!record.entity->is_lost()) result &= CreateLayerGroup(record);
  }
  return result;
}

void KVORQelmLayerGroupTable::OrderPendingLayerGroups(
    const std::function<long(const ENTITY*)>& rankOf) {
  // Records of equal rank keep their order. The order matters because the first record of a new
  // layer describes its group. The rank may be asked for repeatedly, so it has to stay the same
  // during the sort.
  std::ranges::stable_sort(pending_, {},
                           [&](const Record& record) { return rankOf(record.entity); });
}

KVORResult KVORQelmLayerGroupTable::RegisterSourceLayerGroup(ZEQGROUP* group, int layer,
                                                             KVORAttributeExporter* source) {
  // Fails before anything is registered.
  if (!source || !Attribs::setID(group, layer)) return KVOR_RESULT_FAILURE;
  Record record{.layer = layer, .name = layerName(source, layer)};
  InsertLayerGroup(layer, record.name, group);
  if (readColorAndState(*source, layer, record) || !record.name.empty())
    described_.add(group, true);
  describe(group, record);
  return KVOR_RESULT_SUCCESS;
}

KVORQelmLayerGroupTable::Groups KVORQelmLayerGroupTable::GetGroups() const {
  // Lost groups are dropped from the copy only; the table's own list keeps them.
  Groups groups = groups_;
  std::erase_if(groups, isLost);
  return groups;
}

KVORResult KVORQelmGroupList::ImportLayerFilters(KVORDocumentFeatureExporter& features,
                                                 KVORAttributeExporter* attributes,
                                                 KVORQelmLayerGroupTable& table) {
  const auto importFilter = [&](const KVORIdentifier& id) {
    ZEQGROUP* filter = FindOrCreateLayerFilter(features, id);
    auto type = KVOR_LayerFilterType::ListedLayers;
    // The filter itself exists by now, but gets no layers here. FillAllLayersFilter fills the one
    // for all layers.
    if (features.GetLayerFilterType(id, type).IsFailure() ||
        type == KVOR_LayerFilterType::AllLayers)
      return;
    int count = 0;
    features.GetNumberOfLayersInLayerFilter(id, count);
    for (int k = 0; k < count; ++k) {
      int layer = -1;
      if (features.GetIthLayerInLayerFilter(id, k, layer).IsFailure()) continue;
      api_ct_add_to_group(FindOrCreateLayer(layer, attributes, table), filter);
    }
  };

  int count = 0;
  const KVORResult counted = features.GetNumberLayerFilters(count);
  const outcome imported = apiBlock([&] {
    for (int i = 0; i < count; ++i) {
      if (KVORIdentifier id; features.GetIthLayerFilter(i, id).IsSuccess()) importFilter(id);
    }
  });
  // Groups lost by the end of the block leave both lists, so that later calls cannot hand them
  // out.
  std::erase_if(filters_, isLost);
  std::erase_if(layers_, isLost);
  return counted & kvorResultOf(imported.ok());
}

ZEQGROUP* KVORQelmGroupList::FindOrCreateLayerFilter(KVORDocumentFeatureExporter& features,
                                                     const KVORIdentifier& id) {
  KVORString name;
  features.GetLayerFilterName(id, name);
  // The name is the only identity of a filter: two of the same name share one group, and so do two
  // without a name.
  for (ZEQGROUP* known : filters_) {
    if (Attribs::getLabel(known).value_or("") == name) return known;
  }

  ZEQGROUP* filter = filters_.emplace_back(newGroup(GroupType::LayerFilter));
  if (!name.empty()) Attribs::setLabel(filter, name);
  if (bool current = false; features.GetIsLayerFilterCurrent(id, current).IsSuccess() && current)
    Attribs::setCurrent(filter, true);
  if (auto type = KVOR_LayerFilterType::ListedLayers;
      features.GetLayerFilterType(id, type).IsSuccess()) {
    // Stored as a number, which FillAllLayersFilter searches for.
    Attribs::setLayerFilterType(filter, static_cast<int>(type));
  }
  return filter;
}

ZEQGROUP* KVORQelmGroupList::FindOrCreateLayer(int layer, KVORAttributeExporter* attributes,
                                               KVORQelmLayerGroupTable& table) {
  // Asks the table first, so a layer that already has entities is put in the filter with its
  // existing group.
  if (ZEQGROUP* known = table.FindLayerGroup(layer, layerName(attributes, layer))) return known;
  ZEQGROUP* group = layers_.emplace_back(newGroup(GroupType::Layer));
  table.RegisterSourceLayerGroup(group, layer, attributes);
  return group;
}

KVORResult KVORQelmGroupList::FillAllLayersFilter(const KVORQelmLayerGroupTable& table) {
  // Takes the first filter of this type; having none is the only failure.
  const auto filter = std::ranges::find(filters_, static_cast<int>(KVOR_LayerFilterType::AllLayers),
                                        Attribs::getLayerFilterType);
  if (filter == filters_.end()) return KVOR_RESULT_FAILURE;
  for (ZEQGROUP* layer : table.GetGroups()) {
    // Layers known only by name have a negative ID and are left out.
    if (Attribs::getID(layer) >= 0) api_ct_add_to_group(layer, *filter);
  }
  return KVOR_RESULT_SUCCESS;
}
