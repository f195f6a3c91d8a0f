// The routes of body import that make a sheet of each face.

#include "KVORSheetCreationUtil.h"
#include "kernel/state/api_block.h"
#include "kernel/topology/walk.h"
#include "toolkit/brep/brep_exporter_utils.h"
#include "toolkit/events/events.h"
#include "toolkit/qelm/attrib_transfer.h"
#include "toolkit/qelm/entity_utils.h"
#include "toolkit/qelm/option_doc.h"
#include "toolkit/translation/attribute_exporter.h"

namespace {

using Utils = KVORBRepExporterUtils;

Gk_ObsWraper MakeTrimBodyProgressObserver(const Gk_ImportContext& context) {
  return context.FetchObserver("TrimBody");
}

KVORStageScope trimFaceStage(int faceCount) { return {"TrimFace", faceCount, 1.0, true}; }

/// The sheets that are whole: a failed block has lost those that it made.
Qe_BodyTags madeSheets(Qe_CocoonTag& cocoon) {
  // Takes the sheets out of the cocoon, so a second call would not find them again.
  Qe_BodyTags sheets = cocoon.extractSolids();
  std::erase_if(sheets, [](const Qe_BodyTag* sheet) { return entityOf(sheet)->is_lost(); });
  return sheets;
}

/// The import of one source body as trimmed faces.
class TrimmedBody {
 public:
  // The body is kept by reference, so the identifier passed in must outlive this object. Without
  // layer transfer the source is not asked for the layer.
  TrimmedBody(KVORQelmBRepImporter& importer, KVORBRepExporter& source, const KVORIdentifier& body,
              const Gk_ImportContext& context)
      : job_{source, context, importer},
        body_(body),
        steps_(importer, source, context),
        creator_(new Qe_CocoonTag, &context, &importer),
        layer_(steps_.transfer().TransfersLayers() ? steps_.transfer().LayerOf(body) : kNoLayer) {}

  // Handles the sheet shells of the body. Repair gets all faces of a shell at once, whereas plain
  // copying goes face by face.
  Qe_BodyTags fromSheetShells() {
    const KVORIdentifiers shells = Utils::GetShellsFromBody(source(), body_);
    makeSheets([&] {
      const KVORStageScope stage = trimFaceStage(Utils::GetNumberOfFacesInShells(source(), shells));
      for (const KVORIdentifier& shell : shells)
        makeFacesOfSheet(Utils::GetFacesFromShell(source(), shell));
      // Released once for the whole body, after the last shell, since the faces are made from this
      // geometry.
      Utils::ReleaseGeometryOf2DShells(source(), body_);
    });
    // The name of a shell is used only if it is the only one; with two or more shells it would be
    // unclear which of them a sheet came from.
    if (shells.count() == 1) labelFirstShell(shells[0]);
    return finishBodies(/*withValidation=*/true);
  }

  // Handles the 3D shells of the body. Their faces are put into one list first, so repair and
  // copying both work across shell limits, face by face.
  Qe_BodyTags fromLumps() {
    makeSheets([&] {
      const KVORIdentifiers faces =
          Utils::GetFacesFromShells(source(), Utils::Get3DShellsFromBody(source(), body_));
      const KVORStageScope stage = trimFaceStage(faces.count());
      Qe_OptionDoc::RepairTrim.IsOn() ? repairFacesOfLumps(faces) : copyFacesOfLumps(faces);
      // The boundaries are released in a second loop, after every face has been made; the surfaces
      // are already released face by face on the way.
      for (const KVORIdentifier& face : faces) Utils::ReleaseGeometryOfBoundary(source(), face);
    });
    return finishBodies(/*withValidation=*/false);
  }

  KVORAttributeExporter* attributes() const { return steps_.attributes(); }

 private:
  KVORBRepExporter& source() const { return job_.source; }

  template <class MakeFaces>
  void makeSheets(const MakeFaces& makeFaces) {
    // A failure in any step ends the block, and the sheets made in it count as lost. What is left
    // is sorted out below, outside the block.
    const outcome made = apiBlock([&] {
      makeFaces();
      // The body is delivered whole or not at all.
      if (steps_.FailsBody()) sys_error(API_BAD_GEOMETRY, "a face of the body could not be made");
      creator_.MakeSheets();
    });
    // Read even after a failed block, since madeSheets keeps just the sheets that are still whole.
    sheets_ = madeSheets(*creator_.getCocoon());
    // A body given up on purpose is noted with the importer. The warning is for the other case, a
    // failed block that left no sheet; if some sheets survived, they are delivered without it.
    if (steps_.FailsBody()) {
      job_.importer.NoteLostBody();
    } else if (!made.ok() && sheets_.empty()) {
      KVORWarningEvent::Fire(kSheetBodyFailed);
    }
    putFacesOnLayers();
  }

  void makeFacesOfSheet(const KVORIdentifiers& faces) {
    // Repair works on the faces of the shell together, so the loop below is for copying only.
    if (Qe_OptionDoc::RepairTrim.IsOn())
      return KVORSheetCreationUtil::CreateSheets(job_, faces, creator_, steps_);
    for (const KVORIdentifier& face : faces) {
      makeFacesOfOneSourceFace([&] { copyFace(face); }, steps_);
      // Counts source faces and not results, so a face that could not be made still moves the
      // count on.
      steps_.CountSourceFace();
    }
  }

