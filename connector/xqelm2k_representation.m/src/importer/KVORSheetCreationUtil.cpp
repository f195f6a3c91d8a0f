/*
 * Trims source faces into kernel faces, either one after the other with the caller's creator or on
 * pool threads with a creator for each item. Either way a source face is made in a block of its
 * own, so a kernel error is turned into an outcome and the remaining faces still get their turn.
 * The results then pass through `finishSourceFace` on the calling thread in source order, which
 * decorates, announces and counts them. `KVORQelmTrimFaceSteps` holds the state that outlives a
 * single face: the map from made face to source, the running count and the flag that fails the
 * body.
 */
#include "KVORSheetCreationUtil.h"

#include "KVORQelmBRepAttribTransfer.h"
#include "KVORQelmPoolPass.h"
#include "kernel/state/api_block.h"
#include "kernel/topology/face.h"
#include "toolkit/base/thread_pool.h"
#include "toolkit/events/events.h"
#include "toolkit/qelm/entity_utils.h"

namespace {

using Faces = Qe_BaseStitchCreator::Faces;

bool IsParallelSheetCreationEnabled() {
  return isParallelCreationSwitchedOn("NQV_ENABLE_PARALLEL_SHEET_CREATION");
}

// Evaluated once, during static initialization, so changing the setting in a running process has
// no effect.
const bool parallelSheetsSwitchedOn = IsParallelSheetCreationEnabled();

Gk_ObsWraper MakeFaceProgressObserver(const Gk_ImportContext& context) {
  return context.FetchObserver("Face");
}

// Also runs for a source face that was lost. Its empty list skips the announcement but is still
// counted, so with three source faces of which the second fails the count still goes 1, 2, 3.
void finishSourceFace(const Faces& faces, const KVORIdentifier& source,
                      KVORQelmTrimFaceSteps& steps) {
  steps.Repaired(faces, source);
  if (!faces.empty()) steps.Announce(faces, source);
  steps.CountSourceFace();
}

}  // namespace

KVORQelmTrimFaceSteps::KVORQelmTrimFaceSteps(KVORQelmBRepImporter& importer,
                                             KVORBRepExporter& source,
                                             const Gk_ImportContext& context)
    : importer_(importer),
      source_(source),
      transfer_(&importer, source),
      observer_(MakeFaceProgressObserver(context)) {}

void KVORQelmTrimFaceSteps::Copied(FACE& face, const KVORIdentifier& source) const {
  KVORQelmEntityEventUtil::FireTranslateEntityEvent(source, &importer_, &face,
                                                    KVORBRepExporter::KVORBRepTypeFace, "FACE");
  Decorate(face, source);
}

void KVORQelmTrimFaceSteps::Repaired(const Faces& faces, const KVORIdentifier& source) {
  for (const Qe_FaceTag* face : faces) {
    if (source.IsValid()) sources_.add(entityOf(face), source);
    Decorate(*entityOf(face), source);
    source_.ReleaseGeometryOfTopology(source, KVORReleaseKind::FaceSurface);
  }
}

// A source that is not valid still fires the event, but with an empty list.
void KVORQelmTrimFaceSteps::Announce(const Faces& faces, const KVORIdentifier& source) const {
  ENTITY_LIST made;
  for (const Qe_FaceTag* face : faces) {
    if (source.IsValid()) made.add(entityOf(face));
  }
  KVORQelmEntityEventUtil::FireTranslateEntityEvent(source, &importer_, made,
                                                    KVORBRepExporter::KVORBRepTypeFace, "FACE");
}

int KVORQelmTrimFaceSteps::CountSourceFace() {
  KVORStartTranslateEntityEvent::Fire("TrimFace", "BRep", ++done_);
  return done_;
}

// Only raises a flag, which nothing lowers again. The loops over the source faces go on, so
// further faces can still be warned about, and the caller has to ask `FailsBody` afterwards.
void KVORQelmTrimFaceSteps::FailBodyForFace(const char* reason) {
  KVORWarningEvent::Fire("FACE %d of the body %s, removing the body.", done_, reason);
  failsBody_ = true;
}

