/*
 * Turns the entities of one definition into those of one placed instance. `Place` handles bodies
 * first, then points and coordinate systems, and collections last, because these look up their
 * members' counterparts in `placed_`. `InstanceOf` supplies the entity itself or, when copying, a
 * copy whose groups have been merged into the existing ones. Feature collections differ: their
 * members are still waiting in `pending_`, and for a copied feature a new list is noted there.
 */
#include "KVORQelmInstance.h"

#include "KVORQelmGroupUtil.h"
#include "kernel/attributes/collection.h"
#include "kernel/edits/transform.h"
#include "kernel/topology/copy.h"
#include "kernel/topology/walk.h"
#include "toolkit/qelm/attrib_transfer.h"
#include "toolkit/qelm/option_doc.h"
#include "toolkit/translation/attribute_exporter.h"

namespace {

using Attribs = Qe_AttribTransfer;
using GroupType = Attribs::KVORQelmGroupType;
using Names = KVORFlatQelmAssemblyAttribTransfer;

ENTITY* copyOf(const ENTITY& entity) {
  ENTITY* copy = nullptr;
  check_outcome(api_copy_entity(&entity, copy));
  return copy;
}

void moveBody(BODY& body, const ZEQtransf& placement) {
  check_outcome(api_apply_transf(&body, placement));
  check_outcome(api_change_body_trans(&body));
}

ENTITY_LIST groupsOf(const ENTITY& entity) {
  ENTITY_LIST groups;
  KVORQelmGroupUtil::GetGroups(&entity, KVORQelmGroupUtil::Reach::WithFacesEdgesAndVertices,
                               groups);
  return groups;
}

/// Moves the members of each copied group into the one of `originals` that it stands for.
void mergeGroups(const ENTITY_LIST& originals, ENTITY_LIST& copies) {
  for (ENTITY* original : originals) {
    for (ENTITY* copy : copies) {
      if (!KVORQelmGroupUtil::AreSameTranzelGroups(original, copy)) continue;
      auto* copied = static_cast<ZEQGROUP*>(copy);
      for (ENTITY* member : copied->members()) static_cast<ZEQGROUP*>(original)->add_ent(member);
      // Emptied so that `dropIfEmpty` can delete it afterwards. Taking it out of `copies` keeps it
      // from being matched again, here or in a later merge.
      copied->clear();
      copies.remove(copy);
    }
  }
}

void MergeSelectionSetsOfCopy(const ENTITY_LIST& selectionSets, ENTITY_LIST& copiedGroups) {
  mergeGroups(selectionSets, copiedGroups);
}

void MergeGroupsOfCopy(const ENTITY& entity, ENTITY_LIST& copiedGroups) {
  if (!copiedGroups.empty()) mergeGroups(groupsOf(entity), copiedGroups);
}

/// Whether each instance gets a collection of this kind made for it.
bool isMadePerInstance(const ENTITY* collection) {
  const auto type = Attribs::getGroupType(collection);
  return type == GroupType::Properties || type == GroupType::Extra || type == GroupType::Material ||
         type == GroupType::PerInstance;
}

/// Deletes a copied collection that merging has emptied, and those that held nothing but it.
void dropIfEmpty(ZEQCOLLECTION& collection) {
  // A collection can be reached twice, in its own right and as the holder of another, so one that
  // is already lost is passed over.
  if (collection.is_lost() || collection.count() > 0) return;
  // Read before the collection is lost, since they are needed afterwards. If group G was the sole
  // content of set S, losing G leaves S empty, and S goes too.
  const std::vector<ZEQCOLLECTION*> holders = collectionsOf(&collection);
  collection.lose();
  for (ZEQCOLLECTION* holder : holders) dropIfEmpty(*holder);
}

}  // namespace

