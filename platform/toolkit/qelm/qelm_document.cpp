/*
 * Keeps a list of root entities and carries it through loading, saving, translation and
 * destruction. A second list remembers which entities were borrowed, so that the destructor
 * deletes only the document's own. Importers and exporters come from the connector library, by
 * factory name. During repairs, `Find` and `ReplaceItem` move links from originals to copies,
 * while `EntityLost` notes losses that `FinalizeLossCallback` settles later. The constructor and
 * destructor also enter and remove the document in the orphan watch.
 */
#include "toolkit/qelm/qelm_document.h"

#include <memory>

#include "kernel/attributes/collection.h"
#include "kernel/files/save_restore.h"
#include "kernel/state/api_block.h"
#include "kernel/topology/delete.h"
#include "kernel/topology/edge.h"
#include "toolkit/qelm/attrib_transfer.h"
#include "toolkit/qelm/entity_utils.h"
#include "toolkit/qelm/orphan_watch.h"
#include "toolkit/translation/connector_library.h"

namespace {

// An assembly has no exporter here, so its null entry sends `GetExportRep` on to the base class.
// Every row needs an importer, as `GetImportRep` doesn't test for null.
constexpr struct {
  KVORRepType type;
  const char* exporter;
  const char* importer;
} kFactories[] = {
    {kKVORRepTypeBRep, "KVORCreateQelmBRepExporter", "KVORCreateQelmBRepImporter"},
    {kKVORRepTypeDocumentFeature, "KVORCreateQelmDocFeatureExporter",
     "KVORCreateQelmDocFeatureImporter"},
    {kKVORRepTypeAssembly, nullptr, "KVORCreateQelmAssemblyImporter"},
};

/// The symbol by which the connector's library is known.
constexpr const char* kConnectorMarker = "KORNAVEL_LUNDSTAM_ZRB2_INTERNAL_KVORQelm";

// The library object is made on the first call and shared by all later ones; the language makes
// that first call thread-safe.
const KVORConnectorLibrary& connector() {
  static const KVORConnectorLibrary library("libKVORQelm.so", kConnectorMarker);
  return library;
}

/// Nothing for a file that states no unit.
std::optional<KVORUnit> unitOf(const FileInfo& info) {
  if (info.units() == 0) return {};
  const std::optional<KVORUnit> unit = GetKVORUnitFromScaleFactor(info.units());
  if (!unit)
    sys_error(SAVRES_BAD_FILE,
              "the file has an unknown unit, of " + std::to_string(info.units()) + " mm");
  return unit;
}

// The cast is unchecked, so `factory` must name a function that makes a `Representation`.
template <class Representation>
KVORHandle<Representation> create(const char* factory, KVORDocument* document) {
  return static_cast<Representation*>(connector().Create(factory, document).get());
}

KVORDocumentHandle makeDocument(KVORNativeData native) {
  if (native.pointer && native.type == kKVORNativeEntityList) {
    return new KVORQelmDocument(*static_cast<const ENTITY_LIST*>(native.pointer));
  }
  return new KVORQelmDocument();
}

// Exists only for its initializer: the comma expression registers the format when the library or
// program is loaded, then yields true.
[[maybe_unused]] const bool kRegistered =
    (KVORDocumentFactory::Register("QELM", makeDocument), true);

/// The record of a replacement: originals with their copies.
using CopiedEntities = std::vector<std::pair<const void*, void*>>;

}  // namespace

KVORQelmDocument::KVORQelmDocument() : KVORDocument("QELM", "XQelm") {
  SetUnit(KVORUnit::Millimeter);
  KVORQelmOrphanWatch::Include(this);
}

KVORQelmDocument::KVORQelmDocument(const ENTITY_LIST& borrowed) : KVORQelmDocument() {
  // Two copies, because `entities_` may be edited later while `borrowed_` must go on naming what
  // isn't ours to delete.
  entities_ = borrowed_ = borrowed;
}

KVORQelmDocument::~KVORQelmDocument() {
  // Comes before the ownership test, as a document that owns nothing must also leave the watch
  // before its memory goes.
  KVORQelmOrphanWatch::Exclude(this);
  if (!ownsEntities_) return;
  // Joins both lists, since a borrowed entity that was taken off `entities_` must still be spared.
  ENTITY_LIST kept = entities_;
  kept.add(borrowed_);
  for (ENTITY* entity : entities_) {
    if (borrowed_.contains(entity) || entity->is_lost()) continue;
    // The tools of an assembly feature are held by its collection alone.
    if (Qe_AttribTransfer::getGroupType(entity) == Qe_AttribTransfer::KVORQelmGroupType::Feature &&
        is_ZEQCOLLECTION(entity)) {
      for (ENTITY* member : static_cast<ZEQCOLLECTION*>(entity)->members()) {
        // Spares members that are roots themselves, are borrowed or have an owner.
        if (!kept.contains(member) && !member->owner()) api_del_entity_with_members(member, kept);
      }
    }
    api_del_entity_with_members(entity, kept);
  }
}

ENTITY_LIST* KVORQelmDocument::GetRootEntities(KVORDocument* document) {
  const KVORNativeData native = document ? document->GetNativeData() : KVORNativeData();
  if (native.type == kKVORNativeEntityList) return static_cast<ENTITY_LIST*>(native.pointer);
  auto* models =
      native.type == kKVORNativeModelList ? dynamic_cast<KVORQelmDocument*>(document) : nullptr;
  return models ? models->GetFreeEntitiesAtRootNode() : nullptr;
}

