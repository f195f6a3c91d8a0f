#pragma once

#include <memory>
#include <set>
#include <string>
#include "qe_export.h"

#include "qe_cachemaps.h"
#include "qe_cocoontag.h"
#include "toolkit/base/result.h"

class ENTITY_LIST;
class KVORExportRepresentation;
class KVOROptions;
class KVORQelmDocument;
class Qe_KernelSettings;
class ZEQCOLLECTION;
class ZEQGROUP;

/// The document of one translation, in either direction: its bodies, layers, layer filters and
/// collections. While it lives the kernel has the settings that translation needs.
class Qe_DocumentTag : public KVOROldToNewMapping::EntityReplacementCallback_t,
                       public KVORMemoryManaged {
 public:
  using Groups = KVORDynamicArray<ZEQGROUP*>;
  using LayerAttributeMap = KVORHashMap<ZEQGROUP*, bool>;

  /// `document` is borrowed, and may be null. Empties the cache maps.
  explicit Qe_DocumentTag(KVORQelmDocument* document);
  Qe_DocumentTag(const Qe_DocumentTag&) = delete;
  Qe_DocumentTag& operator=(const Qe_DocumentTag&) = delete;
  ~Qe_DocumentTag() override;

  /// Empties the cache maps and all lists but the collections, and deletes what the tag owns.
  void Clear();
  KVORQelmDocument* GetBaseDoc() const { return baseDocument_; }
  void MarkPreprocessDone() { preprocessDone_ = true; }
  bool IsPreprocessDone() const { return preprocessDone_; }
  /// Solids, layers and layer filters.
  int GetNumberOfEntities() const {
    return solids_.count() + layers_.count() + layerFilters_.count();
  }

  // Solids. With `inDocument`, the base document's entity list changes with them.
  bool appendSolid(Qe_BodyTag* body, bool inDocument);
  bool AddBody(void* body) { return appendSolid(static_cast<Qe_BodyTag*>(body), false); }
  int GetNumberOfSolids() const { return solids_.count(); }
  /// Null outside the list, and where a body was removed.
  Qe_BodyTag* GetSolidAt(int index) const { return tagAt(solids_, index); }
  Qe_BodyTags GetSolids() const { return solids_; }
  KVORResult GetSolidEntityList(ENTITY_LIST& list) const;
  void RemoveBodyAt(int index);
  /// Leaves a null slot.
  void RemoveBody(Qe_BodyTag* body, bool inDocument);
  void ClearBodies(bool inDocument);
  /// Bakes each body's transform into its geometry.
  void fixEntityTransform();
  /// Bodies of this kernel carry no cellular topology, so there is none to remove.
  void RemoveCellularTopology() {}
  static Qe_BodyTags extractSolids(const Qe_CocoonTagHandle& cocoon) {
    return cocoon->extractSolids();
  }

  // Layers, told apart by number and label, and layer filters, by label.
  /// A second group of one key is not listed.
  bool AddLayer(ZEQGROUP* group);
  /// A second group of one key gives its members to the first.
  bool AddLayers(const ENTITY_LIST& groups);
  bool AddLayers(const Groups& groups);
  int GetNumberOfLayers() const { return layers_.count(); }
  ZEQGROUP* GetLayerAt(int index) const { return tagAt(layers_, index); }
  const Groups& GetLayers() const { return layers_; }
  KVORResult GetLayerEntityList(ENTITY_LIST& list) const;
  LayerAttributeMap* GetLayerAttMap() { return &layerAttributes_; }

  bool AddLayerFilter(ZEQGROUP* group);
  /// A second group of one label gives its members to the first; one without a label is skipped.
  bool AddLayerFilters(const ENTITY_LIST& groups);
  bool AddLayerFilters(const Groups& groups);
  int GetNumberOfLayerFilters() const { return layerFilters_.count(); }
  const Groups& GetLayerFilters() const { return layerFilters_; }
  KVORResult GetLayerFilterEntityList(ENTITY_LIST& list) const;

  void AddCollection(ZEQCOLLECTION* collection) { collections_.push_back(collection); }

  // Export.
  /// Sorts the base document's entities into the lists, wrapping loose topology into bodies.
  KVORResult GetBRepEntities();
  /// Gives the body, its lumps and its shells cache records, unless the body has one.
  static void FillCache(Qe_BodyTag* body);
  void FillCache() const;
  static void DropCache(Qe_BodyTag* body);

  // Options.
  /// Tells a source to deliver data that the kernel can take.
  static KVORResult SetExporterOptions(KVORExportRepresentation* source);
  static KVORResult GetRequiredOptions(KVOROptions& options);
  /// Passes the two pcurve options on to the kernel, until the tag is destroyed.
  static KVORResult SetRequiredOptionsOfKernel(const KVOROptions& options);

  // Import.
  /// Checks every solid and fires the conversion summary.
  KVORResult Validate();
  /// Checks and heals the solids as the options ask, and turns point bodies into free vertices.
  KVORResult PostProcess();

  // The layers and layer filters follow their groups; the base document hears everything too.
  void Find(const KVOROldToNewMapping& mapping,
            KVOROldToNewMapping::Replacements& replacements) override;
  void FinalizeFindReplaceData() override;
  void RetrieveLossCallbackEntities(KVOROldToNewMapping::LossRecords& records) override;
  void EntityLost(const KVOROldToNewMapping::LossCallbackData_t&) override {}
  void FinalizeLossCallback() override;
  void ReplaceItem(const KVOROldToNewMapping::ReplacementData_t& replacement) override;

  /// Process-wide, and filled and emptied on one thread.
  QE_EXPORT static KVORQECacheMap bodyCacheMap;
  QE_EXPORT static KVORQEShellCacheMap shellCacheMap;
  QE_EXPORT static KVORQELumpCacheMap lumpCacheMap;

 private:
  static void ClearCaches();
  void AddLayerAndCheckForOldLayerGroup(ZEQGROUP* group);
  ZEQGROUP* findGroupByName(const KVORString& name) const;
  void SeparateBodiesAndNonBodies(const ENTITY_LIST& model, ENTITY_LIST& candidates, Groups& layers,
                                  Groups& layerFilters);
  KVORResult MakeAcornBodies();

  Qe_BodyTags solids_;
  Groups layers_;
  KVORHashMap<KVORString, ZEQGROUP*> layersByKey_;
  Groups layerFilters_;
  std::set<std::string> layerFilterNames_;
  LayerAttributeMap layerAttributes_;
  KVORDynamicArray<ZEQCOLLECTION*> collections_;
  KVORQelmDocument* baseDocument_;
  bool preprocessDone_ = false;
  std::unique_ptr<Qe_KernelSettings> kernelSettings_;
  /// Deleted by `Clear`.
  KVORDynamicArray<ENTITY*> ownedEntities_;
};

/// The key of a layer: its number, then "+" and its name if it has one.
KVORString GetKeyForLayerGroups(int id, const KVORString& name);
