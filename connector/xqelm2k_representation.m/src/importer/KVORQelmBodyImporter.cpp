/*
 * Builds one source body, choosing the builder by the parts it has and by the source and target
 * types. A body that is already native is copied with what it refers to, moved into place and
 * linked to its original. Others go through RouteBody to a topology, trimmed face or wire builder.
 * The resulting bodies land in the calling thread's cocoon, which the builders obtain before or
 * straight after making them. Surfaces are cached for the length of one body and then dropped.
 */
#include "KVORQelmBRepImporter.h"
#include "KVORQelmGeometryImporter.h"
#include "KVORQelmWireCreator.h"
#include "kernel/attributes/collection.h"
#include "kernel/edits/transform.h"
#include "kernel/geometry/entities.h"
#include "kernel/state/api_block.h"
#include "kernel/topology/copy.h"
#include "kernel/topology/walk.h"
#include "qe_bodytag.h"
#include "qe_value_types.h"
#include "toolkit/base/scope_exit.h"
#include "toolkit/base/thread_pool.h"
#include "toolkit/brep/brep_exporter_utils.h"
#include "toolkit/brep/import_machine.h"
#include "toolkit/qelm/attrib_transfer.h"
#include "toolkit/qelm/entity_utils.h"
#include "toolkit/qelm/option_doc.h"
#include "toolkit/qelm/source_object_attrib.h"
#include "toolkit/translation/attribute_exporter.h"
#include "toolkit/translation/document.h"
#include "toolkit/translation/rep_linker.h"

namespace {

/// How many parts of each kind a source body has.
struct BodyContents {
  int lumps = 0;
  int shells = 0;
  int faces = 0;
  int wires = 0;
  int acorns = 0;

  // The results of the calls are not checked; a count that a call leaves alone stays 0, which
  // RouteBody reads as having no such part.
  BodyContents(KVORBRepExporter& source, const KVORIdentifier& body) {
    source.GetNumberOfLumpsFromBody(body, lumps);
    source.GetNumberOfShellsFromBody(body, shells);
    source.GetNumberOfFacesFromBody(body, faces);
    source.GetNumberOfWiresFromBody(body, wires);
    source.GetNumberOfAcornsFromBody(body, acorns);
  }
};

/// Whether two-dimensional shells are rebuilt face by face, rather than with their topology.
bool shellsBecomeTrimmedFaces(int shellCount, int faceCount) {
  // Equal counts are taken as one face to a shell. So 3 shells with 3 faces are trimmed unless the
  // single-face option is on, 2 shells with 7 faces are trimmed only if the multiple-face option
  // is on, and more shells than faces keep their topology.
  if (shellCount == faceCount) return !Qe_OptionDoc::ImportSingleFace2DShellAsTopology.IsOn();
  return shellCount < faceCount && Qe_OptionDoc::ImportMultipleFaces2DShellAsTrim.IsOn();
}

/// Marks the bodies with the source object that they were made from.
void AttachEntitySource(const KVORIdentifier& source, KVORAttributeExporter* attributes,
                        const KVORDynamicArray<Qe_BodyTag*>& bodies) {
  if (!source.IsValid() || !attributes) return;
  for (Qe_BodyTag* body : bodies) {
    void* native = nullptr;
    // A source object without a native pointer leaves its body unmarked, which is not an error.
    if (body && attributes->GetNativePointer(source, native).IsSuccess() && native) {
      new KVOR_SOURCE_OBJECT_ATTRIB(entityOf(body), kEntitySourceName, native);
    }
  }
}

}  // namespace

KVORResult KVORQelmBRepImporter::ImportBody(KVORBRepExporter* source, const KVORIdentifier& body,
                                            Gk_ImportContext* context) {
  if (!source || !context) return KVOR_RESULT_FAILURE;
  if (body.GetClassName() == "Qe_BodyTag") return CopyNativeBody(*source, body, *context);

  // A worker's body keeps its surfaces to itself, as it would were the bodies made in turn; the
  // workers of a face pass use the cache of the body that started it.
  auto& ownGeometry = CurrentThread().geometryImporter;
  if (geometryImporter_ && KVORSingletonThreadPool::GetCurrentThreadID() != 0)
    ownGeometry = MakeGeometryImporter(*source);
  // Runs on every way out, exceptions included, so that a worker's importer does not outlive its
  // body. It holds a reference to the thread's slot, not to the importer.
  const KVORScopeExit dropOwnGeometry([&] { ownGeometry.reset(); });

  source->PreProcessBody(body);
  const KVORResult result = RouteBody(*source, body, *context);
  source->PostProcessBody(body);
  // Still finds the worker's own importer, as the scope exit resets it later. The shared importer
  // stays for the next body, but without the surfaces of this one.
  if (KVORQelmGeometryImporter* geometry = GetGeometryImporter()) geometry->ClearSurfaceMap();
  return result;
}

