#pragma once

#include "toolkit/base/hash_map.h"
#include "toolkit/translation/attribute_exporter.h"

class Qe_DocumentTag;
class ZEQGROUP;

/// Answers the toolkit's attribute queries from the attributes of kernel entities. The first name
/// that an entity carries wins: the toolkit's "KVOR_" one, the connector's "ATTRIB_XQELM_" one, and
/// with `TranslateOldQelmGenericAttributes` the "AttDR_Ps_" one of older files.
class KVORQelmAttributeExporter : public KVORNQVAttributeExporter {
 public:
  using Id = KVORIdentifier;
  using LayerMap = KVORHashMap<int, ZEQGROUP*>;

  /// Layer numbers are looked up in the document, or without one in the layer map.
  explicit KVORQelmAttributeExporter(const Qe_DocumentTag* document = nullptr)
      : document_(document) {}

  void SetLayerMap(const LayerMap& layers) { layers_ = layers; }

  /// An entity without a colour takes its owner's, unless it is an edge or vertex of a face.
  KVORResult GetColor(const Id& id, KVORColor& color) override;
  KVORResult GetLayer(const Id& id, int& layer) override;
  KVORResult GetName(const Id& id, KVORString& name) override;
  KVORResult GetThickness(const Id& id, double& thickness) override;
  KVORResult GetPick(const Id& id, bool& pick) override;
  /// An entity is shown unless it says otherwise.
  KVORResult GetShow(const Id& id, bool& show) override;
  using KVORAttributeExporter::GetId;
  KVORResult GetId(const Id& id, KVORString& text) override;
  KVORResult GetLineStyle(const Id& id, int& font, int& cap, int& join) override;
  KVORResult GetPlaneUnboundedness(const Id& id, bool& unbounded) override;
  /// Every name of the entity.
  KVORResult GetAlias(const Id& id, std::vector<KVORString>& aliases) override;
  KVORResult GetLayerColor(const Id& id, KVORColor& color) override;
  KVORResult GetAlias2(const Id& id, KVORString& alias) override;
  KVORResult GetSurfaceUnboundedness(const Id& id, bool& unbounded) override;
  KVORResult GetLayerColor(int layer, KVORColor& color) override;
  KVORResult GetLayerName(int layer, KVORString& name) override;
  KVORResult GetLayerName(const Id& id, KVORString& name) override;
  KVORResult GetLayerState(int layer, bool& current) override;
  KVORResult GetLayerState(const Id& id, bool& current) override;
  KVORResult GetLineType(const Id& id, int& type) override;
  KVORResult GetID(const Id& id, int& number) override;

  KVORResult GetLineFont(const Id& id, int& font);

 private:
  /// Null when there is no such layer.
  ZEQGROUP* LayerNumbered(int layer) const;

  LayerMap layers_;
  const Qe_DocumentTag* document_;
};
