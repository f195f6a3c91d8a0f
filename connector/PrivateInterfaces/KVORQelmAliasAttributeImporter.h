#pragma once

#include "toolkit/base/identifier.h"
#include "toolkit/base/result.h"

class ENTITY;
class KVORAttributeExporter;

/// With `XQelm_UseAttributeImporter` on, marks a new entity with the source system's own object and
/// gives it that object's aliases. One thread uses it at a time.
class KVORQelmAliasAttributeImporter {
 public:
  KVORQelmAliasAttributeImporter() { ReadOptions(); }

  /// Fails for null.
  KVORResult SetSourceAttributeExporter(KVORAttributeExporter* source);
  KVORResult Import(const KVORIdentifier& source, ENTITY* made);

 private:
  void ReadOptions();
  KVORResult AttachSourceObject(const KVORIdentifier& source, ENTITY* made);
  void ImportAliases(ENTITY* made);

  KVORAttributeExporter* source_ = nullptr;
  bool skip_ = true;
};
