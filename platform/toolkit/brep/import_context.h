#pragma once

#include <string_view>

#include "toolkit/base/memory.h"
#include "toolkit/base/morph.h"
#include "toolkit/brep/progress.h"

class KVORDocument;

/// The two documents of an import, and the morph that takes source lengths to target units.
class Gk_ImportContext : public KVORMemoryManaged {
 public:
  /// The morph is the identity unless both documents state their unit.
  Gk_ImportContext(KVORDocument* target, KVORDocument* source);

  KVORDocument* GetTargetDocument() const { return target_; }
  KVORDocument* GetSourceDocument() const { return source_; }
  const KVORMorph3D& GetMorph() const { return morph_; }

  /// The connector types that the import machine is asked with.
  std::string_view GetTargetType() const;
  std::string_view GetSourceType() const;
  /// The import machine's observer of one kind of entity, for these documents.
  Gk_ObsWraper FetchObserver(std::string_view entityName) const;

 private:
  KVORDocument* target_;
  KVORDocument* source_;
  KVORMorph3D morph_;
};
