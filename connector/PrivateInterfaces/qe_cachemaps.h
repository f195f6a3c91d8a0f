#pragma once

#include <memory>

#include "qe_tags.h"
#include "toolkit/base/hash_map.h"

/// What the export walk asks of a body again and again. It is not refreshed when the body changes.
struct KVORQEBodyCacheData {
  /// A null body leaves it empty.
  void fill(const Qe_BodyTag* body);

  KVORDynamicArray<Qe_FaceTag*> faces;
  KVORDynamicArray<Qe_EdgeTag*> edges;
  /// Without dot edges.
  KVORDynamicArray<Qe_EdgeTag*> wireEdges;
  KVORDynamicArray<Qe_VertexTag*> vertices;
  KVORDynamicArray<Qe_VertexTag*> dotVertices;
  KVORDynamicArray<Qe_VertexTag*> wireVertices;
  /// Those whose first shell has a face.
  KVORDynamicArray<Qe_LumpTag*> lumps;
};

/// The same for a lump or a shell.
struct KVORQELumpCacheData {
  void fillFromLump(const Qe_LumpTag* lump);
  void fillFromShell(const Qe_ShellTag* shell);

  KVORDynamicArray<Qe_FaceTag*> faces;
  KVORDynamicArray<Qe_EdgeTag*> edges;
  bool closed = true;
  bool hasSheetFace = false;
};

/// Owns a record for each of some tags. It has no lock: it must not change while it is read.
template <class Tag, class Record>
class KVORQERecordMap {
 public:
  /// Null when the tag has no record.
  const Record* get(const Tag* tag) const {
    const int slot = records_.empty() ? -1 : records_.find(tag);
    return slot >= 0 ? records_.valueAt(slot).get() : nullptr;
  }
  /// Keeps a record that the tag has already.
  void add(const Tag* tag, Record record) {
    records_.add(tag, std::make_unique<Record>(std::move(record)));
  }
  void remove(const Tag* tag) { records_.remove(tag); }
  void clear() { records_.clear(); }
  int count() const { return records_.count(); }

 private:
  KVORHashMap<const Tag*, std::unique_ptr<Record>> records_;
};

using KVORQECacheMap = KVORQERecordMap<Qe_BodyTag, KVORQEBodyCacheData>;
using KVORQEShellCacheMap = KVORQERecordMap<Qe_ShellTag, KVORQELumpCacheData>;
using KVORQELumpCacheMap = KVORQERecordMap<Qe_LumpTag, KVORQELumpCacheData>;