outcome KVORQelmDocument::Load(const std::filesystem::path& path) {
  connector();  // Its attribute classes register when it is opened.
  return apiBlock([&] {
    ENTITY_LIST roots;
    FileInfo info;
    check_outcome(api_restore_file(path, roots, info));
    // The unit is read and compared before the document is changed, so a file that fails here
    // leaves it untouched. An empty document takes whatever the file says. One that has entities
    // in millimetres refuses a file with no unit, because an empty optional differs from a set
    // one.
    const std::optional<KVORUnit> unit = unitOf(info);
    if (!entities_.empty() && unit != GetUnit())
      sys_error(API_BAD_ARGUMENT, "the unit of the file is not that of the document");
    SetUnit(unit);
    AppendNativeEntityList(roots);
  });
}

outcome KVORQelmDocument::Save(const std::filesystem::path& path) const {
  FileInfo info;
  if (GetUnit()) info.set_units(GetUnitScaleFactor(*GetUnit()));
  return api_save_file(entities_, info, path);
}

void KVORQelmDocument::AppendNativeEntityList(const ENTITY_LIST& entities) {
  for (ENTITY* entity : entities) entities_.add(entity);
}

void KVORQelmDocument::RemoveEntity(ENTITY* entity) { entities_.remove(entity); }

void KVORQelmDocument::UpdateMappingDataFromRepLinker() {
  GetRepLinker()->RemoveLinksIf(
      [](const KVORIdentifier& target) { return !KVORQelmEntityUtils::GetExporterEntity(target); });
}

// Only edges and vertices have an answer; for other entities, and for a target that yields no
// entity, the result is empty.
std::optional<double> KVORQelmDocument::GetTolerance(const KVORIdentifier& identifier) const {
  const ENTITY* entity = KVORQelmEntityUtils::GetExporterEntity(identifier);
  if (const EDGE* edge = as<EDGE>(entity)) return edge->get_tolerance();
  if (const VERTEX* vertex = as<VERTEX>(entity)) return vertex->get_tolerance();
  return std::nullopt;
}

KVORExportRepresentationHandle KVORQelmDocument::GetExportRep(KVORRepType type) {
  for (const auto& factories : kFactories) {
    if (factories.type == type && factories.exporter)
      return create<KVORExportRepresentation>(factories.exporter, this);
  }
  return KVORDocument::GetExportRep(type);
}

KVORImportRepresentationHandle KVORQelmDocument::GetImportRep(KVORRepType type) {
  for (const auto& factories : kFactories) {
    if (factories.type == type) return create<KVORImportRepresentation>(factories.importer, this);
  }
  return {};
}

void KVORQelmDocument::Find(const KVOROldToNewMapping& mapping,
                            KVOROldToNewMapping::Replacements& replacements) {
  // The linker is not asked here: the pool's threads would queue at its lock.
  auto record = std::make_unique<CopiedEntities>(mapping.begin(), mapping.end());
  // The replacement carries a bare pointer. The record is released only once `push_back` has
  // succeeded, so an exception there still frees it; `ReplaceItem` then takes ownership back.
  replacements.push_back({this, record.get()});
  static_cast<void>(record.release());
}

void KVORQelmDocument::ReplaceItem(const KVOROldToNewMapping::ReplacementData_t& replacement) {
  const std::unique_ptr<CopiedEntities> record(static_cast<CopiedEntities*>(replacement.data));
  if (!record) return;
  GetRepLinker()->MoveLinksToCopies(*record);
}

void KVORQelmDocument::RetrieveLossCallbackEntities(KVOROldToNewMapping::LossRecords& records) {
  // Repairs on other threads may have made the targets last.
  constexpr std::size_t kLookAhead = 8;
  const KVORIdentifiers targets = GetRepLinker()->GetAllTargets();
  for (std::size_t k = 0; k < targets.size(); ++k) {
    // With 10 targets, only the first two turns prefetch, for targets 8 and 9; the test keeps the
    // index within the list.
    if (k + kLookAhead < targets.size())
      prefetch_entity(static_cast<const ENTITY*>(targets[k + kLookAhead].GetNativeEntity()));
    if (ENTITY* entity = KVORQelmEntityUtils::GetExporterEntity(targets[k])) {
      records.push_back({.entity = entity, .callback = this, .typeName = "ENTITY"});
    }
  }
}

void KVORQelmDocument::EntityLost(const KVOROldToNewMapping::LossCallbackData_t& record) {
  // Only noted: a replacement may yet take over its links, or a failed block bring it back.
  const std::lock_guard lock(lossMutex_);
  reportedLost_.push_back(static_cast<ENTITY*>(record.entity));
}

void KVORQelmDocument::FinalizeLossCallback() {
  const std::lock_guard lock(lossMutex_);
  // An entity that a failed block brought back is no longer lost by now, so its links stay. The
  // exchange clears the notes for the next round.
  for (const ENTITY* entity : std::exchange(reportedLost_, {})) {
    if (entity->is_lost()) GetRepLinker()->RemoveLinksTo(entity);
  }
}

std::unique_ptr<KVORTranslationCleanup> KVORQelmDocument::TranslationStarting(KVORDocument& input) {
  return KVORQelmOrphanWatch::Start(&input, this);
}

void KVORQelmDocument::TranslationEnded() {
  // Links to lost entities go first, then the entities themselves leave the root list, so neither
  // still names them when the translation is over.
  UpdateMappingDataFromRepLinker();
  for (ENTITY* entity : entities_) {
    if (entity->is_lost()) entities_.remove(entity);
  }
}

void KVORQelmDocument::ReleaseLostEntities() { free_lost_entities(); }