  void repairFacesOfLumps(const KVORIdentifiers& faces) {
    for (const KVORIdentifier& face : faces) {
      makeFacesOfOneSourceFace(
          [&] {
            const Qe_BaseStitchCreator::Faces made = creator_.CreateSheets(face, &source());
            // The surface is no longer needed once the sheets exist, so memory is freed face by
            // face instead of at the end of the body.
            source().ReleaseGeometryOfTopology(face, KVORReleaseKind::FaceSurface);
            steps_.Repaired(made, face);
            steps_.Announce(made, face);
          },
          steps_);
      steps_.CountSourceFace();
    }
  }

  void copyFacesOfLumps(const KVORIdentifiers& faces) {
    // The progress needs its total before the first face. With 40 faces the maximum is 40, and
    // each pass of the loop reports the count that CountSourceFace returns.
    Qe_OptionDoc::ImportSurfacePhase.setMax(faces.count());
    for (const KVORIdentifier& face : faces) {
      makeFacesOfOneSourceFace(
          [&] {
            // The surface is released only if the face was made; otherwise it stays until the
            // boundaries are released.
            if (copyFace(face))
              source().ReleaseGeometryOfTopology(face, KVORReleaseKind::FaceSurface);
          },
          steps_);
      Qe_OptionDoc::ImportSurfacePhase.setDone(steps_.CountSourceFace());
    }
  }

  bool copyFace(const KVORIdentifier& face) {
    // A face without loops has no trimming boundary and is made from its surface alone. The preset
    // 0 leads there too if the source leaves the count untouched.
    int loopCount = 0;
    source().GetNumberOfLoopsFromFace(face, loopCount);
    const Qe_FaceTag* made = loopCount == 0
                                 ? creator_.CreateFaceFromFreeFaceSurface(face, &source())
                                 : creator_.CreateFace(face, &source());
    // Records which source face the copy came from; putFacesOnLayers looks this up later through
    // SourceOf.
    if (made) steps_.Copied(*entityOf(made), face);
    return made != nullptr;
  }

  void putFacesOnLayers() const {
    if (!steps_.transfer().TransfersLayers()) return;
    for (const Qe_BodyTag* sheet : sheets_) {
      for (FACE* face : facesOf(entityOf(sheet))) {
        // A face without a known source face is passed over. The others are placed by their own
        // source face, with the layer of the body as the parent layer.
        const KVORIdentifier sourceFace = steps_.SourceOf(face);
        if (sourceFace.IsValid()) steps_.transfer().Layer(face, sourceFace, layer_);
      }
    }
  }

  // The label goes on the shell of the first sheet alone, even if the source shell gave several
  // sheets. An empty name sets no label.
  void labelFirstShell(const KVORIdentifier& sourceShell) const {
    if (!steps_.transfer().TransfersAttributes() || sheets_.empty() || !attributes()) return;
    KVORString name;
    attributes()->GetName(sourceShell, name);
    if (!name.empty()) Qe_AttribTransfer::setLabel(entityOf(sheets_[0])->lump()->shell(), name);
  }

  Qe_BodyTags finishBodies(bool withValidation) const {
    const Gk_ObsWraper observer = MakeTrimBodyProgressObserver(job_.context);
    ENTITY_LIST made;
    for (const Qe_BodyTag* tag : sheets_) {
      BODY* sheet = entityOf(tag);
      observer.setEntityCallback(body_.GetNativeEntity(), sheet);
      // Every sheet stands for the same source body, so each receives that body's attributes and
      // layer.
      steps_.transfer().Attributes(sheet, body_);
      if (withValidation) steps_.transfer().ValidationProperties(sheet, body_);
      steps_.transfer().Layer(sheet, body_);
      made.add(sheet);
    }
    // One event reports all sheets of the body together, after they are complete with attributes
    // and layers.
    KVORQelmEntityEventUtil::FireTranslateEntityEvent(body_, &job_.importer, made,
                                                      KVORBRepExporter::KVORBRepTypeFace, "ENTITY");
    return sheets_;
  }

  KVORSheetCreationJob job_;
  const KVORIdentifier& body_;
  // The order of the members matters: they are initialised as declared, and the layer is found
  // through the steps, so the steps must come before it.
  KVORQelmTrimFaceSteps steps_;
  Qe_BaseStitchCreator creator_;
  int layer_;
  Qe_BodyTags sheets_;
};

}  // namespace

KVORResult KVORQelmBRepImporter::ImportTrimFaces(KVORBRepExporter& source,
                                                 const KVORIdentifier& body,
                                                 Gk_ImportContext& context) {
  TrimmedBody trimmed(*this, source, body, context);
  // The sheets are finished inside the call and then handed over to the importer. A body without
  // sheets still gives success here; a lost one was already noted in makeSheets.
  TakeBodies(trimmed.fromSheetShells(), body, trimmed.attributes());
  return KVOR_RESULT_SUCCESS;
}

KVORResult KVORQelmBRepImporter::ImportTopologyAsTrimFaces(KVORBRepExporter& source,
                                                           const KVORIdentifier& body,
                                                           Gk_ImportContext& context) {
  // Differs from ImportTrimFaces in the shells that it reads: 3D shells here, sheet shells there.
  TrimmedBody trimmed(*this, source, body, context);
  TakeBodies(trimmed.fromLumps(), body, trimmed.attributes());
  return KVOR_RESULT_SUCCESS;
}
