#pragma once

#include <optional>
#include <string_view>

#include "toolkit/base/options.h"
#include "toolkit/base/reference.h"
#include "toolkit/base/result.h"
#include "toolkit/translation/summary.h"

class KVORAttributeExporter;
class KVORConverter;
class KVORDocument;

/// The aspect of a document that a representation covers.
using KVORRepType = std::string_view;
inline constexpr KVORRepType kKVORRepTypeAssembly = "Assembly";
inline constexpr KVORRepType kKVORRepTypeBRep = "BRep";
inline constexpr KVORRepType kKVORRepTypeDocumentFeature = "DocumentFeature";
inline constexpr KVORRepType kKVORRepTypeHeader = "Header";

/// One aspect of a document, as a connector reads or builds it.
class KVORRepresentation : public KVORReferenceCount {
 public:
  /// The document is borrowed, and may be null.
  explicit KVORRepresentation(KVORDocument* document) : document_(document) {}

  virtual KVORRepType GetType() const = 0;
  virtual bool IsExporter() const = 0;
  KVORDocument* GetDocument() const { return document_; }
  /// The converter that is translating the document; null outside a translation.
  KVORConverter* GetTranslationContext() const;

  virtual KVORResult InitializeOptions() { return KVOR_RESULT_SUCCESS; }
  /// What has been set through `SetOption`.
  const KVOROptions& GetOptions() const { return options_; }
  /// Sets an internal option, here and in the store under "/<document type>/<name>".
  virtual KVORResult SetOption(const KVORString& name, const KVORValue& value);
  /// An option that has been set through `SetOption`; `KVOR_RESULT_ABSENT` when there is none.
  virtual KVORResult GetOption(const KVORString& name, KVOROption*& option);
  /// The option that the user gave the translation under this name, or null.
  virtual const KVOROption* GetUserOption(std::string_view name) const;
  /// Maps the user's options to internal ones.
  virtual KVORResult ProcessUserOptions() { return KVOR_RESULT_SUCCESS; }
  /// Whether several threads may query at once.
  virtual bool IsThreadSafe() const { return false; }
  /// When the user gave the option `userName`, sets `internalName` to its value.
  void MapUserOption(std::string_view userName, const KVORString& internalName);

 private:
  KVORDocument* document_;
  KVOROptions options_;
};

/// Reads an aspect out of a document.
class KVORExportRepresentation : public KVORRepresentation {
 public:
  using KVORRepresentation::KVORRepresentation;

  bool IsExporter() const override { return true; }
  /// Adds the options that an importer of this data should have.
  virtual KVORResult GetRequiredOptions(KVOROptions&) { return KVOR_RESULT_SUCCESS; }
  virtual KVORResult GetAttributeExporter(KVORAttributeExporter*&) { return KVOR_RESULT_FAILURE; }
  /// Runs before the first query.
  virtual KVORResult DoPreProcess() { return KVOR_RESULT_SUCCESS; }
  /// Runs after the last.
  virtual KVORResult DoPostProcess() { return KVOR_RESULT_SUCCESS; }
};

/// The "Header" of a document: properties such as "PRODUCT_NAME".
class KVORHeaderExporter : public KVORExportRepresentation {
 public:
  using KVORExportRepresentation::KVORExportRepresentation;

  KVORRepType GetType() const override { return kKVORRepTypeHeader; }
  /// `KVOR_RESULT_ABSENT` when the document has no such property.
  virtual KVORResult GetProperty(std::string_view name, KVORString& value) const;
};

/// Builds an aspect of a document from another connector's exporter of it.
class KVORImportRepresentation : public KVORRepresentation {
 public:
  using KVORRepresentation::KVORRepresentation;

  bool IsExporter() const override { return false; }
  /// Null until `InitializeKVORImporterSummary` has made it.
  KVORDefaultImporterSummary* GetSummary() { return summary_ ? &*summary_ : nullptr; }
  /// The summary, made if there is none.
  KVORDefaultImporterSummary& InitializeKVORImporterSummary();

  /// Sets those of the source's required options that the user has not set.
  virtual KVORResult SetRequiredOptions(const KVOROptions& required);
  /// Tells the source how to deliver its data.
  virtual KVORResult SetExporterOptions(KVORExportRepresentation*) { return KVOR_RESULT_SUCCESS; }
  /// `source` is of this importer's type.
  virtual KVORResult Import(KVORExportRepresentation* source) = 0;
  virtual KVORResult PostProcess() { return KVOR_RESULT_SUCCESS; }

 private:
  std::optional<KVORDefaultImporterSummary> summary_;
};

using KVORExportRepresentationHandle = KVORHandle<KVORExportRepresentation>;
using KVORImportRepresentationHandle = KVORHandle<KVORImportRepresentation>;
