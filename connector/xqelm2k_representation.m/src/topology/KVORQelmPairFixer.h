#pragma once

#include <atomic>
#include <string_view>
#include <vector>

#include "KVORQelmBRepCreator.h"
#include "kernel/topology/walk.h"

/// Gives every face, or every edge, of a creator its geometry, attributes and layer: on the calling
/// thread or, when its switch is set and there are enough of them, one to a task on the pool.
class KVORQelmPairCreationJob {
 public:
  virtual ~KVORQelmPairCreationJob() = default;

  /// Runs the job as a conversion stage. A kernel error or another exception fails its own item
  /// alone, on either road; each failed item is warned of, in item order, and fails the job.
  KVORResult Run();

 protected:
  /// How faces and edges differ.
  struct Kind {
    std::string_view name;  ///< Of the stage, the observer and the progress events.
    const char* entity;     ///< The kernel's name of what an item makes, for warnings.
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
  /// Whether the item's entity came out fit to be part of its body.
  virtual bool IsMadeAt(int index) const = 0;
  /// Why an item that is not made fails its body, for the warning: "... of the body `why`".
  virtual const char* WhyNotMadeAt(int index) const;
  KVORBRepExporter& GetExporter() const { return creator_.GetExporter(); }

 private:
  bool ShouldRunInParallel() const;
  /// Each gives whether every item was made.
  std::vector<bool> RunSequentially() const;
  std::vector<bool> RunInParallel() const;
  /// Makes one item on the calling thread; false when it failed.
  bool RunItem(int index, bool onPool) const;
  /// Ranks an entity by the place of its pair, as were the pairs made in turn.
  KVORQelmBRepImporter::SourceRank RankByPair() const;
  ENTITY* Create(int index) const;
  void ReportFinished() const;
  KVORResult WarnOfFailures(const std::vector<bool>& made) const;

  KVORQelmBRepCreator& creator_;
  Kind kind_;
  int layer_;
  KVORString layerName_;
  Gk_ObsWraper observer_;
  mutable std::atomic<int> finished_ = 0;
};

/// The job over the pairs of one factory.
template <class Pair>
class KVORQelmFactoryCreationJob : public KVORQelmPairCreationJob {
 protected:
  KVORQelmFactoryCreationJob(KVORQelmBRepCreator& creator, const KVORQelmPairFactory<Pair>& pairs,
                             Kind kind, int layer, KVORString layerName)
      : KVORQelmPairCreationJob(creator, kind, layer, std::move(layerName)), pairs_(pairs) {}

  ENTITY* EntityAt(int index) const override { return pairs_[index].GetEntity(); }
  const KVORIdentifier& SourceAt(int index) const override { return pairs_[index].GetIdentifier(); }

 private:
  int Count() const override { return pairs_.count(); }
  ENTITY* BuildGeometryAt(int index) const override {
    pairs_[index].BuildGeometry();
    return EntityAt(index);
  }

  const KVORQelmPairFactory<Pair>& pairs_;
};

/// `layer` and `layerName` are the source body's.
class KVORQelmFaceCreationJob : public KVORQelmFactoryCreationJob<KVORQelmFacePair> {
 public:
  KVORQelmFaceCreationJob(KVORQelmBRepCreator& creator, const KVORQelmFacePairFactory& faces,
                          int layer, KVORString layerName);

 private:
  /// A face needs its surface, unless bad data is accepted: the builder then removes it.
  bool IsMadeAt(int index) const override;
  const char* WhyNotMadeAt(int index) const override;
};

class KVORQelmEdgeCreationJob : public KVORQelmFactoryCreationJob<KVORQelmEdgePair> {
 public:
  KVORQelmEdgeCreationJob(KVORQelmBRepCreator& creator, const KVORQelmEdgePairFactory& edges,
                          int layer);

 private:
  /// An edge needs a curve unless it is degenerate: one vertex at both ends, and no curve in the
  /// source either.
  bool IsMadeAt(int index) const override;
};
