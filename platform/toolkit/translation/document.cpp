#include "toolkit/translation/document.h"

#include <map>

namespace {

std::map<std::string, KVORDocumentFactory::Maker, std::less<>>& makers() {
  static std::map<std::string, KVORDocumentFactory::Maker, std::less<>> registered;
  return registered;
}

}  // namespace

std::vector<KVORRepType> KVORDocument::GetPartRepresentations() const {
  return {kKVORRepTypeBRep, kKVORRepTypeDocumentFeature};
}

KVORExportRepresentationHandle KVORDocument::GetExportRep(KVORRepType type) {
  if (type == kKVORRepTypeHeader) return new KVORHeaderExporter(this);
  return {};
}

KVORImportRepresentationHandle KVORDocument::GetImportRep(KVORRepType) { return {}; }

std::string KVORDocumentUtils::GetOptionPath(const KVORDocument& document, std::string_view name) {
  // "XInventor" documents hold QELM models, and share that connector's options.
  const std::string xType = document.GetXType() == "XInventor" ? "XQelm" : document.GetXType();
  return "/" + xType + "/" + std::string(name);
}

void KVORDocumentFactory::Register(std::string typeName, Maker maker) {
  makers()[std::move(typeName)] = std::move(maker);
}

KVORDocumentHandle KVORDocumentFactory::CreateDocument(std::string_view typeName,
                                                       KVORNativeData native) {
  const auto found = makers().find(typeName);
  return found != makers().end() ? found->second(native) : KVORDocumentHandle();
}
