#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "toolkit/base/unit.h"
#include "toolkit/translation/rep_linker.h"
#include "toolkit/translation/representation.h"

/// A document's model as its own system holds it, and the name of that form.
struct KVORNativeData {
  void* pointer = nullptr;
  std::string_view type;
};

/// A model in some system's format. A connector takes part in translations through a class derived
/// from this one, which makes its exporters and importers.
class KVORDocument : public KVORReferenceCount {
 public:
  /// `typeName` names the format ("QELM"), `xType` its connector ("XQelm").
  KVORDocument(std::string typeName, std::string xType)
      : typeName_(std::move(typeName)), xType_(std::move(xType)) {}

  const std::string& GetTypeName() const { return typeName_; }
  const std::string& GetXType() const { return xType_; }
  void SetXType(std::string xType) { xType_ = std::move(xType); }

  /// Nothing when the document states no unit.
  std::optional<KVORUnit> GetUnit() const { return unit_; }
  void SetUnit(std::optional<KVORUnit> unit) { unit_ = unit; }

  /// The system that made the model; may be empty.
  const KVORString& GetProductName() const { return productName_; }
  void SetProductName(KVORString name) { productName_ = std::move(name); }

  /// What the "Header" representation answers.
  KVOROptions& GetHeaderProperties() { return header_; }

  virtual KVORNativeData GetNativeData() { return {}; }
  /// Whether the native entities go when the document does; they do unless told otherwise.
  virtual void SetOwnsNativeData(bool) {}

  /// The tolerance of an edge or vertex: 0 when it is precise, nothing when the document cannot
  /// tell.
  virtual std::optional<double> GetTolerance(const KVORIdentifier&) const { return std::nullopt; }

  /// The converter that is translating from or to this document, or null.
  KVORConverter* GetTranslationContext() const { return context_; }
  /// What this document's entities were made from.
  KVORRepLinker* GetRepLinker() { return &linker_; }

  /// The aspects that a translation of this document covers, in order: by default "BRep" and
  /// "DocumentFeature", as far as both documents have them.
  virtual std::vector<KVORRepType> GetPartRepresentations() const;
  /// A new exporter or importer; empty when the connector has none of that type.
  virtual KVORExportRepresentationHandle GetExportRep(KVORRepType type);
  virtual KVORImportRepresentationHandle GetImportRep(KVORRepType type);

 protected:
  friend KVORConverter;
  /// A translation from or to this document has ended: it forgets the entities that were lost.
  virtual void TranslationEnded() {}
  /// No translation is running any more, so what was lost may be freed.
  virtual void ReleaseLostEntities() {}

 private:
  std::string typeName_;
  std::string xType_;
  std::optional<KVORUnit> unit_;
  KVORString productName_;
  KVOROptions header_;
  KVORConverter* context_ = nullptr;
  KVORRepLinker linker_;
};

using KVORDocumentHandle = KVORHandle<KVORDocument>;

struct KVORDocumentUtils {
  /// Empty for a null document.
  static std::string_view GetXType(const KVORDocument* document) {
    return document ? std::string_view(document->GetXType()) : std::string_view();
  }
  /// Where the store keeps the internal option `name` of the document's connector.
  static std::string GetOptionPath(const KVORDocument& document, std::string_view name);
};

/// Makes documents by the name of their format.
class KVORDocumentFactory {
 public:
  using Maker = std::function<KVORDocumentHandle(KVORNativeData)>;

  static void Register(std::string typeName, Maker maker);
  /// A document on `native`, or an empty one. An empty handle for an unknown format.
  static KVORDocumentHandle CreateDocument(std::string_view typeName, KVORNativeData native = {});
};

/// A document as the converter's clients hold it.
class ZEQIDocumentImpl {
 public:
  explicit ZEQIDocumentImpl(KVORDocumentHandle document) : document_(std::move(document)) {}
  ZEQIDocumentImpl(std::string_view typeName, void* native, std::string_view nativeType)
      : document_(KVORDocumentFactory::CreateDocument(typeName, {native, nativeType})) {}

  KVORDocument* GetDocument() const { return document_; }
  KVORDocumentHandle DetachDocument() { return std::exchange(document_, {}); }

 private:
  KVORDocumentHandle document_;
};
