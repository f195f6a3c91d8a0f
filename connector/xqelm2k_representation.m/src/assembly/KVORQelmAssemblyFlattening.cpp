/*
 * Prepares one instance of a translated definition for the document above. The component's
 * placement, names, alias contexts and appearance are gathered into a description, from which
 * `KVORQelmInstance` places the entities and returns the new roots. When no copy is asked for, the
 * instance uses up the definition's own entities, so these are then taken off the definition's
 * document.
 */
#include "KVORQelmGroupUtil.h"
#include "KVORQelmInstance.h"
#include "KVORQelmProductData.h"
#include "kernel/attributes/collection.h"
#include "toolkit/qelm/attrib_transfer.h"
#include "toolkit/translation/attribute_exporter.h"

namespace {

/// A scale that the source has left in the matrix ends in the transform's own scale.
ZEQtransf placementOf(KVORAssemblyExporter& source, const KVORIdentifier& component,
                      double unitScale) {
  KVORAssemblyComponentTransform transform;
  source.GetComponentTransform(component, transform);
  // Rows 0 to 2 are the linear part, and row 3, values 9 to 11, is the translation. The unit
  // factor applies to the translation alone: with a factor of 1000, (0.5, 0, 0) becomes (500, 0,
  // 0) and the other rows stay as they are.
  const auto row = [&v = transform.values](int i) {
    return ZEQvector(v[3 * i], v[3 * i + 1], v[3 * i + 2]);
  };
  return restore_transf({row(0), row(1), row(2)}, row(3) * unitScale, transform.scale);
}

KVORString instanceName(const KVORString& ownName, const KVORString& definitionName,
                        bool isFirstRoot) {
  // A component "Bolt.1" of the definition "Bolt" becomes "Bolt.1#Bolt", or plain "Bolt.1" as the
  // first root. Without a name of its own it becomes "Bolt".
  if (ownName.empty()) return definitionName;
  return isFirstRoot ? ownName : ownName + "#" + definitionName;
}

void readAppearance(KVORAttributeExporter& attributes, KVORQelmInstance::Description& instance) {
  // Without a color on the component the field stays unset, and `ApplyAppearance` then leaves the
  // body's color alone.
  if (KVORColor color{}; attributes.GetColor(instance.component, color).IsSuccess())
    instance.color = color;
  attributes.GetShow(instance.component, instance.shown);
}

/// What the last instance has taken is no longer the definition's to delete. That includes the
/// plain groups, which live on through their members.
void handOver(KVORQelmDocument& definition, const ENTITY_LIST& placed) {
  for (ENTITY* entity : *definition.GetNativeEntityList()) {
    const bool isPlainGroup = is_ZEQCOLLECTION(entity) && !Qe_AttribTransfer::getGroupType(entity);
    if (isPlainGroup || placed.contains(entity)) definition.RemoveEntity(entity);
  }
}

}  // namespace

KVORResult KVORFlatQelmAssemblyImporter::FlattenComponent(KVORQelmDocument& definition,
                                                          const Component& component, bool copy,
                                                          ENTITY_LIST& placed) {
  // Collected first, because the loop below takes groups off the definition's list, where they
  // could no longer be found.
  CollectFreeEntities(definition);
  for (ENTITY* entity : *definition.GetNativeEntityList()) {
    if (KVORQelmGroupUtil::IsTranzelGroupType(entity)) definition.RemoveEntity(entity);
  }

  KVORQelmInstance::Description instance;
  instance.component = component.id;
  instance.isAssembly = component.isAssembly;
  instance.placement = placementOf(*source_, component.id, unitScale_);
  // Left before anything is moved or copied, so the definition's entities are unchanged.
  if (instance.placement.singular()) return KVOR_RESULT_FAILURE;

  const bool isFirstRoot = firstRoot_ && firstRoot_->id == component.id;
  instance.aliasContexts = {component.id};
  // Components other than the first root are also looked up in the context of the first root's
  // definition, so their aliases can come from either.
  if (firstRoot_ && !isFirstRoot) instance.aliasContexts.push_back(firstRoot_->definition);
  KVORString definitionName;
  source_->GetComponentName(component.id, instance.ownName);
  source_->GetDefinitionName(component.definition, definitionName);
  instance.name = instanceName(instance.ownName, definitionName, isFirstRoot);
  KVORAttributeExporter* attributes = SourceAttributes();
  if (attributes) readAppearance(*attributes, instance);

  placed = KVORQelmInstance(instance, copy, attributes, selectionSets_, pendingMembers_)
               .Place(*definition.GetNativeEntityList());
  if (placed.empty()) return KVOR_RESULT_FAILURE;
  // Only now is it known what was placed. After a copy the definition keeps its entities, which
  // later instances still need.
  if (!copy) handOver(definition, placed);
  if (KVORQelmProductDataCallback_fct)
    KVORQelmProductDataCallbackWrapper(&placed, {}, {}, instance.ownName, component.isAssembly);
  return KVOR_RESULT_SUCCESS;
}
