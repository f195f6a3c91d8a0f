#include "toolkit/translation/connector_library.h"

#include <dlfcn.h>

#include "toolkit/base/exceptions.h"

namespace {

/// The folder of this library, with its last slash.
std::string ownFolder() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&ownFolder), &info) == 0 || !info.dli_fname) return {};
  const std::string path = info.dli_fname;
  return path.substr(0, path.rfind('/') + 1);
}

/// The program itself, when it carries `marker` among its dynamic symbols.
void* programCarrying(const char* marker) {
  void* program = dlopen(nullptr, RTLD_NOW);
  if (program && dlsym(program, marker)) return program;
  return nullptr;
}

}  // namespace

KVORConnectorLibrary::KVORConnectorLibrary(const std::string& fileName, const char* marker)
    : handle_(programCarrying(marker)) {
  if (handle_) return;
  handle_ = dlopen((ownFolder() + fileName).c_str(), RTLD_NOW);
  if (handle_) return;
  const std::string reason = dlerror();
  handle_ = dlopen(fileName.c_str(), RTLD_NOW);
  if (!handle_) throw KVORConnectorError("cannot open the connector: " + reason);
}

void* KVORConnectorLibrary::FindSymbol(const char* name) const { return dlsym(handle_, name); }

KVORHandle<KVORRepresentation> KVORConnectorLibrary::Create(const char* factoryName,
                                                            KVORDocument* document) const {
  const auto factory = reinterpret_cast<KVORRepresentationFactory>(FindSymbol(factoryName));
  if (!factory) return {};
  void* made = nullptr;
  if (KVORResult(factory(document, &made)).IsFailure()) throw KVORAllocException();
  return static_cast<KVORRepresentation*>(made);
}
