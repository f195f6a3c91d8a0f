#pragma once

#include <optional>

#include "kernel/state/entity_list.h"
#include "toolkit/assembly/assembly_importer.h"
#include "toolkit/base/hash_map.h"
#include "toolkit/qelm/qelm_document.h"

class ZEQCOLLECTION;

/// Imports an assembly flat. Each definition is translated once, into a document of its own; every
/// instance but the last gets copies of its entities, and the last takes the entities themselves.
class KVORFlatQelmAssemblyImporter : public KVORDefaultAssemblyImporter {
 public:
  /// The members that feature collections are to get when the import ends. Until then they stay
  /// empty, so that a copy of a body does not bring a copy of them along.
  using PendingMembers = KVORHashMap<ZEQCOLLECTION*, ENTITY_LIST>;

  explicit KVORFlatQelmAssemblyImporter(KVORDocument* document);
  ~KVORFlatQelmAssemblyImporter() override;

  KVORResult InitializeOptions() override;
  KVORResult ProcessUserOptions() override;
  KVORResult SetRequiredOptions(const KVOROptions& required) override;
  KVORResult SetExporterOptions(KVORExportRepresentation* source) override;
  /// `KVOR_RESULT_INVALID_IDENTIFIER` for a source that is no assembly.
  KVORResult Import(KVORExportRepresentation* source) override;
  KVORResult PostProcess() override;
  /// A part or component that fails does not stop the others.
  KVORResult ImportAssembly(KVORAssemblyExporter* source) override;

 private:
  using Id = KVORIdentifier;

  /// One instance of a definition.
  struct Component {
    Id id, definition;
    bool isAssembly = false;
  };

  std::optional<Component> ComponentOf(const Id& id) const;
  std::optional<Component> RootAt(int index) const;
  std::vector<Component> ComponentsOf(const Id& definition) const;

  void CountInstances(int rootCount);
  void CountDefinitionInstances(const Component& component);
  /// Counts a use of the definition, and tells whether more are to come.
  bool UpdateInstanceUse(const Id& definition);

  /// Sets `placedAny` when it places something in the target.
  KVORResult ImportRoot(const Component& root, bool& placedAny);
  /// Adds to `parent` an instance of the component's definition, which is translated if need be.
  KVORResult ImportComponent(const Component& component, KVORQelmDocument& parent,
                             ENTITY_LIST& placed);
  KVORResult ImportDefinition(const Component& component, KVORQelmDocumentHandle& translated);
  KVORResult ImportPartDefinition(const Id& definition, KVORQelmDocumentHandle& translated);
  KVORResult TranslatePart(const Id& definition, KVORQelmDocumentHandle& translated);
  KVORResult ImportAssemblyDefinition(const Id& definition, KVORQelmDocumentHandle& translated);
  /// Fails, placing nothing, unless a body is placed.
  KVORResult FlattenComponent(KVORQelmDocument& definition, const Component& component, bool copy,
                              ENTITY_LIST& placed);
  /// Notes the document's selection sets and layers, which all instances share.
  void CollectFreeEntities(KVORQelmDocument& document);

  void ImportAssemblyFeatures(const Id& definition, KVORQelmDocument& target);
  ENTITY_LIST ConvertFeatureBodies(KVORAssemblyFeatureExporter& features, const Id& feature);
  ENTITY_LIST CollectFeatureTargetBodies(KVORAssemblyFeatureExporter& features,
                                         const Id& feature) const;
  void MakeFeatureCollection(const ENTITY_LIST& tools, const ENTITY_LIST& targets,
                             KVORQelmDocument& target);
  void AddCollectedEntitiesToCollections();
  void TransferAssemblyAttributes(const Id& owner, KVORQelmDocument& target) const;
  KVORAttributeExporter* SourceAttributes() const;

  KVORQelmDocument* document_;
  KVORAssemblyExporter* source_ = nullptr;
  std::optional<Component> firstRoot_;
  double unitScale_ = 1;
  ENTITY_LIST selectionSets_;
  ENTITY_LIST layers_;
  KVORHashMap<Id, KVORQelmDocumentHandle> definitions_;
  KVORHashList<Id> definitionsBeingImported_;
  KVORHashMap<Id, int> instanceTotals_;
  KVORHashMap<Id, int> instanceUses_;
  int partCounter_ = 0;
  KVORHashMap<Id, ENTITY_LIST> componentBodies_;
  PendingMembers pendingMembers_;
};