// Runs every builder that applies, not just the first: a body with lumps and wires gets its solid
// and then its wire bodies. If none applies, the result says that nothing was translated.
KVORResult KVORQelmBRepImporter::RouteBody(KVORBRepExporter& source, const KVORIdentifier& body,
                                           Gk_ImportContext& context) {
  const BodyContents has(source, body);
  const auto wanted = [&](auto filter) {
    return filter(context.GetTargetType(), context.GetSourceType());
  };

  // The last builder that runs gives the result.
  KVORResult result = KVOR_RESULT_NOTHING_TRANSLATED;
  // Full topology is preferred; trimmed faces are tried only when the types do not ask for it.
  if (has.lumps != 0) {
    if (wanted(Gk_ImportMachine::filterForTplgy)) {
      result = ImportSolidTopology(source, body, context);
    } else if (wanted(Gk_ImportMachine::adapterForTplgyToTrim)) {
      result = ImportTopologyAsTrimFaces(source, body, context);
    }
  }
  if (has.shells != 0 && wanted(Gk_ImportMachine::filterForTrim)) {
    const int faceCount = KVORBRepExporterUtils::GetNumberOfFacesIn2DShellsFromBody(source, body);
    if (shellsBecomeTrimmedFaces(has.shells, faceCount)) {
      result = ImportTrimFaces(source, body, context);
    } else {
      result = ImportShellTopology(source, body, context);
    }
  }
  // Faces count here only when there are no lumps or shells, since otherwise they may belong to
  // those. No filter is asked.
  if (has.lumps == 0 && has.shells == 0 && has.faces > 0) {
    result = ImportFaceBody(source, body, context);
  }
  // One call makes both wire and acorn bodies, so either kind is enough to start it and it never
  // runs twice.
  if ((has.wires != 0 && wanted(Gk_ImportMachine::filterForWire)) ||
      (has.acorns != 0 && wanted(Gk_ImportMachine::filterForPoint))) {
    result = ImportWireBody(source, body, context);
  }
  return result;
}

KVORResult KVORQelmBRepImporter::CopyNativeBody(KVORBRepExporter& source,
                                                const KVORIdentifier& body,
                                                Gk_ImportContext& context) {
  Qe_CocoonTag& cocoon = GetThreadCocoon();
  auto* original = static_cast<Qe_BodyTag*>(body.GetNativeEntity());
  const std::optional<NativeCopy> copied = original ? CopyForThisDocument(*original) : std::nullopt;
  if (!copied) return KVOR_RESULT_SUCCESS;
  // The first copy is the body itself, because the scan in CopyForThisDocument is seeded with it.
  Qe_BodyTag* copy = tagOf(static_cast<BODY*>(copied->copies.front()));

  // The transformation is first set on the body and then applied through its tag, before the copy
  // joins the cocoon.
  api_apply_transf(entityOf(copy), Qe_Morph(context.GetMorph()).transform());
  copy->applyTrans();
  cocoon.insertSolids(copy);
  LinkCopies(*copied);

  if (Qe_OptionDoc::TransferAttribute.IsOn()) {
    KVORAttributeExporter* attributes = nullptr;
    source.GetAttributeExporter(attributes);
    if (attributes) TransferLayersOfCopies(*copied, *attributes);
  }
  return KVOR_RESULT_SUCCESS;
}

// Gives originals and copies as two lists matched by index, which LinkCopies and
// TransferLayersOfCopies rely on. An outcome that is not ok, or an empty list, gives nothing.
std::optional<KVORQelmBRepImporter::NativeCopy> KVORQelmBRepImporter::CopyForThisDocument(
    const Qe_BodyTag& body) {
  NativeCopy copied;
  const outcome made = apiBlock([&] {
    ENTITY_LIST scanned{entityOf(&body)};
    // Extends the list from the body to the entities that have to be copied with it.
    copy_scan(scanned);
    copied.originals = scanned.to_vector();
    copied.copies = copy_scanned(scanned);
    // The collections of the other document are not this one's: its layers and sets are made
    // anew, from the features of the other, with the copies as their members.
    for (ENTITY* copy : copied.copies) {
      if (auto* collection = as<ZEQCOLLECTION>(copy)) {
        // Emptied before it is lost, so that the copies are no longer its members. Its pointer
        // stays in the list, which keeps the two lists in step.
        collection->clear();
        collection->lose();
      }
    }
  });
  if (!made.ok() || copied.copies.empty()) return std::nullopt;
  return copied;
}

