#pragma once

#include <unordered_map>

#include "KVORQelmAttributeExporter.h"
#include "kernel/state/entity_list.h"
#include "toolkit/translation/document_features.h"

/// Presents a QELM document's coordinate systems, selection sets, layer filters and collections,
/// as they are at `DoPreProcess`.
class KVORQelmDocFeatureExporter : public KVORDocumentFeatureExporter {
 public:
  using Id = KVORIdentifier;
  using KVORDocumentFeatureExporter::KVORDocumentFeatureExporter;

  KVORResult GetAttributeExporter(KVORAttributeExporter*& attributes) override;
  KVORResult DoPreProcess() override;

  KVORResult GetNumberOfWorkingCoordinateSystems(int& count) override;
  KVORResult GetWorkingCoordinateSystemAt(int index, Id& system) override;
  KVORResult GetTransformFromWorkingCoordinateSystem(const Id& system,
                                                     std::array<double, 12>& values,
                                                     double& scale) override;
  KVORResult GetStateFromWorkingCoordinateSystem(const Id& system, bool& active) override;

  KVORResult GetNumberOfSelectionSets(int& count) override;
  KVORResult GetIthSelectionSet(int index, Id& set) override;
  KVORResult GetSelectionSetState(const Id& set, bool& current) override;
  KVORResult GetNoEntitiesForSelectionSet(const Id& set, int& count) override;
  KVORResult GetIthEntityFromSelectionSet(const Id& set, int index, Id& member) override;

  KVORResult GetNumberLayerFilters(int& count) override;
  KVORResult GetIthLayerFilter(int index, Id& filter) override;
  KVORResult GetNumberOfLayersInLayerFilter(const Id& filter, int& count) override;
  KVORResult GetIthLayerInLayerFilter(const Id& filter, int index, int& layer) override;
  KVORResult GetLayerFilterType(const Id& filter, KVOR_LayerFilterType& type) override;
  KVORResult GetLayerFilterName(const Id& filter, KVORString& name) override;
  KVORResult GetIsLayerFilterCurrent(const Id& filter, bool& current) override;

  KVORResult GetNumberOfGroups(int& count) override;
  KVORResult GetIthGroup(int index, Id& group) override;
  KVORResult GetNoEntitiesInGroup(const Id& group, int& count) override;
  KVORResult GetIthEntityFromGroup(const Id& group, int index, Id& member) override;
  bool IsGroup(const Id& id) override;

 private:
  /// Fails, leaving `id` alone, for null.
  KVORResult Identify(const ENTITY* entity, std::string_view type, std::string_view className,
                      Id& id) const;
  /// Listed once, since the toolkit asks for them one by one. Empty for what is no collection.
  const ENTITY_LIST& MembersOf(const Id& collection);

  ENTITY_LIST coordinateSystems_;
  ENTITY_LIST selectionSets_;
  ENTITY_LIST layerFilters_;
  KVORQelmAttributeExporter attributes_;
  ENTITY_LIST collections_;
  std::unordered_map<const ENTITY*, ENTITY_LIST> members_;
};
