/*
 * Walks an assembly from its roots downward, translates the definitions it meets into documents of
 * their own, and flattens their placed instances from level to level into the target document.
 * `ImportComponent` is the recursive step: it takes the definition's document from `definitions_`,
 * or has it made, and passes it to `FlattenComponent` with a flag that says whether to copy. That
 * flag rests on totals, so the instances have to be counted before the first component is
 * imported. The members of assembly features are held back in `pendingMembers_` and join their
 * collections when the walk is over.
 */
#include "KVORFlatQelmAssemblyImporter.h"

#include "KVORQeRepairUtils.h"
#include "KVORQelmImportOptions.h"
#include "KVORQelmProductData.h"
#include "kernel/state/options.h"
#include "kernel/topology/delete.h"
#include "qe_factory.h"
#include "toolkit/base/error_manager.h"
#include "toolkit/base/scope_exit.h"
#include "toolkit/brep/import_context.h"
#include "toolkit/events/events.h"
#include "toolkit/qelm/attrib_transfer.h"
#include "toolkit/qelm/option_doc.h"

std::uint32_t KVORCreateQelmAssemblyImporter(KVORDocument* document, void** made) {
  return createRepresentation<KVORFlatQelmAssemblyImporter>(document, made);
}

// A document of another kind leaves `document_` null. That is accepted here, and `Import` reports
// it.
KVORFlatQelmAssemblyImporter::KVORFlatQelmAssemblyImporter(KVORDocument* document)
    : KVORDefaultAssemblyImporter(document), document_(dynamic_cast<KVORQelmDocument*>(document)) {
  if (document_) CollectFreeEntities(*document_);
}

KVORFlatQelmAssemblyImporter::~KVORFlatQelmAssemblyImporter() {
  // After an import that was cut short, this lets the documents take what is theirs with them.
  AddCollectedEntitiesToCollections();
  definitions_.clear();
  // Groups that have reached the target's own list stay with it. The others, such as a layer
  // collected from a definition before its root was finished, are deleted here.
  for (const ENTITY_LIST* groups : {&selectionSets_, &layers_}) {
    for (ENTITY* group : *groups) {
      if (!document_->GetNativeEntityList()->contains(group)) api_del_entity(group);
    }
  }
}

KVORResult KVORFlatQelmAssemblyImporter::InitializeOptions() {
  Qe_OptionDoc::InitializeAssemblyOptions();
  return KVOR_RESULT_SUCCESS;
}

KVORResult KVORFlatQelmAssemblyImporter::ProcessUserOptions() {
  mapCommonImportOptions(*this);
  // A Boolean value is rewritten as 1 or 0. A value of another type is left as the user gave it.
  const KVOROption* resurface = GetUserOption(KVOROptionName::DoSplineResurface);
  if (resurface && resurface->GetValueType() == KVORValue::Type::Bool)
    SetOption(KVOROptionName::DoSplineResurface, resurface->IsOn() ? 1 : 0);
  MapUserOption("TranslateAssemblyFeatures", "TranslateAssemblyFeatures");
  return KVOR_RESULT_SUCCESS;
}

KVORResult KVORFlatQelmAssemblyImporter::SetRequiredOptions(const KVOROptions& required) {
  return setRequiredImportOptions(*this, required);
}

KVORResult KVORFlatQelmAssemblyImporter::SetExporterOptions(KVORExportRepresentation* source) {
  if (source) source->SetOption("PartPublicationsInAssemblyContext", false);
  return KVOR_RESULT_SUCCESS;
}

KVORResult KVORFlatQelmAssemblyImporter::Import(KVORExportRepresentation* source) {
  // The type is tested first because the `static_cast` to the assembly exporter below depends on
  // it.
  if (!source || source->GetType() != kKVORRepTypeAssembly) return KVOR_RESULT_INVALID_IDENTIFIER;
  if (!document_) return KVOR_RESULT_NO_KERNEL_DOCUMENT;
  if (const auto unit = document_->GetUnit())
    save_info().set_units(GetGkUnitFromKVORUnit(*unit).factor());

  // Repeats what the constructor did, to take in groups that the document has gained since.
  CollectFreeEntities(*document_);
  const KVORResult result = ImportAssembly(static_cast<KVORAssemblyExporter*>(source));
  // Runs after a failed import too. It has to wait until all levels are flattened, because
  // `PlaceInstanceBodies` reads the pending members at every level and adds new lists for copies.
  AddCollectedEntitiesToCollections();
  return result;
}

