#pragma once

#include "KVORQelmEntityTransfer.h"
#include "kernel/state/api_block.h"
#include "qe_stitchcntl.h"
#include "toolkit/events/events.h"

/// The steps that follow the making of trimmed faces, for the faces of one source body.
class KVORQelmTrimFaceSteps {
 public:
  KVORQelmTrimFaceSteps(KVORQelmBRepImporter& importer, KVORBRepExporter& source,
                        const Gk_ImportContext& context);

  const KVORQelmEntityTransfer& transfer() const { return transfer_; }
  KVORAttributeExporter* attributes() const { return transfer_.GetAttributeExporter(); }
  /// The source of a face that came through `Repaired`; invalid for any other.
  KVORIdentifier SourceOf(const FACE* face) const { return sources_.get(face); }

  /// For a face made from the source's loops as they stand: its event, then its attributes.
  void Copied(FACE& face, const KVORIdentifier& source) const;
  /// For the faces trimmed from one source face: their attributes; the source surface is released.
  void Repaired(const Qe_BaseStitchCreator::Faces& faces, const KVORIdentifier& source);
  /// The event that tells which faces were trimmed from one source face.
  void Announce(const Qe_BaseStitchCreator::Faces& faces, const KVORIdentifier& source) const;
  /// Reports one more source face of the stage as done, and gives its number.
  int CountSourceFace();
  /// Warns that the source face now due could not be made, for `reason`, and that this fails the
  /// body: none of the body's sheets is to be delivered.
  void FailBodyForFace(const char* reason);
  bool FailsBody() const { return failsBody_; }

 private:
  void Decorate(FACE& face, const KVORIdentifier& source) const;

  KVORQelmBRepImporter& importer_;
  KVORBRepExporter& source_;
  KVORQelmEntityTransfer transfer_;
  Gk_ObsWraper observer_;
  KVORHashMap<const FACE*, KVORIdentifier> sources_;
  int done_ = 0;
  bool failsBody_ = false;
};

/// The warning for each source face whose faces a kernel error has lost.
inline constexpr const char* kSheetBodyFailed = "1 sheet body failed to create";

/// Tells of a source face whose faces a failed block has lost: a face that could not get its
/// surface fails the body, any other kernel error loses that face alone.
inline void warnOfLostSourceFace(const outcome& failed, KVORQelmTrimFaceSteps& steps) {
  if (const char* reason = unmadeFaceReason(failed)) return steps.FailBodyForFace(reason);
  KVORWarningEvent::Fire(kSheetBodyFailed);
}

/// Makes the faces of one source face in a block of their own, so that a kernel error loses them
/// alone. False, with the warning, when it did.
template <class MakeFaces>
bool makeFacesOfOneSourceFace(const MakeFaces& makeFaces, KVORQelmTrimFaceSteps& steps) {
  const outcome made = apiBlock(makeFaces);
  if (!made.ok()) warnOfLostSourceFace(made, steps);
  return made.ok();
}

/// One source face of a parallel pass, and what became of it.
struct KVORSheetCreationItem {
  KVORIdentifier sourceFace;
  Qe_BaseStitchCreator::Faces faces;
  /// Of the item's block.
  outcome made{};
};

/// What the items of a pass share.
struct KVORSheetCreationJob {
  KVORBRepExporter& source;
  const Gk_ImportContext& context;
  KVORQelmBRepImporter& importer;

  /// Runs on a pool thread. A kernel error leaves the item failed and without faces.
  void Run(KVORSheetCreationItem& item) const;
};

/// Trims the faces of one source shell. They join `creator` and go through `steps` in the source's
/// order, whichever threads made them.
class KVORSheetCreationUtil {
 public:
  /// Uses the pool for two or more faces of a thread-safe source, when the environment asks for it
  /// and the caller is thread 0.
  static void CreateSheets(const KVORSheetCreationJob& job, const KVORIdentifiers& sourceFaces,
                           Qe_BaseStitchCreator& creator, KVORQelmTrimFaceSteps& steps);

 private:
  static void CreateSheetsSerially(const KVORSheetCreationJob& job,
                                   const KVORIdentifiers& sourceFaces,
                                   Qe_BaseStitchCreator& creator, KVORQelmTrimFaceSteps& steps);
  static void CreateSheetsInParallel(const KVORSheetCreationJob& job,
                                     const KVORIdentifiers& sourceFaces,
                                     Qe_BaseStitchCreator& creator, KVORQelmTrimFaceSteps& steps);
};
