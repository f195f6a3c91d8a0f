#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "toolkit/translation/representation.h"

/// The signature of a connector's factories, which have C linkage. One stores a new exporter or
/// importer, or null, and returns a result code. The object starts with its `KVORRepresentation`.
using KVORRepresentationFactory = std::uint32_t (*)(KVORDocument* document, void** made);

/// A connector's shared library could not be opened.
class KVORConnectorError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// A connector's shared library. Once opened it stays loaded, since the entities that it makes
/// outlive a translation.
class KVORConnectorLibrary {
 public:
  /// A program that carries the connector in itself, as its `marker` symbol shows, is used as it
  /// stands; otherwise the library is looked for beside the toolkit's own libraries, then on the
  /// loader's path. Throws `KVORConnectorError`.
  KVORConnectorLibrary(const std::string& fileName, const char* marker);

  /// Null when the library exports no such symbol.
  void* FindSymbol(const char* name) const;
  /// Calls a factory; empty when there is none of that name. Throws `KVORAllocException` when the
  /// factory fails.
  KVORHandle<KVORRepresentation> Create(const char* factoryName, KVORDocument* document) const;

 private:
  void* handle_;
};