void KVORQelmTrimFaceSteps::Decorate(FACE& face, const KVORIdentifier& source) const {
  observer_.setEntityCallback(source.GetNativeEntity(), &face);
  KVORQelmBRepAttribTransfer::transferPlaneUnboundedness(&face, source, attributes());
  Qe_AttribTransfer::transferSurfUnboundedness(&face, source, attributes());
  transfer_.Attributes(&face, source);
  transfer_.Identity(&face, source, KVORQelmIdentityBit::FacesAndWireEdges);
}

// Works on a creator of its own and writes to nothing but its item, so items can run side by side.
// The faces of a failed block are cleared, because they could name entities that the block has
// undone.
void KVORSheetCreationJob::Run(KVORSheetCreationItem& item) const {
  Qe_BaseStitchCreator creator({}, &context, &importer);
  item.made = apiBlock([&] { item.faces = creator.CreateSheets(item.sourceFace, &source); });
  if (!item.made.ok()) item.faces = {};
}

void KVORSheetCreationUtil::CreateSheets(const KVORSheetCreationJob& job,
                                         const KVORIdentifiers& sourceFaces,
                                         Qe_BaseStitchCreator& creator,
                                         KVORQelmTrimFaceSteps& steps) {
  // A call from a thread other than 0 stays serial, so a pass does not start another one from
  // inside a pool thread.
  if (sourceFaces.count() > 1 && job.source.IsThreadSafe() && parallelSheetsSwitchedOn &&
      KVORSingletonThreadPool::GetCurrentThreadID() == 0) {
    CreateSheetsInParallel(job, sourceFaces, creator, steps);
  } else {
    CreateSheetsSerially(job, sourceFaces, creator, steps);
  }
}

void KVORSheetCreationUtil::CreateSheetsSerially(const KVORSheetCreationJob& job,
                                                 const KVORIdentifiers& sourceFaces,
                                                 Qe_BaseStitchCreator& creator,
                                                 KVORQelmTrimFaceSteps& steps) {
  for (const KVORIdentifier& sourceFace : sourceFaces) {
    Qe_BaseStitchCreator::Faces made;
    // The shared creator makes these faces itself, so nothing has to hand them over to it as the
    // parallel way does.
    makeFacesOfOneSourceFace([&] { made = creator.CreateSheets(sourceFace, &job.source); }, steps);
    finishSourceFace(made, sourceFace, steps);
  }
}

void KVORSheetCreationUtil::CreateSheetsInParallel(const KVORSheetCreationJob& job,
                                                   const KVORIdentifiers& sourceFaces,
                                                   Qe_BaseStitchCreator& creator,
                                                   KVORQelmTrimFaceSteps& steps) {
  // Filled completely before the pass starts: growing the vector later could move the items while
  // threads write to them. Each index touches only its own item, so no lock is needed.
  std::vector<KVORSheetCreationItem> items;
  for (const KVORIdentifier& sourceFace : sourceFaces) items.push_back({sourceFace, {}});

  const auto runItem = [&](int index) {
    job.Run(items[index]);
    // Success even for a lost face. The failure is kept in the item's `made` and dealt with below,
    // in order.
    return KVOR_RESULT_SUCCESS;
  };
  KVORQelmPoolPass{sourceFaces.count(), runItem}.Run();
  // Belongs between the end of the pass and the loop below, in which `Repaired` releases surfaces
  // from the calling thread.
  job.source.FinalizeParallelReleaseGeometry();

  // Back on the calling thread, since `creator` and `steps` are shared and carry no lock here. A
  // lost item has an empty list, so it adds nothing to the creator.
  for (const auto& [sourceFace, faces, made] : items) {
    if (!made.ok()) warnOfLostSourceFace(made, steps);
    creator.AddFacesToFaceList(faces);
    finishSourceFace(faces, sourceFace, steps);
  }
}
