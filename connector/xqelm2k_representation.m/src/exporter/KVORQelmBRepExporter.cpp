/*
 * Runs the exporter's life cycle: it maps user options to internal ones, gathers and preprocesses
 * the document's bodies, and sets up and drops the data kept for each body. The document tag holds
 * the entities and is shared with the attribute exporter. DoPreProcess works on the whole
 * document, while PreProcessBody and PostProcessBody form a pair around the work on a single body.
 */
#include "KVORQelmBRepExporter.h"

#include "KVORPreprocessQelmUtils.h"
#include "KVORQelmAttributeExporter.h"
#include "KVORQelmExporterQuery.h"
#include "kernel/attributes/collection.h"
#include "qe_doctag.h"
#include "qe_factory.h"
#include "toolkit/qelm/attrib_transfer.h"
#include "toolkit/qelm/option_doc.h"
#include "toolkit/qelm/qelm_document.h"
#include "toolkit/translation/attribute_exporter.h"
#include "toolkit/translation/converter.h"
#include "toolkit/translation/document_features.h"

std::uint32_t KVORCreateQelmBRepExporter(KVORDocument* document, void** made) {
  return createRepresentation<KVORQelmBRepExporter>(document, made);
}

KVORQelmBRepExporter::KVORQelmBRepExporter(KVORDocument* document)
    : KVORDefaultBRepExporter(document),
      documentTag_(std::make_unique<Qe_DocumentTag>(dynamic_cast<KVORQelmDocument*>(document))) {
  // The attribute exporter gets a plain pointer to the tag, which this object owns. Clear empties
  // the tag but does not replace it, so that pointer stays good.
  attributes_ = std::make_unique<KVORQelmAttributeExporter>(documentTag_.get());
}

KVORQelmBRepExporter::~KVORQelmBRepExporter() = default;

KVORResult KVORQelmBRepExporter::GetOption(const KVORString& name, KVOROption*& option) {
  if (const KVORQelmDocument* document = documentTag_->GetBaseDoc()) {
    // The option path specific to the document is tried first. The base class is asked only if no
    // option results.
    option = KVORInternalOptionManager::GetOption(
        KVORDocumentUtils::GetOptionPath(*document, name.str()));
  }
  return option ? KVOR_RESULT_SUCCESS : KVORExportRepresentation::GetOption(name, option);
}

KVORResult KVORQelmBRepExporter::ProcessUserOptions() {
  using Name = KVOROptionName;
  MapUserOption(Name::UseAnalyticSurfaceDef, "NeedAnalyticWhileSplining");
  MapUserOption(Name::EnableWideCharacter, "EnableWideCharacter");
  MapUserOption(Name::SplitPeriodic, "SplitPeriodicPreProcess");
  MapUserOption("TranslateOldQelmGenericAttributes", "TranslateOldQelmGenericAttributes");
  MapUserOption(Name::CleanModel, "Export/Preprocess/CleanModel");
  MapUserOption("DoCheckQelmModel", Name::CheckBody);
  MapUserOption("ExportUseSurfaceLimits", Name::UseSurfaceLimits);

  const auto mapSwitch = [this](const char* userName, KVOROption& internal) {
    const KVOROption* user = GetUserOption(userName);
    // A user option that is missing or does not hold a bool leaves the internal switch at its
    // present value, so mapping never resets a switch to a default.
    if (const auto value = user ? user->GetValue().AsBool() : std::nullopt)
      internal.SetValue(*value);
  };
  using Options = Qe_OptionDoc;
  // One user option drives two internal switches, here and on the next line, so both take the same
  // value whenever the user sets it.
  mapSwitch("ConvertSpline", Options::ConvertSpline);
  mapSwitch("ConvertSpline", Options::SplineAsRational);
  mapSwitch("ConvertAnalyticalSurfacesToSpline", Options::ConvertAnalyticalSurfacesToSpline);
  mapSwitch("ConvertAnalyticalSurfacesAndCurvesToSpline",
            Options::ConvertAnalyticalSurfacesAndCurvesToSpline);
  mapSwitch("ConvertAnalyticalCurvesToSpline", Options::ConvertAnalyticalCurvesToSpline);
  mapSwitch("EnableSurfaceSimplification", Options::EnableSurfaceSimplification);
  mapSwitch("EnableCurveSimplification", Options::EnableCurveSimplification);
  mapSwitch("TranslateAllStates", Options::TranslateAllStates);
  mapSwitch("TranslateFreePoints", Options::_exportFreePoints);

  if (GetDocument() && GetDocument()->GetProductName() == "INVENTOR") {
    // The switch is only ever turned on here. Documents from other products leave it as it is.
    Options::HealBodyPostProcessInventor.SetValue(true);
  }
  return KVOR_RESULT_SUCCESS;
}

