/*
 * Offers the document's coordinate systems, selection sets, layer filters and associative groups
 * to an importer. DoPreProcess has to run first: it sorts the root entities into one list per
 * kind, and the count and index methods read those lists. Entities leave through `Identify` as
 * identifiers, which later calls resolve again with `entityAt`. The contents of sets, filters and
 * groups all come from `MembersOf`, which keeps them until the next DoPreProcess.
 */
#include "KVORQelmDocFeatureExporter.h"

#include "KVORQeWCS.h"
#include "kernel/attributes/collection.h"
#include "kernel/topology/body.h"
#include "qe_factory.h"
#include "toolkit/qelm/attrib_transfer.h"
#include "toolkit/qelm/entity_utils.h"
#include "toolkit/qelm/qelm_document.h"

namespace {

using Attribs = Qe_AttribTransfer;

ENTITY* entityAt(const KVORIdentifier& id) { return KVORQelmEntityUtils::GetExporterEntity(id); }

}  // namespace

std::uint32_t KVORCreateQelmDocFeatureExporter(KVORDocument* document, void** made) {
  return createRepresentation<KVORQelmDocFeatureExporter>(document, made);
}

KVORResult KVORQelmDocFeatureExporter::GetAttributeExporter(KVORAttributeExporter*& attributes) {
  attributes = &attributes_;
  return KVOR_RESULT_SUCCESS;
}

KVORResult KVORQelmDocFeatureExporter::DoPreProcess() {
  if (!GetDocument()) return KVOR_RESULT_FAILURE;
  // Clears what an earlier run left, so that running again neither doubles the lists nor serves
  // old members.
  coordinateSystems_ = selectionSets_ = layerFilters_ = collections_ = {};
  members_.clear();
  KVORQelmAttributeExporter::LayerMap layers;
  if (const ENTITY_LIST* roots = KVORQelmDocument::GetRootEntities(GetDocument())) {
    for (ENTITY* root : *roots) {
      // The tests are independent and not a chain of alternatives, so a root goes into every list
      // whose test it passes.
      if (is_WCS(root)) coordinateSystems_.add(root);
      if (Attribs::isSelectionSet(root)) selectionSets_.add(root);
      if (Attribs::isLayerFilter(root)) layerFilters_.add(root);
      // Layers are keyed by their ID for the attribute exporter and are not listed as features.
      // The cast relies on isLayer being true only for a ZEQGROUP.
      if (Attribs::isLayer(root)) layers.add(Attribs::getID(root), static_cast<ZEQGROUP*>(root));
      if (Attribs::isZEQCollection(root)) collections_.add(root);
    }
  }
  // Handed over even when empty, so that the attribute exporter does not keep the layers of an
  // earlier run.
  attributes_.SetLayerMap(layers);
  // Layers count as content too: a document that has nothing but layers reports success, though
  // every count method here then gives zero.
  const bool hasNothing = coordinateSystems_.empty() && selectionSets_.empty() &&
                          layerFilters_.empty() && collections_.empty() && layers.empty();
  return hasNothing ? KVOR_RESULT_NOTHING_TRANSLATED : KVOR_RESULT_SUCCESS;
}

KVORResult KVORQelmDocFeatureExporter::GetNumberOfWorkingCoordinateSystems(int& count) {
  count = coordinateSystems_.count();
  return KVOR_RESULT_SUCCESS;
}

KVORResult KVORQelmDocFeatureExporter::GetWorkingCoordinateSystemAt(int index, Id& system) {
  // The index is not checked here. What the list gives for it goes to Identify, which fails for
  // null; the other index methods work the same way.
  return Identify(coordinateSystems_[index], KVORDocumentFeatureTypeWorkingCoordinateSystem,
                  "KVORQeWCS", system);
}

KVORResult KVORQelmDocFeatureExporter::GetTransformFromWorkingCoordinateSystem(
    const Id& system, std::array<double, 12>& values, double& scale) {
  const WCS* wcs = as<WCS>(entityAt(system));
  return wcs ? tagOf(wcs)->GetTransformAndScale(values, scale) : KVOR_RESULT_FAILURE;
}

KVORResult KVORQelmDocFeatureExporter::GetStateFromWorkingCoordinateSystem(const Id& system,
                                                                           bool& active) {
  const WCS* wcs = as<WCS>(entityAt(system));
  return wcs ? tagOf(wcs)->GetActiveState(active) : KVOR_RESULT_FAILURE;
}

KVORResult KVORQelmDocFeatureExporter::GetNumberOfSelectionSets(int& count) {
  count = selectionSets_.count();
  return KVOR_RESULT_SUCCESS;
}

KVORResult KVORQelmDocFeatureExporter::GetIthSelectionSet(int index, Id& set) {
  return Identify(selectionSets_[index], KVORDocumentFeatureTypeSelectionSet, "ZEQGROUP", set);
}

KVORResult KVORQelmDocFeatureExporter::GetSelectionSetState(const Id& set, bool& current) {
  const ENTITY* group = entityAt(set);
  // Fails both for an entity that is no selection set and for a set that stores no state, and
  // `current` then keeps the caller's value. A coordinate system without a state is instead
  // reported as inactive, with success.
  const auto state = Attribs::isSelectionSet(group) ? Attribs::getCurrent(group) : std::nullopt;
  current = state.value_or(current);
  return kvorResultOf(state.has_value());
}