ENTITY_LIST KVORQelmInstance::Place(const ENTITY_LIST& definition) {
  for (ENTITY* entity : definition) {
    if (BODY* body = as<BODY>(entity)) PlaceBody(*body);
  }
  // Points and coordinate systems do not make an instance by themselves: without a placed body the
  // result is empty, and `FlattenComponent` reports a failure.
  if (placed_.empty()) return {};
  for (ENTITY* entity : definition) {
    if (is_WCS(entity) || is_VERTEX(entity)) PlacePointOrSystem(*entity);
  }

  ENTITY_LIST roots, last;
  for (ENTITY* entity : definition) {
    if (is_BODY(entity) || is_WCS(entity) || is_VERTEX(entity)) {
      // An entity whose placing did not reach its end has no entry and is left out of the roots.
      if (placed_.contains(entity)) roots.add(PlacedFor(entity));
    } else if (Attribs::isZEQCollection(entity)) {
      // Collections of this type are listed after all other roots.
      ENTITY_LIST& list = Attribs::getGroupType(entity) == GroupType::PerInstance ? last : roots;
      apiBlock([&] { list.add(PlaceCollection(*static_cast<ZEQCOLLECTION*>(entity))); });
    } else {
      // Other entities are neither copied nor moved, whichever instance this is.
      roots.add(entity);
    }
  }
  roots.add(last);
  return roots;
}

void KVORQelmInstance::PlaceBody(BODY& body) {
  apiBlock([&] {
    auto& placed = static_cast<BODY&>(*InstanceOf(body));
    moveBody(placed, description_.placement);
    for (const KVORIdentifier& context : description_.aliasContexts)
      TransferInstanceAliases(placed, context);
    if (Qe_OptionDoc::TransferAttribute.IsOn()) ApplyAppearance(placed);
    Names::SetInstanceName(&placed, description_.name, description_.isAssembly);
    // Noted as the last step, so that a body whose placing breaks off does not count as placed.
    placed_[&body] = &placed;
  });
}

void KVORQelmInstance::PlacePointOrSystem(ENTITY& entity) {
  apiBlock([&] {
    ENTITY* placed = InstanceOf(entity);
    if (!description_.shown) Attribs::setShow(placed, false);
    check_outcome(api_apply_transf(placed, description_.placement));
    // Uses the component's own name, where a body gets the one composed with the definition's
    // name.
    Names::SetInstanceName(placed, description_.ownName, description_.isAssembly);
    placed_[&entity] = placed;
  });
}

ENTITY* KVORQelmInstance::InstanceOf(ENTITY& entity) const {
  if (!copy_) return &entity;
  ENTITY* copy = copyOf(entity);
  for (ZEQCOLLECTION* brought : collectionsOf(copy)) {
    // `PlaceCollection` makes such collections for the instance from the definition's, so those
    // that came along with the copy would be duplicates.
    if (isMadePerInstance(brought)) brought->lose();
  }

  const ENTITY_LIST brought = groupsOf(*copy);
  // The merges remove what they have matched from this list, while `brought` stays complete for
  // the clean-up. Selection sets go first, so a group they take is not offered to the entity's own
  // groups.
  ENTITY_LIST unmerged = brought;
  MergeSelectionSetsOfCopy(selectionSets_, unmerged);
  MergeGroupsOfCopy(entity, unmerged);
  for (ENTITY* group : brought) dropIfEmpty(*static_cast<ZEQGROUP*>(group));
  return copy;
}

ENTITY* KVORQelmInstance::PlacedFor(ENTITY* entity) const {
  const auto found = placed_.find(entity);
  // An entity that was not placed stands for itself.
  return found == placed_.end() ? entity : found->second;
}

ENTITY* KVORQelmInstance::PlaceCollection(ZEQCOLLECTION& collection) {
  const auto type = Attribs::getGroupType(&collection);
  if (type == GroupType::Feature) return PlaceInstanceBodies(collection);
  // A collection of any other type adds nothing to the roots here. Plain groups stay reachable
  // through their members.
  if (!isMadePerInstance(&collection)) return nullptr;

  const bool isRemade = type == GroupType::PerInstance;
  // The last instance takes over a `PerInstance` collection itself. The other types are copied
  // even then, and their originals stay with the definition's document.
  ZEQCOLLECTION* placed = isRemade && !copy_ ? &collection : CopyInstanceCollection(collection);
  Names::SetInstanceName(placed, description_.name, isRemade || description_.isAssembly);
  return placed;
}