KVORResult KVORFlatQelmAssemblyImporter::PostProcess() {
  if (Qe_OptionDoc::HealBodyPostProcessY5.IsOn())
    KVORQeRepairUtils::MakeKVORQelmProductDataCallback(document_, true);
  return KVOR_RESULT_SUCCESS;
}

KVORResult KVORFlatQelmAssemblyImporter::ImportAssembly(KVORAssemblyExporter* source) {
  if (!source) return KVOR_RESULT_INVALID_IDENTIFIER;
  if (!document_) return KVOR_RESULT_NO_KERNEL_DOCUMENT;
  source_ = source;
  int rootCount = 0;
  if (source->GetNumberOfRoots(rootCount).IsFailure() || rootCount <= 0)
    return KVOR_RESULT_NOTHING_TRANSLATED;

  // Must come before any component is flattened: `UpdateInstanceUse` compares with these totals to
  // find the last use of a definition.
  CountInstances(rootCount);
  // Stays empty when the first root has no usable definition; then no component is treated as the
  // first root.
  firstRoot_ = RootAt(0);
  unitScale_ = Gk_ImportContext(document_, source->GetDocument()).GetMorph().scaleFactor();

  KVORResult result;
  bool placedAny = false;
  const KVORStageScope stage("AssemblyRoot", rootCount, 1.0, false);
  for (int i = 0; i < rootCount; ++i) {
    // `result` keeps the outcome of the last root that could be resolved. A root without a
    // definition is skipped, but its attributes are still transferred below.
    if (const auto root = RootAt(i)) result = ImportRoot(*root, placedAny);
    if (Id root; source->GetRootAt(i, root).IsSuccess())
      TransferAssemblyAttributes(root, *document_);
    KVORStartTranslateEntityEvent::Fire("AssemblyRoot", kKVORRepTypeAssembly, i + 1);
  }
  // The failure of single components does not fail the import, but an import that placed nothing
  // says so rather than succeed.
  const bool failedInGeneral = result == KVOR_RESULT_FAILURE;
  // With nothing placed, a general failure and a success both become "nothing translated". With
  // something placed, a general failure becomes success. Other failure codes pass through
  // unchanged in either case.
  if (!placedAny && (failedInGeneral || result.IsSuccess())) return KVOR_RESULT_NOTHING_TRANSLATED;
  return failedInGeneral ? KVOR_RESULT_SUCCESS : result;
}

KVORResult KVORFlatQelmAssemblyImporter::ImportRoot(const Component& root, bool& placedAny) {
  // The stage below covers the parts of one root, so the count restarts with each root.
  partCounter_ = 0;
  int partCount = 0;
  source_->GetNumberOfParts(root.definition, partCount);
  std::optional<KVORStageScope> stage;
  if (partCount > 0) stage.emplace("AssemblyRootPart", partCount, 1.0, false);

  ENTITY_LIST placed;
  const KVORResult result = ImportComponent(root, *document_, placed);
  placedAny |= placed.count() > 0;
  // `FlattenComponent` gathers selection sets and layers in these two lists. Once they are in the
  // target's list, the destructor leaves them alone.
  document_->AppendNativeEntityList(selectionSets_);
  document_->AppendNativeEntityList(layers_);
  return result;
}

KVORResult KVORFlatQelmAssemblyImporter::ImportComponent(const Component& component,
                                                         KVORQelmDocument& parent,
                                                         ENTITY_LIST& placed) {
  Gk_ErrMgr::checkAbort();
  // Stops a definition that contains itself. If A holds B and B holds A, the inner A fails while
  // the rest of B goes on. The refused use is in A's total but is not counted as used, so the
  // outer A is placed as a copy.
  if (definitionsBeingImported_.contains(component.definition)) return KVOR_RESULT_FAILURE;
  KVORQelmDocumentHandle translated = definitions_.get(component.definition);
  const KVORResult result =
      translated ? KVOR_RESULT_SUCCESS : ImportDefinition(component, translated);
  // Counted before the return below, so that a use whose import gave no document still brings the
  // count closer to the total. Otherwise the last instance would not be recognised.
  const bool copy = UpdateInstanceUse(component.definition);
  if (!translated) return result;

  // From here the result of the flattening replaces that of the definition: an assembly in which
  // one component failed can still be placed successfully.
  const KVORResult flattened = FlattenComponent(*translated, component, copy, placed);
  parent.AppendNativeEntityList(placed);
  return flattened;
}

