/*
 * Imports the bodies of a source, either in turn or as tasks on the thread pool. The pool is used
 * when it is switched on, the source allows it and no single body outweighs the others. Each task
 * leaves its bodies in its thread's cocoon and notes them under the source index. After the wait,
 * the cocoons are merged and sorted by that index, and then layers and materials are ranked by the
 * new order, so these steps cannot change places.
 */
#include <algorithm>
#include <unordered_map>
#include <vector>

#include "KVORQelmBRepImporter.h"
#include "KVORQelmPoolPass.h"
#include "kernel/attributes/collection.h"
#include "kernel/state/api_block.h"
#include "toolkit/base/error_manager.h"
#include "toolkit/brep/brep_exporter_utils.h"
#include "toolkit/events/events.h"

namespace {

using Source = KVORBRepExporterUtils;

bool IsParallelBodyCreationEnabled() {
  return isParallelCreationSwitchedOn("NQV_ENABLE_PARALLEL_BODY_CREATION");
}

// Evaluated once, when the program's statics are set up; a later change of the switch is not seen.
const bool parallelBodiesSwitchedOn = IsParallelBodyCreationEnabled();

/// A body with this many times the faces of the next would keep the other threads waiting.
constexpr long kDominanceRatio = 4;

/// Imports every body of the source, one after the other or one to a task on the pool.
class KVORQelmBodyCreationJob {
 public:
  KVORQelmBodyCreationJob(KVORQelmBRepImporter& importer, KVORBRepExporter& source,
                          Gk_ImportContext& context)
      : importer_(importer), source_(source), context_(context) {
    source.GetNumberOfBodies(bodyCount_);
  }

  KVORResult Run() const { return ShouldRunInParallel() ? RunParallel() : RunSequential(); }

 private:
  // The count of faces comes last because it walks every body of the source.
  bool ShouldRunInParallel() const {
    return parallelBodiesSwitchedOn && mayStartPoolPass() && source_.IsThreadSafe() &&
           bodyCount_ >= 2 && !HasDominantBody();
  }

  bool HasDominantBody() const {
    long largest = 0;
    long second = 0;
    // Keeps the two largest counts in one pass. For 3, 20 and 5 faces the pair goes from (3, 0) to
    // (20, 3) to (20, 5); as 4 * 5 is not above 20, the largest body dominates.
    for (const KVORIdentifier& body : Source::GetBodies(source_)) {
      const long faces = CountFaces(body);
      second = std::max(second, std::min(largest, faces));
      largest = std::max(largest, faces);
    }
    return largest > 1 && kDominanceRatio * second <= largest;
  }

  long CountFaces(const KVORIdentifier& body) const {
    int loose = 0;
    source_.GetNumberOfFacesFromBody(body, loose);
    return long{loose} + Source::GetNumberOfFacesIn2DShellsFromBody(source_, body) +
           Source::GetNumberOfFacesInShells(source_, Source::Get3DShellsFromBody(source_, body));
  }

  KVORResult RunSequential() const {
    KVORResult result;
    for (int index = 0; index < bodyCount_; ++index) {
      // An exception costs only the body that threw it; the loop goes on with the next.
      kvorRunDroppingExceptions([&] {
        KVORIdentifier body;
        if (source_.GetBodyAt(index, body).IsSuccess()) result &= Import(body);
      });
      ReportDone(index);
    }
    return result;
  }

  KVORResult RunParallel() const {
    // Identifiers are fetched here, before any task starts, and a failed fetch becomes the result
    // of its item.
    KVORIdentifiers bodies(bodyCount_);
    std::vector<KVORResult> fetched;
    for (int index = 0; index < bodyCount_; ++index) {
      fetched.push_back(source_.GetBodyAt(index, bodies[index]));
    }

    // Sized in advance so that each task writes to its own element and needs no lock.
    std::vector<Qe_BodyTags> made(bodyCount_);
    const auto runItem = [&](int index) {
      if (fetched[index] != KVOR_RESULT_SUCCESS) return fetched[index];
      // The thread's cocoon may already hold bodies of earlier items. If it had 2 and now has 5,
      // those at 2, 3 and 4 belong to this item.
      const int before = importer_.GetNumberOfThreadBodies();
      const KVORResult result = Import(bodies[index]);
      for (int i = before; i < importer_.GetNumberOfThreadBodies(); ++i)
        made[index].push_back(importer_.GetThreadBodyAt(i));
      ReportDone(index);
      return result;
    };
    const KVORQelmPoolPass pass{.itemCount = bodyCount_, .runItem = runItem, .afterWait = [this] {
                                  source_.FinalizeParallelReleaseGeometry();
                                }};
    // Has to be taken before the pass, so that RankMaterialMembers can tell the members that join
    // during it.
    const std::uint64_t joinedBefore = ZEQCOLLECTION::rank_mark();
    const KVORResult result = pass.Run();
    importer_.MergeWorkerCocoons();
    PutInSourceOrder(importer_.GetThreadCocoon(), made);
    importer_.FlushLayerGroups(importer_.RankByThreadBody());
    importer_.RankMaterialMembers(joinedBefore, importer_.RankByThreadBody());
    return result;
  }

  /// Orders the bodies as the source orders those that they were made from, as if they had been
  /// made in turn, whichever thread made them.
  static void PutInSourceOrder(Qe_CocoonTag& cocoon, const std::vector<Qe_BodyTags>& made) {
    std::unordered_map<const Qe_BodyTag*, std::size_t> sourceIndex;
    for (std::size_t index = 0; index < made.size(); ++index) {
      for (const Qe_BodyTag* body : made[index]) sourceIndex.emplace(body, index);
    }
    // A body that no item made keeps its place ahead of the rest.
    const auto indexOf = [&](const Qe_BodyTag* body) {
      const auto found = sourceIndex.find(body);
      return found == sourceIndex.end() ? -1 : static_cast<long>(found->second);
    };
    Qe_BodyTags ordered = cocoon.extractSolids();
    // The sort is stable, so several bodies from one source body keep the order in which they were
    // made.
    std::ranges::stable_sort(ordered, {}, indexOf);
    cocoon.setBodyVector(std::move(ordered));
  }

  // The result starts as a failure and stays so if the trap ends the import before it returns.
  KVORResult Import(const KVORIdentifier& body) const {
    KVORResult result = KVOR_RESULT_FAILURE;
    errorTrap([&] { result = importer_.ImportBody(&source_, body, &context_); });
    return result;
  }

  static void ReportDone(int index) {
    KVORStartTranslateEntityEvent::Fire("Body", kKVORRepTypeBRep, index + 1);
    KVORCallbackShared::IsAborted();
  }

  KVORQelmBRepImporter& importer_;
  KVORBRepExporter& source_;
  Gk_ImportContext& context_;
  int bodyCount_ = 0;
};

}  // namespace

KVORResult KVORQelmBRepImporter::ImportBodies(KVORBRepExporter& source, Gk_ImportContext& context) {
  return KVORQelmBodyCreationJob(*this, source, context).Run();
}
