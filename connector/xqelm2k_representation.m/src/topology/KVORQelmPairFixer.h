#pragma once

#include <string_view>

#include "KVORQelmBRepCreator.h"
#include "kernel/topology/walk.h"

/// Gives every face, or every edge, of a creator its geometry, attributes and layer: on the calling
/// thread or, when its switch is set and there are enough of them, one to a task on the pool.
class KVORQelmPairCreationJob {
 public:
  virtual ~KVORQelmPairCreationJob() = default;

  /// Runs the job as a conversion stage. On the pool a kernel error fails its own item alone.
  KVORResult Run();

 protected:
  /// How faces and edges differ.
  struct Kind {
    std::string_view name;  ///< Of the stage, the observer and the progress events.
    std::string_view type;
    double weight;
    KVORQelmIdentityBit identityBit;
    KVORReleaseKind releaseKind;
    Gk_ProgressPhase& phase;
    bool parallelSwitch;
  };

  KVORQelmPairCreationJob(KVORQelmBRepCreator& creator, Kind kind, int layer, KVORString layerName);

  virtual int Count() const = 0;
  virtual const KVORIdentifier& SourceAt(int index) const = 0;
  /// Returns the entity.
  virtual ENTITY* BuildGeometryAt(int index) const = 0;
  virtual ENTITY* EntityAt(int index) const = 0;

 private:
  bool ShouldRunInParallel() const;
  KVORResult RunSequentially() const;
  KVORResult RunInParallel() const;
  KVORResult RunItem(int index) const;
  /// Ranks an entity by the place of its pair, as were the pairs made in turn.
  KVORQelmBRepImporter::SourceRank RankByPair() const;
  ENTITY* Create(int index, const KVORString& layerName) const;
  void ReportProgress(int done) const;

  KVORQelmBRepCreator& creator_;
  Kind kind_;
  int layer_;
  KVORString layerName_;
  Gk_ObsWraper observer_;
};

/// The job over the pairs of one factory.
template <class Pair>
class KVORQelmFactoryCreationJob : public KVORQelmPairCreationJob {
 protected:
  KVORQelmFactoryCreationJob(KVORQelmBRepCreator& creator, const KVORQelmPairFactory<Pair>& pairs,
                             Kind kind, int layer, KVORString layerName)
      : KVORQelmPairCreationJob(creator, kind, layer, std::move(layerName)), pairs_(pairs) {}

 private:
  int Count() const override { return pairs_.count(); }
  const KVORIdentifier& SourceAt(int index) const override { return pairs_[index].GetIdentifier(); }
  ENTITY* BuildGeometryAt(int index) const override {
    pairs_[index].BuildGeometry();
    return EntityAt(index);
  }
  ENTITY* EntityAt(int index) const override { return pairs_[index].GetEntity(); }

  const KVORQelmPairFactory<Pair>& pairs_;
};

/// `layer` and `layerName` are the source body's.
class KVORQelmFaceCreationJob : public KVORQelmFactoryCreationJob<KVORQelmFacePair> {
 public:
  KVORQelmFaceCreationJob(KVORQelmBRepCreator& creator, const KVORQelmFacePairFactory& faces,
                          int layer, KVORString layerName);
};

class KVORQelmEdgeCreationJob : public KVORQelmFactoryCreationJob<KVORQelmEdgePair> {
 public:
  KVORQelmEdgeCreationJob(KVORQelmBRepCreator& creator, const KVORQelmEdgePairFactory& edges,
                          int layer);
};
