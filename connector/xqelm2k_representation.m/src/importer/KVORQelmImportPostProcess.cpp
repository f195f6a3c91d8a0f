/*
 * Ends an import: the document tag finishes its bodies, these go into the document together with
 * groups, layers and materials, and the summary counts them by kind. The summary reads the entity
 * list of the document, so everything has to be appended before it is built. If there is no base
 * document these steps are skipped, but a lost body still makes the result a failure.
 */
#include <array>

#include "KVORQeRepairUtils.h"
#include "KVORQelmBRepAttribTransfer.h"
#include "KVORQelmBRepImporter.h"
#include "KVORQelmSurfaceImporter.h"
#include "kernel/attributes/collection.h"
#include "kernel/attributes/named.h"
#include "kernel/geometry/entities.h"
#include "kernel/state/api_block.h"
#include "kernel/topology/walk.h"
#include "qe_bodytag.h"
#include "qe_doctag.h"
#include "toolkit/base/scope_exit.h"
#include "toolkit/qelm/option_doc.h"
#include "toolkit/qelm/qelm_document.h"

namespace {

/// Puts the size of the source's unit on every body and free vertex.
void attachSourceUnit(const ENTITY_LIST& entities) {
  const auto unit = get_sending_system_unit();
  if (!unit) return;
  for (ENTITY* entity : entities) {
    if (!is_BODY(entity) && !is_VERTEX(entity)) continue;
    // One block for each entity, so an attribute that cannot be attached does not keep the others
    // from getting theirs.
    apiBlock([&] {
      new ATTRIB_GEN_REAL(entity, "ATTRIB_XQELM_CONVFACT", GetUnitScaleFactor(*unit),
                          {.split = SplitCopy});
    });
  }
}

/// The headings of the import summary, in order.
constexpr std::string_view kMixed = "Mixed Bodies";
constexpr std::string_view kSolid = "Solid Bodies";
constexpr std::string_view kSheet = "Sheet Bodies";
constexpr std::string_view kWire = "Wire Bodies";
constexpr std::string_view kAcorn = "Acorn Bodies";
constexpr std::string_view kFreeSurface = "Free Surfaces";
constexpr std::string_view kFreeCurve = "Free Curves";
constexpr std::string_view kFreePoint = "Free Points";
constexpr std::array kHeadings{kMixed, kSolid,       kSheet,     kWire,
                               kAcorn, kFreeSurface, kFreeCurve, kFreePoint};

// Faces decide first, so a body with faces is never counted as wire or point. One face that is not
// double-sided is enough for a solid: five double-sided faces and one single-sided face give
// "Solid Bodies".
std::string_view headingOf(BODY& body) {
  using Marks = KVORQelmBRepAttribTransfer;
  if (const auto faces = facesOf(&body); !faces.empty()) {
    if (Marks::IsFreeSurface(&body)) return kFreeSurface;
    const bool isSheet =
        std::ranges::all_of(faces, [](const FACE* face) { return face->sides() == DOUBLE_SIDED; });
    return isSheet ? kSheet : kSolid;
  }
  // A point body is a wire body too.
  if (tagOf(&body)->isVertexBody()) return Marks::IsFreePoint(&body) ? kFreePoint : kAcorn;
  if (tagOf(&body)->isWireBody()) return Marks::IsFreeCurve(&body) ? kFreeCurve : kWire;
  // A body with neither faces nor wire matches no heading and drops out of the summary.
  return {};
}

/// Empty for an entity that the summary does not count.
std::string_view headingOf(ENTITY* entity) {
  if (is_BODY(entity)) return headingOf(static_cast<BODY&>(*entity));
  if (is_FACE(entity)) return kSheet;
  if (is_WIRE(entity) || is_EDGE(entity)) return kWire;
  return is_VERTEX(entity) ? kAcorn : std::string_view();
}

}  // namespace

KVORResult KVORQelmBRepImporter::PostProcess() {
  // Runs on every way out of the method, so the offset maps do not carry over into the next
  // import.
  const KVORScopeExit forgetOffsets(KVORQelmSurfaceImporter::ClearOffsetMaps);
  KVORResult result;
  RunOrDiscardBodies([&] { result = documentTag_->PostProcess(); });

  if (KVORQelmDocument* document = documentTag_->GetBaseDoc()) {
    AppendToDocument();
    if (Qe_OptionDoc::HealBodyPostProcessY5.IsOn())
      KVORQeRepairUtils::MakeKVORQelmProductDataCallback(document, false);
    AddSummaryItems();
    document->UpdateMappingDataFromRepLinker();
  }
  // The bodies that were made are delivered; the translation still fails for the one that was not.
  if (lostBody_) result &= KVOR_RESULT_FAILURE;
  return result;
}

void KVORQelmBRepImporter::AppendToDocument() {
  ENTITY_LIST made;
  documentTag_->GetSolidEntityList(made);
  // The grouping and the source unit apply to the imported bodies and vertices, so both come
  // before groups, layers and filters join the list.
  if (Qe_OptionDoc::PsetToPolyline.IsOff()) KVORQeRepairUtils::groupPSET(made);
  if (Qe_OptionDoc::AttachSrcFileUnitAsAttrib.IsOn()) attachSourceUnit(made);

  made.add_all(layers_.GetGroups());
  documentTag_->GetLayerEntityList(made);
  documentTag_->GetLayerFilterEntityList(made);
  // The material collections are appended on their own, ahead of the list built here.
  AppendMaterialCollections();
  documentTag_->GetBaseDoc()->AppendNativeEntityList(made);
}

KVORResult KVORQelmBRepImporter::AppendMaterialCollections() {
  ENTITY_LIST collections;
  for (const auto& [name, collection] : materials_.snapshot()) collections.add(collection);
  documentTag_->GetBaseDoc()->AppendNativeEntityList(collections);
  // Failure here means just that there were no materials. AppendToDocument ignores it, so an
  // import without materials does not fail.
  return kvorResultOf(collections.count() > 0);
}

void KVORQelmBRepImporter::AddSummaryItems() {
  std::vector<std::string_view> counted;
  // Groups, layers and other entities without a heading add an empty text, which equals none of
  // the headings.
  for (ENTITY* entity : *documentTag_->GetBaseDoc()->GetNativeEntityList())
    counted.push_back(headingOf(entity));

  KVORDefaultImporterSummary& summary = InitializeKVORImporterSummary();
  // A heading that nothing matched is still added, with the count 0, so the summary has the same
  // rows each time.
  for (const std::string_view heading : kHeadings) {
    summary.AddItem(heading, static_cast<int>(std::ranges::count(counted, heading)));
  }
}
