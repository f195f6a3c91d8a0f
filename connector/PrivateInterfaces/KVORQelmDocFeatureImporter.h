#pragma once

#include <optional>

#include "KVORQelmLayerGroupTable.h"
#include "kernel/state/entity_list.h"
#include "toolkit/translation/document_features.h"

class ZEQCOLLECTION;

/// Builds a source's coordinate systems, selection sets, layer filters, groups and properties in a
/// QELM document. The bodies must have been imported first: members are found by their links.
class KVORQelmDocFeatureImporter : public KVORDocumentFeatureImporter {
 public:
  using KVORDocumentFeatureImporter::KVORDocumentFeatureImporter;
  ~KVORQelmDocFeatureImporter() override;

  KVORResult SetExporterOptions(KVORExportRepresentation* source) override {
    return kvorResultOf(source);
  }
  /// `KVOR_RESULT_NOTHING_TRANSLATED` when the source has properties at most.
  KVORResult Import(KVORExportRepresentation* source) override;
  /// Hands what was made to the document, and fills the summary.
  KVORResult PostProcess() override;

 private:
  using Source = KVORDocumentFeatureExporter;

  void ScanTargetGroups();
  // Each of these four gives the number of such features in the source.
  int ImportWorkingCoordinateSystems(Source& source, KVORAttributeExporter* attributes);
  int ImportSelectionSets(Source& source, KVORAttributeExporter* attributes);
  int ImportLayerFilters(Source& source, KVORAttributeExporter* attributes);
  int ImportAssociativeGroups(Source& source);
  void ImportNotes(Source& source);
  void ImportUserProperties(Source& source);
  void ImportMaterial(Source& source);
  void ImportValidationProperties(Source& source);

  void ImportWorkingCoordinateSystem(Source& source, const KVORIdentifier& id,
                                     KVORAttributeExporter* attributes);
  void ImportSelectionSet(Source& source, const KVORIdentifier& id,
                          KVORAttributeExporter& attributes);
  ZEQGROUP* FindSelectionSet(const KVORString& name) const;
  void Select(ENTITY* entity, ZEQGROUP* set);
  /// Null for a group without members. `entered` lists the groups that are being read.
  ZEQCOLLECTION* MakeGroupCollection(Source& source, const KVORIdentifier& group,
                                     VOID_LIST& entered);
  /// The first entity that was made from a source entity, or null.
  ENTITY* CreatedFrom(const KVORIdentifier& source) const;
  /// Holds the document's material and measures; made when first needed.
  ZEQCOLLECTION* ExtraCollection();
  /// Everything that belongs in the document, in order.
  ENTITY_LIST Features() const;

  ENTITY_LIST selectionSets_;
  ENTITY_LIST coordinateSystems_;
  KVORQelmGroupList filters_;
  std::optional<KVORQelmLayerGroupTable> layers_;
  ENTITY_LIST separatedBodyGroups_;
  ENTITY_LIST groups_;
  ENTITY_LIST notes_;
  ENTITY_LIST userProperties_;
  ZEQCOLLECTION* extra_ = nullptr;
};