KVORResult KVORFlatQelmAssemblyImporter::ImportDefinition(const Component& component,
                                                          KVORQelmDocumentHandle& translated) {
  const Id& definition = component.definition;
  definitionsBeingImported_.add(definition);
  // Clears the mark on every way out, also when an exception passes through. A mark left behind
  // would make later instances of the definition look recursive.
  const KVORScopeExit imported([&] { definitionsBeingImported_.remove(definition); });

  const KVORResult result = component.isAssembly ? ImportAssemblyDefinition(definition, translated)
                                                 : ImportPartDefinition(definition, translated);
  if (!component.isAssembly)
    KVORStartTranslateEntityEvent::Fire("AssemblyRootPart", kKVORRepTypeAssembly, partCounter_++);
  // Depends on the document, not on the result: a part whose conversion reported a failure is kept
  // and reused. A definition without a document is not stored, so its next instance tries again.
  if (translated) definitions_.add(definition, translated);
  return result;
}

KVORResult KVORFlatQelmAssemblyImporter::ImportPartDefinition(const Id& definition,
                                                              KVORQelmDocumentHandle& translated) {
  const KVORStageScope stage("KVORStackedTranslationStage", 1, 1.0, false);
  KVORString title = "UNKNOWN";
  source_->GetDefinitionTitle(definition, title);
  const std::string task = KVORStringAsciiCharUtil(title);

  KVORStartTranslationTaskEvent::Fire(task, "QELM");
  const KVORResult result = TranslatePart(definition, translated);
  KVOREndTranslationTaskEvent::Fire(KVOR_RESULT_SUCCESS);
  return result;
}

KVORResult KVORFlatQelmAssemblyImporter::TranslatePart(const Id& definition,
                                                       KVORQelmDocumentHandle& translated) {
  const KVORConverterHandle converter = CreateDefinitionContext();
  KVORDocumentHandle part;
  // Set up before the document is created, so that all returns below release it. `part` is
  // captured by reference and may still be null at that point.
  const KVORScopeExit endOfUse([&] { source_->ReleaseDefinitionDocument(part); });
  if (source_->CreateDefinitionEmptyDocument(definition, *converter, part).IsFailure() || !part)
    return KVOR_RESULT_ABSENT;
  const KVORResult filled = source_->FillDefinitionDocument(definition, part);
  // A definition that the source leaves unfilled counts as a success without a document: nothing
  // is placed, and the import goes on without an error.
  if (filled.IsFailure())
    return filled == KVOR_RESULT_DEFINITION_NOT_FILLED ? KVOR_RESULT_SUCCESS : filled;

  // The part's entities join the selection sets and layers that are there already.
  ENTITY_LIST shared = selectionSets_;
  shared.add(layers_);
  // Assigned before the conversion, so the caller receives the document even when `Convert` fails.
  translated = new KVORQelmDocument(shared);
  UpdateUnitOf(*translated);
  return converter->Convert(*part, *translated);
}

KVORResult KVORFlatQelmAssemblyImporter::ImportAssemblyDefinition(
    const Id& definition, KVORQelmDocumentHandle& translated) {
  const KVORQelmDocumentHandle assembly = new KVORQelmDocument;
  KVORResult result = KVOR_RESULT_FAILURE;
  // The result of the last component becomes that of the assembly. An assembly without usable
  // components keeps the initial failure.
  for (const Component& component : ComponentsOf(definition)) {
    ENTITY_LIST placed;
    result = ImportComponent(component, *assembly, placed);
    // The assembly's document is handed out once a component has placed something. Until then the
    // caller sees no document and nothing is cached.
    if (!placed.empty()) translated = assembly;
    // Kept by component, because features name the components they affect and not their bodies.
    if (Qe_OptionDoc::_translateAssemblyFeatures.IsOn()) componentBodies_.add(component.id, placed);
    TransferAssemblyAttributes(component.id, *assembly);
  }
  if (!translated) return result;

  // Must follow the loop, since the features look up their target bodies in `componentBodies_`.
  ImportAssemblyFeatures(definition, *assembly);
  if (Qe_OptionDoc::TransferAttribute.IsOn()) TransferAssemblyAttributes(definition, *assembly);
  if (KVORString name;
      KVORQelmProductDataCallback_fct && source_->GetDefinitionName(definition, name).IsSuccess()) {
    KVORQelmProductDataCallbackWrapper(assembly->GetNativeEntityList(), name, {}, {}, true);
  }
  return result;
}

void KVORFlatQelmAssemblyImporter::CollectFreeEntities(KVORQelmDocument& document) {
  for (ENTITY* root : *document.GetNativeEntityList()) {
    if (Qe_AttribTransfer::isSelectionSet(root)) selectionSets_.add(root);
    if (Qe_AttribTransfer::isLayer(root)) layers_.add(root);
  }
}