ZEQCOLLECTION* KVORQelmInstance::CopyInstanceCollection(const ZEQCOLLECTION& collection) const {
  auto* copy = new ZEQCOLLECTION;
  for (const ATTRIB* attribute : attribsOf(&collection)) {
    // Membership attributes are left out: they would tie the copy to the holders of the original,
    // whereas `add_ent` below builds the copy's own links.
    if (attribute->copyable() && !is_ATTRIB_ZEQCOLLECTION(attribute)) attribute->copy_to(copy);
  }
  for (ENTITY* member : collection.members()) {
    const auto* nested = as<ZEQCOLLECTION>(member);
    copy->add_ent(nested ? CopyInstanceCollection(*nested) : PlacedFor(member));
  }
  return copy;
}

ZEQCOLLECTION* KVORQelmInstance::PlaceInstanceBodies(ZEQCOLLECTION& feature) {
  ENTITY_LIST members;
  // Needed even when nothing is copied, because this is what moves the tools. The pending list
  // then still names the right entities, so the feature can be returned as it is.
  for (ENTITY* member : pending_.get(&feature)) members.add(PlaceFeatureMember(*member));
  if (!copy_ || members.empty()) return &feature;

  auto* copy = new ZEQCOLLECTION;
  Attribs::setGroupType(copy, GroupType::Feature);
  pending_.add(copy, std::move(members));
  return copy;
}

/// A tool is in no document, so it is placed here; the bodies that it cuts have been placed.
ENTITY* KVORQelmInstance::PlaceFeatureMember(ENTITY& member) {
  if (is_ZEQGROUP(&member)) return copy_ ? copyOf(member) : &member;
  if (!Names::IsAssemblyCutTool(&member)) return is_BODY(&member) ? PlacedFor(&member) : nullptr;
  auto* tool = static_cast<BODY*>(copy_ ? copyOf(member) : &member);
  // Happens once for each level that is flattened. A tool in a subassembly placed at x = 10,
  // within an assembly placed at x = 5, ends up shifted by 15.
  moveBody(*tool, description_.placement);
  Names::SetInstanceName(tool, description_.name, true);
  return tool;
}

void KVORQelmInstance::ApplyAppearance(BODY& body) const {
  if (const auto& color = description_.color) {
    Attribs::setColor(&body, Attribs::ToClampedRgb(*color));
    // The last color component is the transparency. At 0 nothing is set, so a transparency that
    // the body already has remains.
    if (const double transparency = color->back(); transparency > 0)
      Attribs::SetTransparency(&body, transparency);
  }
  // Can hide a body but not reveal one: a body hidden in its definition stays hidden in a shown
  // component.
  if (!description_.shown) Attribs::setShow(&body, false);
}

void KVORQelmInstance::TransferInstanceAliases(BODY& body, const KVORIdentifier& context) const {
  if (!attributes_) return;
  // The lookup uses the context's native entity alone, without anything else the identifier may
  // carry.
  const KVORIdentifier bare(context.GetNativeEntity());
  for (VERTEX* vertex : verticesOf(&body)) TransferAliases(*vertex, bare);
  for (EDGE* edge : edgesOf(&body)) TransferAliases(*edge, bare);
  for (FACE* face : facesOf(&body)) TransferAliases(*face, bare);
  TransferAliases(body, bare);
}

void KVORQelmInstance::TransferAliases(ENTITY& entity, const KVORIdentifier& context) const {
  const KVORIdentifier object = Attribs::GetSourceObject(&entity);
  std::vector<KVORString> aliases;
  // Entities without a valid source object cannot be looked up and get no alias.
  if (object.IsValid() &&
      attributes_->GetInstanceAlias(object, context, description_.component, aliases).IsSuccess()) {
    Attribs::AddAliases(&entity, aliases);
  }
}