KVORResult KVORQelmBRepExporter::GetRequiredOptions(KVOROptions& required) {
  return Qe_DocumentTag::GetRequiredOptions(required);
}

KVORResult KVORQelmBRepExporter::GetAttributeExporter(KVORAttributeExporter*& attributes) {
  attributes = attributes_.get();
  return KVOR_RESULT_SUCCESS;
}

KVORResult KVORQelmBRepExporter::GetGeometryExporter(KVORGeometryExporter*& geometry) {
  geometry = &geometry_;
  return KVOR_RESULT_SUCCESS;
}

void KVORQelmBRepExporter::Clear() {
  documentTag_->Clear();
  bodyParts_.clear();
  wireEdges_.clear();
}

KVORResult KVORQelmBRepExporter::DoPreProcess() {
  if (!documentTag_->GetBaseDoc()) return KVOR_RESULT_NO_KERNEL_DOCUMENT;

  if (!documentTag_->IsPreprocessDone()) {
    // The exchange returns the previous flag, so the entities are gathered on the first pass only,
    // even if preprocessing is entered again before the tag reports it done.
    if (!std::exchange(gathered_, true)) documentTag_->GetBRepEntities();
    KVORPreprocessQelmUtils::preProcessBodies(documentTag_.get());
  }
  // Linking is outside the test above, so it also runs when the bodies had already been
  // preprocessed.
  LinkGroupMembers();
  return documentTag_->GetNumberOfEntities() > 0 ? KVOR_RESULT_SUCCESS
                                                 : KVOR_RESULT_NOTHING_TRANSLATED;
}

namespace {

/// Links group members to themselves, so that a feature importer finds them.
struct MemberLinker {
  KVORRepLinker& linker;
  const KVORRepresentation* exporter;

  void Link(const ENTITY* member) const {
    const KVORIdentifier identifier = KVORQelmEntityUtils::GetExporterIdentifier(
        member, KVORDocumentFeatureExporter::KVORDocumentFeatureTypeAssociativeGroup, exporter,
        "ENTITY");
    linker.AddLink(identifier, identifier);
  }

  /// Nested collections are entered, not linked.
  void LinkCollectionMembers(const ZEQCOLLECTION& collection) const {
    for (const ENTITY* member : collection.members()) {
      if (member->identity() == ZEQCOLLECTION_TYPE) {
        // Descends to any depth, which relies on no collection containing itself, directly or
        // through others.
        LinkCollectionMembers(*as<ZEQCOLLECTION>(member));
      } else {
        Link(member);
      }
    }
  }
};

}  // namespace

void KVORQelmBRepExporter::LinkGroupMembers() {
  const KVORConverter* context = GetTranslationContext();
  KVORDocument* output = context ? context->GetOutputDocument() : nullptr;
  const ENTITY_LIST* roots = KVORQelmDocument::GetRootEntities(GetDocument());
  // Links are kept by the output document, so without a translation context or an output document
  // there is nowhere to put them, and the export goes on without.
  if (!output || !roots) return;

  const MemberLinker links{*output->GetRepLinker(), this};
  for (const ENTITY* root : *roots) {
    // Groups that are not selection sets are skipped. Members of a selection set are linked
    // directly, so a collection inside one is linked itself, whereas a collection nested in a root
    // collection is entered.
    if (root->identity() == ZEQGROUP_TYPE && Qe_AttribTransfer::isSelectionSet(root)) {
      for (const ENTITY* member : as<ZEQGROUP>(root)->members()) links.Link(member);
    } else if (root->identity() == ZEQCOLLECTION_TYPE) {
      links.LinkCollectionMembers(*as<ZEQCOLLECTION>(root));
    }
  }
}

KVORResult KVORQelmBRepExporter::PreProcessBody(const KVORIdentifier& body) {
  // An identifier that does not resolve to a body is passed over and still gives success, unlike
  // in PostProcessBody.
  if (auto* tag = resolve<Qe_BodyTag>(body)) {
    KVORPreprocessQelmUtils::PreProcessBody(tag);
    // The cache and the part lists are built after preprocessing, so they describe the body as
    // preprocessing left it.
    Qe_DocumentTag::FillCache(tag);
    ListParts(*tag);
  }
  return KVOR_RESULT_SUCCESS;
}

KVORResult KVORQelmBRepExporter::PostProcessBody(const KVORIdentifier& body) {
  auto* tag = resolve<Qe_BodyTag>(body);
  if (!tag) return KVOR_RESULT_FAILURE;
  // Undoes PreProcessBody in reverse order: the part lists go first, then the cache.
  ForgetParts(*tag);
  Qe_DocumentTag::DropCache(tag);
  return KVOR_RESULT_SUCCESS;
}
