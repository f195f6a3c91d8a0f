#pragma once

#include <functional>
#include <optional>
#include <unordered_map>

#include "toolkit/base/hash_map.h"
#include "toolkit/base/identifier.h"
#include "toolkit/base/result.h"
#include "toolkit/translation/properties.h"

class ENTITY;
class ENTITY_LIST;
class KVORAttributeExporter;
class KVORDocumentFeatureExporter;
class ZEQGROUP;

/// An entity's membership of a source layer, with what the source says of that layer.
struct KVORQelmLayerGroupRecord {
  bool current = false;
  std::optional<KVORColor> color{};
  ENTITY* entity = nullptr;
  int layer = -1;
  KVORString name{};
};

/// The places of entities in the order in which they would have been made in turn.
using KVORQelmSourceRanks = std::unordered_map<const ENTITY*, long>;

/// The place of `entity`; -1 for one that has none, so that it goes ahead of the rest.
inline long rankIn(const KVORQelmSourceRanks& ranks, const ENTITY* entity) {
  const auto found = ranks.find(entity);
  return found == ranks.end() ? -1L : found->second;
}

/// The kernel groups that stand for a source's layers, by number and name, whatever the name's
/// case. Groups are made and changed on the main thread only; other threads defer.
class KVORQelmLayerGroupTable {
 public:
  using Groups = KVORDynamicArray<ZEQGROUP*>;
  /// False for a group that is still to take its name, colour and state from the source.
  using LayerAttributeMap = KVORHashMap<ZEQGROUP*, bool>;

  /// Null when there is none, or it has been lost.
  ZEQGROUP* FindLayerGroup(int layer, const KVORString& name) const;
  /// A layer keeps its first group.
  void InsertLayerGroup(int layer, const KVORString& name, ZEQGROUP* group);
  void AddExistingLayerGroup(ZEQGROUP* group);
  /// The layer groups among a document's root entities.
  void AddExistingLayerGroups(const ENTITY_LIST& roots);
  void SetLayerAttMap(const LayerAttributeMap& described) { described_ = described; }

  /// Puts the entity into the group of its source layer, unless that is its parent's:
  /// `excludedLayer`, under the name `expectedName`. With `defer` any thread may call it, and the
  /// entity waits for `FlushPendingLayerGroups`.
  KVORResult AddEntityToLayerGroup(ENTITY* entity, const KVORIdentifier& id,
                                   KVORAttributeExporter* source, int excludedLayer,
                                   const KVORString& expectedName, bool defer);
  KVORResult CreateLayerGroup(const KVORQelmLayerGroupRecord& record);
  KVORResult FlushPendingLayerGroups();
  /// Orders the entities that wait for the flush by their rank, those of one rank as they came.
  void OrderPendingLayerGroups(const std::function<long(const ENTITY*)>& rankOf);

  /// Makes `group` the source's layer of that number.
  KVORResult RegisterSourceLayerGroup(ZEQGROUP* group, int layer, KVORAttributeExporter* source);

  /// Those that have not been lost, in the order of their entering.
  Groups GetGroups() const;

 private:
  Groups groups_;
  LayerAttributeMap described_;
  KVORHashMap<KVORString, ZEQGROUP*> groupsByKey_;
  std::vector<KVORQelmLayerGroupRecord> pending_;
};

/// The groups that stand for a source's layer filters, and the layers made only for their sake.
class KVORQelmGroupList {
 public:
  using Groups = KVORQelmLayerGroupTable::Groups;

  KVORResult ImportLayerFilters(KVORDocumentFeatureExporter& features,
                                KVORAttributeExporter* attributes, KVORQelmLayerGroupTable& table);
  /// Gives every numbered layer of the table to the first filter that stands for all layers.
  KVORResult FillAllLayersFilter(const KVORQelmLayerGroupTable& table);

  int GetNumberOfFilters() const { return filters_.count(); }
  const Groups& GetFilters() const { return filters_; }
  const Groups& GetLayers() const { return layers_; }

 private:
  ZEQGROUP* FindOrCreateLayerFilter(KVORDocumentFeatureExporter& features,
                                    const KVORIdentifier& filter);
  ZEQGROUP* FindOrCreateLayer(int layer, KVORAttributeExporter* attributes,
                              KVORQelmLayerGroupTable& table);

  Groups filters_;
  Groups layers_;
};
