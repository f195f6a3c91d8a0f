/*
 * Prepares a document's solids in place, with one routine per target system, picked by the first
 * option that is on. The routines differ in whether and in what order they fix transforms, drop
 * cellular topology, convert to splines and split non-manifold bodies. Those that change the set
 * of bodies gather the results in a new list and hand it to rebuild, which swaps it in for the
 * document's solids. A body missing from that list therefore leaves the document.
 */
#include "KVORPreprocessQelmUtils.h"

#include "KVORQelmBRepAttribTransfer.h"
#include "kernel/edits/remove.h"
#include "kernel/math/tolerances.h"
#include "kernel/state/api_block.h"
#include "kernel/topology/delete.h"
#include "kernel/topology/walk.h"
#include "qe_bodyprocessor.h"
#include "qe_bodytag.h"
#include "qe_doctag.h"
#include "qe_postprocessutil.h"
#include "toolkit/events/events.h"
#include "toolkit/qelm/option_doc.h"

namespace {

/// Makes `bodies` the document's solids.
void rebuild(Qe_DocumentTag& document, const Qe_BodyTags& bodies) {
  // The document is emptied first, so the list has to be complete by now; an empty list leaves no
  // solids at all.
  document.ClearBodies(true);
  for (Qe_BodyTag* body : bodies) document.appendSolid(body, true);
}

void makeManifold(Qe_DocumentTag& document) {
  rebuild(document, Qe_BodyProcessor::getManifoldBodies(document.GetSolids()));
}

/// Without the slots that are empty or hold something else.
Qe_BodyTags bodiesOf(const Qe_DocumentTag& document) {
  // Filters a copy, so the document's own list keeps its slots until rebuild.
  Qe_BodyTags bodies = document.GetSolids();
  std::erase_if(bodies, [](const Qe_BodyTag* body) { return !is_BODY(entityOf(body)); });
  return bodies;
}

Qe_BodyTags piecesOf(Qe_BodyTag& body) {
  Qe_BodyTags pieces;
  for (Qe_EntityTag* piece : body.unstitchNonManifold())
    pieces.push_back(tagOf(as<BODY>(entityOf(piece))));
  return pieces;
}

bool isManifold(Qe_BodyTag& body) {
  return body.isNonManifold() == Qe_BodyTag::NonManifoldType::Manifold;
}

// With both options off a body stays whole, however non-manifold it is. One of them is enough to
// let the body processor decide from the kind of non-manifoldness.
bool stepUnstitches(Qe_BodyTag& body) {
  if (!Qe_OptionDoc::UnstitchNMEdge.IsOn() && !Qe_OptionDoc::UnstitchNMVertex.IsOn()) return false;
  return Qe_BodyProcessor::mayUnstitch(body.isNonManifold());
}

/// False when its periodic faces could not be split.
bool PrepareStepSolid(Qe_BodyTag& body) {
  const KVORTaskScope task("PreprocessSTEP");
  const outcome split = apiBlock([&] { body.splitPeriodics(); });
  // Slivers are removed even after a failed split; only the split decides the result.
  Qe_PostProcessUtil(&body).removeSliverFaces(ZEQresfit, false);
  return split.ok();
}

/// A sheet body for each face; the body itself as far as it holds anything else.
Qe_BodyTags explodeIntoSheets(Qe_BodyTag& tag) {
  KVORWarningEvent::Fire(
      "Unstitch on non-manifold qelm body was unsuccessful. Exploded into sheets");
  BODY* body = entityOf(&tag);
  Qe_BodyTags sheets;
  for (FACE* face : facesOf(body)) {
    BODY* sheet = nullptr;
    api_unhook_face(face, sheet);
    if (sheet) sheets.push_back(tagOf(sheet));
  }
  // A body that gave up no face, or still has a lump, stays in the result next to its sheets. With
  // six faces that all come loose the result is six sheets and the emptied body is deleted; if one
  // stays behind in its lump, it is five sheets and the body.
  if (sheets.empty() || body->lump()) {
    sheets.push_back(&tag);
  } else {
    api_del_entity(body);
  }
  return sheets;
}

void unstitchNonManifoldSolids(Qe_DocumentTag& document) {
  Qe_BodyTags collected;
  for (Qe_BodyTag* body : bodiesOf(document)) {
    if (isManifold(*body)) {
      collected.push_back(body);
      continue;
    }
    for (Qe_BodyTag* piece : piecesOf(*body)) {
      // A piece can still be non-manifold after the unstitching; sheets are the last resort for
      // it.
      collected.appendAll(isManifold(*piece) ? Qe_BodyTags{piece} : explodeIntoSheets(*piece));
    }
  }
  rebuild(document, collected);
}

bool xvda_supported_entity(const ENTITY* entity) {
  return is_BODY(entity) || is_FACE(entity) || is_EDGE(entity) || is_VERTEX(entity) ||
         is_WIRE(entity);
}

// Scribes go before the spline conversion. The same tag comes back whatever the outcome of the
// block, so the body stays in the caller's list.
Qe_BodyTag* xvda_splconvert_body(Qe_BodyTag* body) {
  apiBlock([&] {
    body->removeScribes(true);
    body->bspline(true, true);
  });
  return body;
}

/// Wraps a loose entity into a body first; a point has nothing to convert. Null when wrapping
/// fails.
Qe_BodyTag* xvda_splconvert_entity(ENTITY* entity) {
  Qe_BodyTag* body = tagAt(Qe_BodyProcessor::getBodiesFromEntity({entity}), 0);
  // The test is on the entity passed in, since the body around a point looks like any other body
  // tag.
  return body && !is_VERTEX(entity) ? xvda_splconvert_body(body) : body;
}

}  // namespace

