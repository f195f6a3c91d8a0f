#pragma once

#include "toolkit/base/identifier.h"
#include "toolkit/translation/representation.h"

/// Builds bodies from any connector's `KVORBRepExporter`.
class KVORBRepImporter : public KVORImportRepresentation {
 public:
  using KVORImportRepresentation::KVORImportRepresentation;

  KVORRepType GetType() const override { return kKVORRepTypeBRep; }
};

/// A B-rep importer that gathers bodies, and can say what it made from a source entity.
class KVORDefaultBRepImporter : public KVORBRepImporter {
 public:
  using KVORBRepImporter::KVORBRepImporter;

  /// Takes a native body into the translation.
  virtual bool AddBody(void* body) = 0;
  /// Appends to `created` what was made from `source`.
  virtual KVORResult GetEntityCreatedFrom(const KVORIdentifier& source,
                                          KVORIdentifiers& created) = 0;
};
