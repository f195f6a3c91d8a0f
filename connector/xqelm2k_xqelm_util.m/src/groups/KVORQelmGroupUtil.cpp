/*
 * Collects the groups an entity belongs to, compares and sorts such groups, and marks entities
 * with instance names and a cut tool flag. Groups are told apart by the type, label and ID that
 * Qe_AttribTransfer reads from them. The marks are named attributes on the entity itself, so
 * nothing is kept here between calls.
 */
#include "KVORQelmGroupUtil.h"

#include "kernel/attributes/collection.h"
#include "kernel/attributes/named.h"
#include "kernel/topology/walk.h"
#include "toolkit/qelm/attrib_transfer.h"

namespace {

using Attribs = Qe_AttribTransfer;

constexpr std::string_view kName = "ATTRIB_XQELM_NAME";
constexpr std::string_view kCutTool = "ZEQATTRIB_ASSY_CUT_TOOL";

}  // namespace

// Adds to the list without clearing it. True only means that there was an entity, not that a group
// was found.
bool KVORQelmGroupUtil::GetGroups(const ENTITY* entity, Reach reach, ENTITY_LIST& groups) {
  if (!entity) return false;
  if (reach == Reach::WithFacesEdgesAndVertices) {
    for (const FACE* face : facesOf(entity)) api_ct_return_groups(face, groups);
    for (const EDGE* edge : edgesOf(entity)) api_ct_return_groups(edge, groups);
    for (const VERTEX* vertex : verticesOf(entity)) api_ct_return_groups(vertex, groups);
  }
  api_ct_return_groups(entity, groups);
  return true;
}

bool KVORQelmGroupUtil::IsTranzelGroupType(const ENTITY* group) {
  return Attribs::isSelectionSet(group) || Attribs::isLayer(group);
}

bool KVORQelmGroupUtil::AreSameTranzelGroups(const ENTITY* a, const ENTITY* b) {
  if (Attribs::isSelectionSet(a) && Attribs::isSelectionSet(b)) {
    const auto name = Attribs::getLabel(a);
    // Two sets without a label never match, just as two layers with ID -1 do not; two layers with
    // ID 7 do.
    return name && !name->empty() && name == Attribs::getLabel(b);
  }
  return Attribs::isLayer(a) && Attribs::isLayer(b) && Attribs::getID(a) >= 0 &&
         Attribs::getID(a) == Attribs::getID(b);
}

void KVORQelmLayerUtil::SeperateLayersAndLayerFilters(const ENTITY_LIST& groups,
                                                      ENTITY_LIST& others, ENTITY_LIST& layers,
                                                      ENTITY_LIST& layerFilters) {
  for (ENTITY* group : groups) {
    (Attribs::isLayer(group)         ? layers
     : Attribs::isLayerFilter(group) ? layerFilters
                                     : others)
        .add(group);
  }
}

void KVORFlatQelmAssemblyAttribTransfer::SetInstanceName(ENTITY* entity, const KVORString& name,
                                                         bool asPath) {
  if (!entity || name.empty()) return;
  // The new name goes in front of the old: "A" set on an entity named "B" gives "A|B" as a path
  // and "A;B" otherwise. Without an old string it is plain "A", with no separator.
  const KVORString prefix = name + (asPath ? "|" : ";");
  ATTRIB_GEN_NAME* old = find_named_attrib(entity, kName);
  // The old attribute is updated in its own type, wide or narrow.
  if (auto* wide = as<ATTRIB_GEN_WSTRING>(old)) {
    wide->set_value(KVORStringUnicodeWCharUtil(prefix) + wide->value());
  } else if (auto* narrow = as<ATTRIB_GEN_STRING>(old)) {
    narrow->set_value(prefix.convertToMBCS() + narrow->value());
  } else {
    Attribs::SetStringAttrib(entity, kName, name);
  }
}

bool KVORFlatQelmAssemblyAttribTransfer::SetAssemblyCutToolAttrib(ENTITY* entity) {
  return Attribs::SetIntegerAttrib(entity, kCutTool, 1);
}

bool KVORFlatQelmAssemblyAttribTransfer::IsAssemblyCutTool(const ENTITY* entity) {
  // Presence alone counts; the stored value is not read.
  return Attribs::IsAttribPresent(entity, kCutTool);
}
