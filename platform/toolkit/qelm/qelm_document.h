#pragma once

#include <filesystem>
#include <mutex>
#include <vector>

#include "kernel/state/entity_list.h"
#include "kernel/state/outcome.h"
#include "toolkit/translation/cleanup.h"
#include "toolkit/translation/document.h"
#include "toolkit/translation/old_to_new_mapping.h"

/// The two forms of a QELM document's native data.
inline constexpr std::string_view kKVORNativeEntityList = "ENTITY_LIST";
inline constexpr std::string_view kKVORNativeModelList = "asm_model_list";

/// A kernel model as a document: format "QELM", connector "XQelm", in millimetres unless set. It
/// owns its entities, and keeps its links on them when repairs copy or lose them.
class KVORQelmDocument : public KVORDocument,
                         public KVOROldToNewMapping::EntityReplacementCallback_t,
                         public KVORCleansUp {
 public:
  KVORQelmDocument();
  /// Starts with entities that belong to someone else.
  explicit KVORQelmDocument(const ENTITY_LIST& borrowed);
  ~KVORQelmDocument() override;

  /// The model's root entities: a live list, which the caller may edit.
  ENTITY_LIST* GetNativeEntityList() { return &entities_; }
  /// The root entities that are part of no assembly: here, all of them.
  ENTITY_LIST* GetFreeEntitiesAtRootNode() { return &entities_; }
  /// The root entities by way of the native data, in either form; null for another document.
  static ENTITY_LIST* GetRootEntities(KVORDocument* document);

  /// Adds the entities of a model file, and takes its unit, which must be the document's own unless
  /// that is empty. On failure the document is as it was.
  outcome Load(const std::filesystem::path& path);
  /// A failed save leaves a file that was there whole.
  outcome Save(const std::filesystem::path& path) const;

  /// Skips entities that are there already.
  void AppendNativeEntityList(const ENTITY_LIST& entities);
  /// Takes the entity off the list without deleting it.
  void RemoveEntity(ENTITY* entity);
  /// Drops the links to entities that have been lost.
  void UpdateMappingDataFromRepLinker();

  KVORNativeData GetNativeData() override { return {&entities_, kKVORNativeEntityList}; }
  void SetOwnsNativeData(bool owns) override { ownsEntities_ = owns; }
  std::optional<double> GetTolerance(const KVORIdentifier& entity) const override;
  /// These open libKVORQelm.so and call its factories.
  KVORExportRepresentationHandle GetExportRep(KVORRepType type) override;
  KVORImportRepresentationHandle GetImportRep(KVORRepType type) override;

  void Find(const KVOROldToNewMapping& mapping,
            KVOROldToNewMapping::Replacements& replacements) override;
  void FinalizeFindReplaceData() override {}
  void RetrieveLossCallbackEntities(KVOROldToNewMapping::LossRecords& records) override;
  void EntityLost(const KVOROldToNewMapping::LossCallbackData_t& record) override;
  void FinalizeLossCallback() override;
  void ReplaceItem(const KVOROldToNewMapping::ReplacementData_t& replacement) override;

 protected:
  std::unique_ptr<KVORTranslationCleanup> TranslationStarting(KVORDocument& input) override;
  void TranslationEnded() override;
  void ReleaseLostEntities() override;

 private:
  ENTITY_LIST entities_;
  ENTITY_LIST borrowed_;
  bool ownsEntities_ = true;
  std::mutex lossMutex_;
  std::vector<ENTITY*> reportedLost_;
};

using KVORQelmDocumentHandle = KVORHandle<KVORQelmDocument>;
