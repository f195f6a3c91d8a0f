/*
 * Carries over what a source entity has besides its shape, such as attributes, identities,
 * material, layer and validation properties, to the kernel entity made from it. The constructor
 * reads the options once and the methods test the stored values, so a later change of option does
 * not reach an existing object. Every method that writes to the entity first checks it for null,
 * so a caller can pass on what a failed creation left.
 */
#include "KVORQelmEntityTransfer.h"

#include "KVORQelmBRepAttribTransfer.h"
#include "toolkit/qelm/entity_utils.h"
#include "toolkit/qelm/option_doc.h"
#include "toolkit/translation/attribute_exporter.h"

namespace {

KVORAttributeExporter* attributeExporterOf(KVORBRepExporter& source) {
  // Stays null if the source hands out no exporter; the methods of the class allow for that.
  KVORAttributeExporter* attributes = nullptr;
  source.GetAttributeExporter(attributes);
  return attributes;
}

}  // namespace

KVORQelmEntityTransfer::KVORQelmEntityTransfer(KVORQelmBRepImporter* importer,
                                               KVORBRepExporter& source)
    : KVORQelmEntityTransfer(importer, attributeExporterOf(source)) {}

KVORQelmEntityTransfer::KVORQelmEntityTransfer(KVORQelmBRepImporter* importer,
                                               KVORAttributeExporter* attributes)
    : importer_(importer),
      attributes_(attributes),
      attributesOn_(Qe_OptionDoc::TransferAttribute.IsOn()),
      pidBits_(KVOROptionUtils::GetIntValue(Qe_OptionDoc::TransferAttributePID)),
      pnameBits_(KVOROptionUtils::GetIntValue(Qe_OptionDoc::TransferAttributePName)),
      layersOn_(Qe_OptionDoc::TransferLayer.IsOn()) {}

int KVORQelmEntityTransfer::LayerOf(const KVORIdentifier& source) const {
  // The preset value is the answer without an exporter, and also when GetLayer leaves it
  // untouched.
  int layer = kNoLayer;
  if (attributes_) attributes_->GetLayer(source, layer);
  return layer;
}

KVORString KVORQelmEntityTransfer::LayerNameOf(const KVORIdentifier& source) const {
  KVORString name;
  // Layer names are asked for only from a Merovan exporter; for others the name stays empty.
  if (attributes_ && attributes_->IsMerovanExporter()) attributes_->GetLayerName(source, name);
  return name;
}

void KVORQelmEntityTransfer::Attributes(ENTITY* entity, const KVORIdentifier& source) const {
  if (entity && attributesOn_)
    Qe_AttribTransfer::transferAttributes(entity, source, attributes_, layersOn_);
}

void KVORQelmEntityTransfer::AttributesWithoutLayer(ENTITY* entity,
                                                    const KVORIdentifier& source) const {
  if (entity && attributesOn_)
    Qe_AttribTransfer::transferAttributes(entity, source, attributes_, false);
}

// The two options are bit masks and `bit` picks one kind of entity in them. With an option value
// of 5 (binary 101), bit 4 gives 5 & 4 = 4 and the identity is copied, while bit 2 gives 0 and it
// is not.
void KVORQelmEntityTransfer::Identity(ENTITY* entity, const KVORIdentifier& source,
                                      KVORQelmIdentityBit bit) const {
  if (!entity) return;
  const int mask = static_cast<int>(bit);
  if (pidBits_ & mask) Qe_AttribTransfer::transferPIDAttribute(entity, source, attributes_);
  if (pnameBits_ & mask) Qe_AttribTransfer::transferPNameAttribute(entity, source, attributes_);
}

void KVORQelmEntityTransfer::Material(ENTITY* entity, const KVORIdentifier& source) const {
  if (entity && attributesOn_ && attributes_ && importer_)
    importer_->TransferMaterial(entity, source, *attributes_);
}

void KVORQelmEntityTransfer::ValidationProperties(ENTITY* entity,
                                                  const KVORIdentifier& source) const {
  if (!entity || !attributesOn_) return;
  // Without an importer there is no scale to ask for, so the factor 1.0 is passed.
  Qe_AttribTransfer::TransferValidationProperties(entity, source, attributes_,
                                                  importer_ ? importer_->GetScaleFactor() : 1.0);
}

void KVORQelmEntityTransfer::Layer(ENTITY* entity, const KVORIdentifier& source, int parentLayer,
                                   const KVORString& layerName) const {
  // Depends on the layer option alone, so layers can be transferred while attributes are switched
  // off.
  if (entity && layersOn_ && importer_)
    importer_->TransferLayer(entity, source, attributes_, parentLayer, layerName);
}

void KVORQelmEntityTransfer::Announce(ENTITY* entity, const KVORIdentifier& source,
                                      std::string_view type) const {
  KVORQelmEntityEventUtil::FireTranslateEntityEvent(source, importer_, entity, type, "ENTITY");
}

void KVORQelmEntityTransfer::PointSetIdentifiers(ENTITY* entity,
                                                 const KVORIdentifier& source) const {
  if (!entity || !attributes_ || !attributes_->IsMerovanExporter()) return;
  // Each identifier has its own name and its own test, so a source that lacks one still delivers
  // the other.
  if (KVORString name; attributes_->GetVdaPSETIdentifier(source, name).IsSuccess()) {
    KVORQelmBRepAttribTransfer::SetPSETIndentifier(entity, name);
  }
  if (KVORString name; attributes_->GetVdaMDIIdentifier(source, name).IsSuccess()) {
    KVORQelmBRepAttribTransfer::SetMDIIndentifier(entity, name);
  }
}
