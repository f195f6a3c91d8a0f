/*
 * Carries assembly features and user properties over into kernel collections. For a feature, the
 * tool bodies are converted from the source and the target bodies looked up among those already
 * placed; both are noted in `pendingMembers_` under a collection that is still empty.
 * `AddCollectedEntitiesToCollections` turns these notes into real membership at the end of the
 * import, when the instances have their final bodies. Properties need no such delay and are filled
 * in at once.
 */
#include "KVORFlatQelmAssemblyImporter.h"
#include "KVORQelmGroupUtil.h"
#include "kernel/attributes/collection.h"
#include "kernel/topology/body.h"
#include "toolkit/qelm/attrib_transfer.h"
#include "toolkit/qelm/option_doc.h"
#include "toolkit/translation/attribute_exporter.h"

namespace {

using Attribs = Qe_AttribTransfer;

ZEQCOLLECTION* MakeAttributeCollection(KVORProperty property) {
  if (property.type == KVORPropertyValueType::Bool) {
    // "True" and "yes" in any case give "YES"; any other text, such as "1" or an empty value,
    // gives "NO".
    const bool yes = property.value.compareToIgnoreCase("true") == 0 ||
                     property.value.compareToIgnoreCase("YES") == 0;
    property.value = yes ? "YES" : "NO";
  }
  return Attribs::MakePropertyCollection(property);
}

}  // namespace

void KVORFlatQelmAssemblyImporter::ImportAssemblyFeatures(const Id& definition,
                                                          KVORQelmDocument& target) {
  if (Qe_OptionDoc::_translateAssemblyFeatures.IsOff()) return;
  KVORAssemblyFeatureExporter* features = nullptr;
  source_->GetFeatureExporter(features);
  // Stays 0 without a feature exporter, so the loop does not run and `features` is not
  // dereferenced.
  int count = 0;
  if (features) features->GetNumberOfFeatures(definition, count);
  for (int i = 0; i < count; ++i) {
    Id feature;
    if (features->GetFeatureAt(definition, i, feature).IsFailure() || !feature.IsValid()) continue;
    const ENTITY_LIST tools = ConvertFeatureBodies(*features, feature);
    MakeFeatureCollection(tools, CollectFeatureTargetBodies(*features, feature), target);
  }
}

ENTITY_LIST KVORFlatQelmAssemblyImporter::ConvertFeatureBodies(
    KVORAssemblyFeatureExporter& features, const Id& feature) {
  const KVORConverterHandle converter = CreateDefinitionContext();
  KVORDocumentHandle shapes;
  source_->CreateDefinitionEmptyDocument(feature, *converter, shapes);
  if (!shapes || features.FillFeatureDocument(feature, shapes).IsFailure()) return {};

  converter->SetRepresentations(shapes->GetPartRepresentations());
  converter->AddOption("CheckAndFixReverseBody", true);
  KVORQelmDocument converted;
  UpdateUnitOf(converted);
  converter->Convert(*shapes, converted);
  // The bodies have to outlive this local document, so it gives up its ownership before it ends.
  converted.SetOwnsNativeData(false);
  return *converted.GetNativeEntityList();
}

ENTITY_LIST KVORFlatQelmAssemblyImporter::CollectFeatureTargetBodies(
    KVORAssemblyFeatureExporter& features, const Id& feature) const {
  ENTITY_LIST bodies;
  int count = 0;
  features.GetNumberOfAffectedComponents(feature, count);
  for (int i = 0; i < count; ++i) {
    Id component;
    features.GetAffectedComponentAt(feature, i, component);
    // These are the bodies as placed in this assembly. When the assembly itself is copied into the
    // one above, `PlaceInstanceBodies` exchanges them for their copies.
    for (ENTITY* entity : componentBodies_.get(component)) bodies.add(as<BODY>(entity));
  }
  return bodies;
}

void KVORFlatQelmAssemblyImporter::MakeFeatureCollection(const ENTITY_LIST& tools,
                                                         const ENTITY_LIST& targets,
                                                         KVORQelmDocument& target) {
  if (tools.empty() && targets.empty()) return;
  // This mark is how `PlaceFeatureMember` later tells a tool, which it must move itself, from a
  // target that has been moved already.
  for (ENTITY* tool : tools)
    KVORFlatQelmAssemblyAttribTransfer::SetAssemblyCutToolAttrib(as<BODY>(tool));

  auto* feature = new ZEQCOLLECTION;
  Attribs::setGroupType(feature, Attribs::KVORQelmGroupType::Feature);
  // The collection must be in the assembly's document, because `KVORQelmInstance::Place` finds it
  // among the entities of the definition.
  target.AppendNativeEntityList({feature});
  ENTITY_LIST members = tools;
  members.add(targets);
  pendingMembers_.add(feature, std::move(members));
}

void KVORFlatQelmAssemblyImporter::AddCollectedEntitiesToCollections() {
  for (const auto& [collection, members] : pendingMembers_) {
    for (ENTITY* member : members) api_add_to_collection(member, collection);
  }
  // Makes a second call, such as the one from the destructor after a complete import, do nothing.
  pendingMembers_.clear();
}

void KVORFlatQelmAssemblyImporter::TransferAssemblyAttributes(const Id& owner,
                                                              KVORQelmDocument& target) const {
  KVORAttributeExporter* attributes = SourceAttributes();
  int count = 0;
  // Without an exporter, a valid owner or any property the count stays 0, and no empty collection
  // is left in the target.
  if (attributes && owner.IsValid()) attributes->GetNumberOfUserProperty(owner, count);
  if (count <= 0) return;

  auto* properties = new ZEQCOLLECTION;
  Attribs::setGroupType(properties, Attribs::KVORQelmGroupType::Properties);
  target.AppendNativeEntityList({properties});
  for (int i = 0; i < count; ++i) {
    KVORProperty property;
    attributes->GetUserPropertyAt(owner, i, property);
    // Each property is a collection nested in the outer one, which is why `CopyInstanceCollection`
    // has to copy in depth.
    properties->add_ent(MakeAttributeCollection(property));
  }
}

KVORAttributeExporter* KVORFlatQelmAssemblyImporter::SourceAttributes() const {
  KVORAttributeExporter* attributes = nullptr;
  source_->GetAttributeExporter(attributes);
  return attributes;
}