KVORResult KVORQelmDocFeatureExporter::GetNoEntitiesForSelectionSet(const Id& set, int& count) {
  // A set that is gone leaves `count` alone, yet the result is success, so the caller has to set
  // `count` beforehand.
  if (entityAt(set)) count = MembersOf(set).count();
  return KVOR_RESULT_SUCCESS;
}

KVORResult KVORQelmDocFeatureExporter::GetIthEntityFromSelectionSet(const Id& set, int index,
                                                                    Id& member) {
  // The result of Identify is not passed on. Without an entity at the index, `member` stays as it
  // was, and only that tells the caller.
  Identify(MembersOf(set)[index], KVORDocumentFeatureTypeSelectedEntity, "ENTITY", member);
  return KVOR_RESULT_SUCCESS;
}

KVORResult KVORQelmDocFeatureExporter::GetNumberLayerFilters(int& count) {
  count = layerFilters_.count();
  return KVOR_RESULT_SUCCESS;
}

KVORResult KVORQelmDocFeatureExporter::GetIthLayerFilter(int index, Id& filter) {
  return Identify(layerFilters_[index], KVORDocumentFeatureTypeLayerFilter, "ZEQGROUP", filter);
}

KVORResult KVORQelmDocFeatureExporter::GetNumberOfLayersInLayerFilter(const Id& filter,
                                                                      int& count) {
  // A filter holds its layers as members, just as a selection set holds its entities, so the same
  // count serves both.
  return GetNoEntitiesForSelectionSet(filter, count);
}

KVORResult KVORQelmDocFeatureExporter::GetIthLayerInLayerFilter(const Id& filter, int index,
                                                                int& layer) {
  // A layer is given by its number and not as an identifier, unlike the members of sets and
  // groups.
  if (const ENTITY* member = MembersOf(filter)[index]) layer = Attribs::getID(member);
  return KVOR_RESULT_SUCCESS;
}

KVORResult KVORQelmDocFeatureExporter::GetLayerFilterType(const Id& filter,
                                                          KVOR_LayerFilterType& type) {
  // The stored number is cast without a range check, so it has to match the values of
  // KVOR_LayerFilterType. Without a stored type the caller's default stands.
  if (const auto stored = Attribs::getLayerFilterType(entityAt(filter)))
    type = static_cast<KVOR_LayerFilterType>(*stored);
  return KVOR_RESULT_SUCCESS;
}

KVORResult KVORQelmDocFeatureExporter::GetLayerFilterName(const Id& filter, KVORString& name) {
  name = Attribs::getLabel(entityAt(filter)).value_or(name);
  return KVOR_RESULT_SUCCESS;
}

KVORResult KVORQelmDocFeatureExporter::GetIsLayerFilterCurrent(const Id& filter, bool& current) {
  current = Attribs::getCurrent(entityAt(filter)).value_or(current);
  return KVOR_RESULT_SUCCESS;
}

KVORResult KVORQelmDocFeatureExporter::GetNumberOfGroups(int& count) {
  count = collections_.count();
  // No groups at all is a failure here, while the other feature counts report zero with success.
  // `count` is written in both cases.
  return kvorResultOf(count > 0);
}

KVORResult KVORQelmDocFeatureExporter::GetIthGroup(int index, Id& group) {
  return Identify(collections_[index], KVORDocumentFeatureTypeAssociativeGroup, "ZEQCOLLECTION",
                  group);
}

KVORResult KVORQelmDocFeatureExporter::GetNoEntitiesInGroup(const Id& group, int& count) {
  // A group that is gone and a group that is empty both fail, but only the empty one sets `count`
  // to zero.
  if (!entityAt(group)) return KVOR_RESULT_FAILURE;
  count = MembersOf(group).count();
  return kvorResultOf(count > 0);
}

KVORResult KVORQelmDocFeatureExporter::GetIthEntityFromGroup(const Id& group, int index,
                                                             Id& member) {
  // Members get the group type whether or not they are groups, so the type says nothing about
  // nesting; IsGroup has to be asked.
  return Identify(MembersOf(group)[index], KVORDocumentFeatureTypeAssociativeGroup, "ENTITY",
                  member);
}

bool KVORQelmDocFeatureExporter::IsGroup(const Id& id) {
  return Attribs::isZEQCollection(entityAt(id));
}

KVORResult KVORQelmDocFeatureExporter::Identify(const ENTITY* entity, std::string_view type,
                                                std::string_view className, Id& id) const {
  if (entity) id = KVORQelmEntityUtils::GetExporterIdentifier(entity, type, this, className);
  return kvorResultOf(entity);
}

// Returns the members of a collection, read on the first request and kept in `members_`. A walk
// over 100 members by index thus reads the collection once. The reference points into that cache,
// so it must not be held across DoPreProcess, which clears it.
const ENTITY_LIST& KVORQelmDocFeatureExporter::MembersOf(const Id& id) {
  const ZEQCOLLECTION* collection = as<ZEQCOLLECTION>(entityAt(id));
  const auto [entry, isNew] = members_.try_emplace(collection);
  // Identifiers that name no collection share the entry under the null key. It is never filled, so
  // they get an empty list and callers need no test of their own.
  if (isNew && collection) entry->second = collection->members();
  return entry->second;
}