void KVORPreprocessQelmUtils::preProcessBodies(Qe_DocumentTag* document) {
  if (!document) return;
  // Validation stands before the early return, so it also runs when the preparation is switched
  // off.
  if (Qe_OptionDoc::CheckBody.IsOn()) document->Validate();
  // Leaving here also skips MarkPreprocessDone.
  if (Qe_OptionDoc::PreprocessBodyPreProcessProperties.IsOn()) return;

  // The order of the rows is the priority: with both the Y4 and the Step option on, only the Y4
  // routine runs. With none on, the default routine does.
  const struct System {
    const KVOROption& option;
    void (*prepare)(Qe_DocumentTag&);
  } systems[] = {
      {Qe_OptionDoc::PreprocessBodyPreProcessY4, preProcessBodiesY4},
      {Qe_OptionDoc::PreprocessBodyPreProcessY5, preProcessBodiesY5},
      {Qe_OptionDoc::PreprocessBodyPreProcessStep, PreProcessBodiesStep},
      {Qe_OptionDoc::PreprocessBodyPreProcessVda, preProcessBodiesVda},
      {Qe_OptionDoc::PreprocessBodyPreProcessIges, preProcessBodiesIges},
      {Qe_OptionDoc::PreprocessBodyPreProcessGeneric, preProcessBodiesGeneric},
      {Qe_OptionDoc::PreprocessBodyPreProcessCompare, preProcessBodiesCompare},
  };
  const System* chosen =
      std::ranges::find_if(systems, [](const System& system) { return system.option.IsOn(); });
  (chosen != std::end(systems) ? chosen->prepare : preProcessBodiesDefault)(*document);
  document->MarkPreprocessDone();
}

void KVORPreprocessQelmUtils::preProcessBodiesDefault(Qe_DocumentTag& document) {
  document.fixEntityTransform();
  makeManifold(document);
}

// Leaves the list of bodies as it is, so non-manifold bodies stay whole.
void KVORPreprocessQelmUtils::preProcessBodiesCompare(Qe_DocumentTag& document) {
  document.fixEntityTransform();
}

void KVORPreprocessQelmUtils::preProcessBodiesY4(Qe_DocumentTag& document) {
  constexpr double kSliverBeforeConversion = 0.001;
  constexpr double kSliverAfterConversion = 0.0015;
  document.fixEntityTransform();
  document.RemoveCellularTopology();

  const bool keepAnalytics = Qe_OptionDoc::NeedAnalyticWhileSplining.IsOn();
  for (Qe_BodyTag* body : bodiesOf(document)) {
    Qe_PostProcessUtil(body).removeSliverFaces(kSliverBeforeConversion, false);
    // The analytic surfaces have to be attached before bspline, as the faces carry splines
    // afterwards. Either the option or the mark on the body is enough.
    if (keepAnalytics || KVORQelmBRepAttribTransfer::GetPlaneUnboundedness(entityOf(body))) {
      body->attachAnalyticSurfaceAsAttribOnFaces();
    }
    body->bspline(true, true);
    // The conversion can leave new slivers, so a second pass follows with a slightly larger limit,
    // 0.0015 after 0.001.
    Qe_PostProcessUtil(body).removeSliverFaces(kSliverAfterConversion, false);
  }
  makeManifold(document);
}

void KVORPreprocessQelmUtils::preProcessBodiesY5(Qe_DocumentTag& document) {
  document.fixEntityTransform();
  document.RemoveCellularTopology();
  // Passing the address picks the overload for a whole document.
  removeScarEdges(&document);
  makeManifold(document);
}

void KVORPreprocessQelmUtils::PreProcessBodiesStep(Qe_DocumentTag& document) {
  Qe_BodyTags collected;
  for (Qe_BodyTag* body : bodiesOf(document)) {
    body->applyTrans();
    // A body that is not to be unstitched becomes a list of one, so both cases share the loop. A
    // piece that PrepareStepSolid turns down is not collected and so drops out of the document.
    for (Qe_BodyTag* piece : stepUnstitches(*body) ? piecesOf(*body) : Qe_BodyTags{body}) {
      if (PrepareStepSolid(*piece)) collected.push_back(piece);
    }
  }
  rebuild(document, collected);
}

void KVORPreprocessQelmUtils::preProcessBodiesVda(Qe_DocumentTag& document) {
  Qe_BodyTags collected;
  for (const Qe_BodyTag* solid : document.GetSolids()) {
    if (!xvda_supported_entity(entityOf(solid))) continue;
    if (Qe_BodyTag* converted = xvda_splconvert_entity(entityOf(solid)))
      collected.push_back(converted);
  }
  rebuild(document, collected);
  // Comes last, because bodies wrapped around loose entities join the document only in rebuild.
  document.fixEntityTransform();
}

void KVORPreprocessQelmUtils::preProcessBodiesIges(Qe_DocumentTag& document) {
  // Appending a body converts its old IGES attributes, where the option asks for that.
  makeManifold(document);
}

void KVORPreprocessQelmUtils::preProcessBodiesGeneric(Qe_DocumentTag& document) {
  document.RemoveCellularTopology();
  unstitchNonManifoldSolids(document);
  document.fixEntityTransform();
}

bool KVORPreprocessQelmUtils::removeScarEdges(Qe_DocumentTag* document) {
  if (!document) return false;
  bool found = false;
  // The |= keeps calling for each solid; a short-circuiting || would stop the work at the first
  // hit.
  for (Qe_BodyTag* body : document->GetSolids()) found |= removeScarEdges(body);
  return found;
}