// Links only topology; copies of geometry, attributes and collections are passed over. Without a
// document or a linker there is nothing to do.
void KVORQelmBRepImporter::LinkCopies(const NativeCopy& copied) const {
  KVORRepLinker* linker = GetDocument() ? GetDocument()->GetRepLinker() : nullptr;
  if (!linker) return;
  const auto isTopology = [](const ENTITY* entity) {
    return is_BODY(entity) || is_LUMP(entity) || is_SHELL(entity) || is_WIRE(entity) ||
           is_FACE(entity) || is_LOOP(entity) || is_COEDGE(entity) || is_EDGE(entity) ||
           is_VERTEX(entity);
  };
  for (std::size_t i = 0; i < copied.copies.size(); ++i) {
    if (!isTopology(copied.copies[i])) continue;
    linker->AddLink(KVORQelmEntityUtils::GetExporterIdentifier(copied.originals[i]),
                    KVORQelmEntityUtils::GetExporterIdentifier(copied.copies[i]));
  }
}

void KVORQelmBRepImporter::TransferLayersOfCopies(const NativeCopy& copied,
                                                  KVORAttributeExporter& attributes) {
  // Only the members of a layer join it: the others lie on it through their owners.
  const auto isOnLayer = [](const ENTITY* entity) {
    return std::ranges::any_of(collectionsOf(entity), Qe_AttribTransfer::isLayer);
  };
  for (std::size_t i = 0; i < copied.copies.size(); ++i) {
    const ENTITY* original = copied.originals[i];
    // A collection is skipped even if it lies on a layer itself, because its copy has been lost.
    if (!is_ZEQCOLLECTION(original) && isOnLayer(original))
      TransferLayer(copied.copies[i], KVORQelmEntityUtils::GetExporterIdentifier(original),
                    &attributes);
  }
}

KVORResult KVORQelmBRepImporter::ImportSolidTopology(KVORBRepExporter& source,
                                                     const KVORIdentifier& body,
                                                     Gk_ImportContext& context) {
  return BuildTopology(&KVORQelmBRepCreator::CreateFromLumps, source, body, context);
}

KVORResult KVORQelmBRepImporter::ImportShellTopology(KVORBRepExporter& source,
                                                     const KVORIdentifier& body,
                                                     Gk_ImportContext& context) {
  return BuildTopology(&KVORQelmBRepCreator::CreateFromShells, source, body, context);
}

KVORResult KVORQelmBRepImporter::ImportFaceBody(KVORBRepExporter& source,
                                                const KVORIdentifier& body,
                                                Gk_ImportContext& context) {
  return BuildTopology(&KVORQelmBRepCreator::CreateFromFaces, source, body, context);
}

// The shared path of the three builders above, which differ only in the creator's method that they
// pass.
KVORResult KVORQelmBRepImporter::BuildTopology(Builder builder, KVORBRepExporter& source,
                                               const KVORIdentifier& body,
                                               Gk_ImportContext& context) {
  // Taken first: nothing may fail between the making of a body and its finding a home.
  Qe_CocoonTag& cocoon = GetThreadCocoon();
  auto& creator = CurrentThread().creator;
  // Kept in the thread's slot after the return, so that GetEntityCreatedFrom can still look up
  // faces; the next body built on this thread replaces it.
  creator = std::make_unique<KVORQelmBRepCreator>(source, context, *this);
  (*creator.*builder)(body);
  // Moves the finished bodies out of the creator, leaving the thread's cocoon as their holder.
  cocoon.appendSolids(creator->GetCocoon()->extractSolids());
  return KVOR_RESULT_SUCCESS;
}

KVORResult KVORQelmBRepImporter::ImportWireBody(KVORBRepExporter& source,
                                                const KVORIdentifier& body,
                                                Gk_ImportContext& context) {
  KVORQelmWireCreator creator(source, context, *this);
  // A null handle means that the creator made no bodies of that kind, and it is passed over. Both
  // kinds are marked with the same source body.
  const auto take = [&](const Qe_CocoonTagHandle& made) {
    if (made) TakeBodies(made->bodies(), body, creator.GetAttributeExporter());
  };
  take(creator.CreateWireBodies(body));
  take(creator.CreateAcornBodies(body));
  return KVOR_RESULT_SUCCESS;
}

void KVORQelmBRepImporter::TakeBodies(const Qe_BodyTags& bodies, const KVORIdentifier& source,
                                      KVORAttributeExporter* attributes) {
  // The cocoon takes the bodies before they are marked: if marking throws, RunOrDiscardBodies can
  // still find them there.
  GetThreadCocoon().appendSolids(bodies);
  AttachEntitySource(source, attributes, bodies);
}
