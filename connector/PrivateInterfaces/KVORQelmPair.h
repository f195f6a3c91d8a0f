#pragma once

#include <vector>

#include "toolkit/base/hash_map.h"

class KVORBRepExporter;
class KVORQelmBRepCreator;

/// A source topology item and the kernel entity made for it. Each kind of pair has `Link`, which
/// ties the new entity to its neighbours, and most have `BuildGeometry`, which runs once all the
/// topology exists.
template <class KernelEntity>
class KVORQelmPair {
 public:
  using Entity = KernelEntity;

  KVORQelmPair(KVORQelmBRepCreator& creator, KVORBRepExporter& exporter, KVORIdentifier source,
               Entity* entity)
      : creator_(&creator), exporter_(&exporter), source_(std::move(source)), entity_(entity) {}

  const KVORIdentifier& GetIdentifier() const { return source_; }
  /// Never null.
  Entity* GetEntity() const { return entity_; }

 protected:
  KVORQelmBRepCreator* creator_;
  KVORBRepExporter* exporter_;
  KVORIdentifier source_;
  Entity* entity_;
};

/// Pairs are keyed by the whole identifier: a source may give two items one pointer.
struct KVORIdentifierKeyItem {
  static constexpr auto hash = KVORIdentifierHash;
  static bool equal(const KVORIdentifier& a, const KVORIdentifier& b) { return a == b; }
};

/// Makes one kernel entity for each source item of a kind, however often the item is reached. The
/// pairs are walked in the order in which they were made, so that an import repeats exactly.
template <class Pair>
class KVORQelmPairFactory {
 public:
  using Entity = typename Pair::Entity;

  KVORQelmPairFactory(KVORQelmBRepCreator& owner, KVORBRepExporter& exporter)
      : owner_(owner), exporter_(exporter) {}

  /// Null when no pair has been made for the item.
  Entity* find(const KVORIdentifier& source) const { return entities_.get(source); }

  /// A new pair is entered first and then linked, which may make its neighbours in turn.
  Entity* findOrCreate(const KVORIdentifier& source) {
    if (Entity* known = find(source)) return known;
    const Pair pair = CreatePair(source);
    entities_.add(source, pair.GetEntity());
    pairs_.push_back(pair);
    pair.Link();
    return pair.GetEntity();
  }

  int count() const { return static_cast<int>(pairs_.size()); }
  const Pair& operator[](int index) const { return pairs_[index]; }
  auto begin() const { return pairs_.begin(); }
  auto end() const { return pairs_.end(); }

 private:
  /// With a new, empty kernel entity, of the kind that the pair's `MakeEntity` chooses if it has
  /// one.
  Pair CreatePair(const KVORIdentifier& source) const {
    if constexpr (requires { Pair::MakeEntity(owner_, source); }) {
      return {owner_, exporter_, source, Pair::MakeEntity(owner_, source)};
    } else {
      return {owner_, exporter_, source, new Entity()};
    }
  }

  KVORQelmBRepCreator& owner_;
  KVORBRepExporter& exporter_;
  KVORHashMap<KVORIdentifier, Entity*, KVORIdentifierKeyItem> entities_;
  std::vector<Pair> pairs_;
};
