#pragma once

#include <array>
#include <string_view>

#include "toolkit/base/identifier.h"
#include "toolkit/translation/properties.h"
#include "toolkit/translation/representation.h"

/// How a layer filter chooses its layers.
enum class KVOR_LayerFilterType { AllLayers = 0, NoLayers = 1, ListedLayers = 2 };

/// What a document holds beside its shapes; nothing unless a connector answers.
class KVORDocumentFeatureExporter : public KVORExportRepresentation {
 public:
  static constexpr std::string_view KVORDocumentFeatureTypeWorkingCoordinateSystem =
      "WorkingCoordinateSystem";
  static constexpr std::string_view KVORDocumentFeatureTypeSelectionSet = "SelectionSet";
  static constexpr std::string_view KVORDocumentFeatureTypeLayerFilter = "LayerFilter";
  static constexpr std::string_view KVORDocumentFeatureTypeSelectedEntity = "SelectedEntity";
  static constexpr std::string_view KVORDocumentFeatureTypeAssociativeGroup = "AssociativeGroup";

  using KVORExportRepresentation::KVORExportRepresentation;

  KVORRepType GetType() const override { return kKVORRepTypeDocumentFeature; }

  // Working coordinate systems. A transform is nine matrix values, then three of translation.
  virtual KVORResult GetNumberOfWorkingCoordinateSystems(int&) { return KVOR_RESULT_FAILURE; }
  virtual KVORResult GetWorkingCoordinateSystemAt(int, KVORIdentifier&) {
    return KVOR_RESULT_FAILURE;
  }
  virtual KVORResult GetTransformFromWorkingCoordinateSystem(const KVORIdentifier&,
                                                             std::array<double, 12>&,
                                                             double& /*scale*/) {
    return KVOR_RESULT_FAILURE;
  }
  virtual KVORResult GetStateFromWorkingCoordinateSystem(const KVORIdentifier&, bool& /*active*/) {
    return KVOR_RESULT_FAILURE;
  }

  // Selection sets.
  virtual KVORResult GetNumberOfSelectionSets(int&) { return KVOR_RESULT_FAILURE; }
  virtual KVORResult GetIthSelectionSet(int, KVORIdentifier&) { return KVOR_RESULT_FAILURE; }
  virtual KVORResult GetSelectionSetState(const KVORIdentifier&, bool& /*current*/) {
    return KVOR_RESULT_FAILURE;
  }
  virtual KVORResult GetNoEntitiesForSelectionSet(const KVORIdentifier&, int&) {
    return KVOR_RESULT_FAILURE;
  }
  virtual KVORResult GetIthEntityFromSelectionSet(const KVORIdentifier&, int, KVORIdentifier&) {
    return KVOR_RESULT_FAILURE;
  }

  // Layer filters.
  virtual KVORResult GetNumberLayerFilters(int&) { return KVOR_RESULT_FAILURE; }
  virtual KVORResult GetIthLayerFilter(int, KVORIdentifier&) { return KVOR_RESULT_FAILURE; }
  virtual KVORResult GetNumberOfLayersInLayerFilter(const KVORIdentifier&, int&) {
    return KVOR_RESULT_FAILURE;
  }
  virtual KVORResult GetIthLayerInLayerFilter(const KVORIdentifier&, int, int& /*layer*/) {
    return KVOR_RESULT_FAILURE;
  }
  virtual KVORResult GetLayerFilterType(const KVORIdentifier&, KVOR_LayerFilterType&) {
    return KVOR_RESULT_FAILURE;
  }
  virtual KVORResult GetLayerFilterName(const KVORIdentifier&, KVORString&) {
    return KVOR_RESULT_FAILURE;
  }
  virtual KVORResult GetIsLayerFilterCurrent(const KVORIdentifier&, bool&) {
    return KVOR_RESULT_FAILURE;
  }
  virtual KVORResult GetCurrentLayer(int&) { return KVOR_RESULT_FAILURE; }

  // Associative groups.
  virtual KVORResult GetNumberOfGroups(int&) { return KVOR_RESULT_FAILURE; }
  virtual KVORResult GetIthGroup(int, KVORIdentifier&) { return KVOR_RESULT_FAILURE; }
  virtual KVORResult GetNoEntitiesInGroup(const KVORIdentifier&, int&) {
    return KVOR_RESULT_FAILURE;
  }
  virtual KVORResult GetIthEntityFromGroup(const KVORIdentifier&, int, KVORIdentifier&) {
    return KVOR_RESULT_FAILURE;
  }
  virtual bool IsGroup(const KVORIdentifier&) { return false; }

  // Notes.
  virtual KVORResult GetNumberOfNotes(int&) { return KVOR_RESULT_FAILURE; }
  virtual KVORResult GetIthNote(int, KVORIdentifier&) { return KVOR_RESULT_FAILURE; }
  virtual KVORResult GetNameOfNote(const KVORIdentifier&, KVORString&) {
    return KVOR_RESULT_FAILURE;
  }
  virtual KVORResult GetNumberOfParametersInNote(const KVORIdentifier&, int&) {
    return KVOR_RESULT_FAILURE;
  }
  virtual KVORResult GetIthParameterFromNote(const KVORIdentifier&, int, KVORIdentifier&) {
    return KVOR_RESULT_FAILURE;
  }
  virtual KVORResult GetParameterInfo(const KVORIdentifier&, KVORProperty&) {
    return KVOR_RESULT_FAILURE;
  }

  // Sets of user properties.
  virtual KVORResult GetNumberOfUserProperties(int&) { return KVOR_RESULT_FAILURE; }
  virtual KVORResult GetIthUserProperties(int, KVORIdentifier&) { return KVOR_RESULT_FAILURE; }
  virtual KVORResult GetNameOfUserProperties(const KVORIdentifier&, KVORString&) {
    return KVOR_RESULT_FAILURE;
  }
  virtual KVORResult GetNumberOfUserProperty(const KVORIdentifier&, int&) {
    return KVOR_RESULT_FAILURE;
  }
  virtual KVORResult GetIthUserProperty(const KVORIdentifier&, int, KVORIdentifier&) {
    return KVOR_RESULT_FAILURE;
  }
  virtual KVORResult GetUserPropertyInfo(const KVORIdentifier&, KVORProperty&) {
    return KVOR_RESULT_FAILURE;
  }

  // The document's material, whose parameters `GetParameterInfo` reads, and its measures.
  virtual KVORResult GetNumberOfMaterialPropertyParams(int&) { return KVOR_RESULT_FAILURE; }
  virtual KVORResult GetIthMaterialPropertyParam(int, KVORIdentifier&) {
    return KVOR_RESULT_FAILURE;
  }
  virtual KVORResult GetValidationProperties(KVORValidationProperties&) {
    return KVOR_RESULT_FAILURE;
  }
};

/// Builds document features. It runs after the B-rep import, whose links lead it to the members.
class KVORDocumentFeatureImporter : public KVORImportRepresentation {
 public:
  using KVORImportRepresentation::KVORImportRepresentation;

  KVORRepType GetType() const override { return kKVORRepTypeDocumentFeature; }
};
