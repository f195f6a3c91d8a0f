#pragma once

#include <string_view>

#include "KVORQelmBRepImporter.h"

/// The bits of the options `TransferAttributePID` and `TransferAttributePName`.
enum class KVORQelmIdentityBit { Vertices = 1, Edges = 2, FacesAndWireEdges = 4 };

/// The steps that follow the making of a kernel entity, as far as the options at its construction
/// ask for them. Every step accepts a null entity, and may run on any pool thread.
class KVORQelmEntityTransfer {
 public:
  /// Either may be null.
  KVORQelmEntityTransfer(KVORQelmBRepImporter* importer, KVORAttributeExporter* attributes);
  /// With the source's attribute exporter.
  KVORQelmEntityTransfer(KVORQelmBRepImporter* importer, KVORBRepExporter& source);

  /// Null when the source has none.
  KVORAttributeExporter* GetAttributeExporter() const { return attributes_; }
  bool TransfersAttributes() const { return attributesOn_; }
  bool TransfersLayers() const { return layersOn_; }
  /// `kNoLayer` when the source gives none.
  int LayerOf(const KVORIdentifier& source) const;
  /// Empty when the source gives none.
  KVORString LayerNameOf(const KVORIdentifier& source) const;

  /// With the layer attribute when layers are transferred.
  void Attributes(ENTITY* entity, const KVORIdentifier& source) const;
  void AttributesWithoutLayer(ENTITY* entity, const KVORIdentifier& source) const;
  /// The PID and the PName, where their options have `bit` set.
  void Identity(ENTITY* entity, const KVORIdentifier& source, KVORQelmIdentityBit bit) const;
  void Material(ENTITY* entity, const KVORIdentifier& source) const;
  void ValidationProperties(ENTITY* entity, const KVORIdentifier& source) const;
  void Layer(ENTITY* entity, const KVORIdentifier& source, int parentLayer = kNoLayer,
             const KVORString& layerName = {}) const;
  /// The VDA point-set and model identifiers, whatever the options.
  void PointSetIdentifiers(ENTITY* entity, const KVORIdentifier& source) const;
  /// The translate-entity event; `type` is one of the B-rep types.
  void Announce(ENTITY* entity, const KVORIdentifier& source, std::string_view type) const;

 private:
  KVORQelmBRepImporter* importer_;
  KVORAttributeExporter* attributes_;
  bool attributesOn_;
  int pidBits_;
  int pnameBits_;
  bool layersOn_;
};
