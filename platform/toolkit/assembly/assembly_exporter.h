#pragma once

#include <array>

#include "toolkit/translation/document.h"

/// Where a component stands in its parent: a matrix by rows, each the image of an axis, then a
/// translation in the assembly's unit. The identity by default.
struct KVORAssemblyComponentTransform {
  std::array<double, 12> values{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  double scale = 1;
};

/// The features of an assembly, such as a cut through several of its components.
class KVORAssemblyFeatureExporter {
 public:
  using Id = KVORIdentifier;

  virtual ~KVORAssemblyFeatureExporter() = default;

  virtual KVORResult GetNumberOfFeatures(const Id& definition, int& count) = 0;
  virtual KVORResult GetFeatureAt(const Id& definition, int index, Id& feature) = 0;
  /// Puts the feature's tool bodies into its empty document.
  virtual KVORResult FillFeatureDocument(const Id& feature, const KVORDocumentHandle& document) = 0;
  virtual KVORResult GetNumberOfAffectedComponents(const Id& feature, int& count) = 0;
  virtual KVORResult GetAffectedComponentAt(const Id& feature, int index, Id& component) = 0;
};

/// An assembly's structure. A definition is a part or an assembly; a component is one instance of a
/// definition. A query that fails leaves its outputs as they were.
class KVORAssemblyExporter : public KVORExportRepresentation {
 public:
  using Id = KVORIdentifier;
  using KVORExportRepresentation::KVORExportRepresentation;

  KVORRepType GetType() const override { return kKVORRepTypeAssembly; }

  virtual KVORResult GetFeatureExporter(KVORAssemblyFeatureExporter*&) {
    return KVOR_RESULT_FAILURE;
  }
  virtual KVORResult GetNumberOfComponents(const Id& definition, int& count) = 0;
  virtual KVORResult GetNumberOfRoots(int& count) = 0;
  virtual KVORResult GetComponentAt(const Id& definition, int index, Id& component) = 0;
  virtual KVORResult GetRootAt(int index, Id& component) = 0;
  virtual KVORResult GetComponentName(const Id& component, KVORString& name) = 0;
  virtual KVORResult GetComponentTransform(const Id& component,
                                           KVORAssemblyComponentTransform& transform) = 0;
  virtual KVORResult GetComponentDefinition(const Id& component, Id& definition) = 0;
  virtual KVORResult GetDefinitionName(const Id& definition, KVORString& name) = 0;
  virtual KVORResult GetDefinitionTitle(const Id&, KVORString&) { return KVOR_RESULT_ABSENT; }

  /// The document in which `converter` is to find a part's or a feature's shapes, once filled.
  virtual KVORResult CreateDefinitionEmptyDocument(const Id& definition, KVORConverter& converter,
                                                   KVORDocumentHandle& document) = 0;
  /// `KVOR_RESULT_DEFINITION_NOT_FILLED` for a part that has nothing to give.
  virtual KVORResult FillDefinitionDocument(const Id& definition,
                                            const KVORDocumentHandle& document) = 0;
  virtual KVORResult ReleaseDefinitionDocument(const KVORDocumentHandle&) {
    return KVOR_RESULT_SUCCESS;
  }

  virtual KVORResult IsDefinitionAssembly(const Id& definition, bool& isAssembly) = 0;
  virtual KVORResult GetNumberOfParts(const Id& /*rootDefinition*/, int&) {
    return KVOR_RESULT_FAILURE;
  }
};
