/*
 * Answers attribute queries about an entity by reading generic attributes under several
 * alternative names, and falls back to owners or layer groups for colours and layers. The getters
 * turn an identifier into an entity, run one of the lookup helpers to get an optional value, and
 * let `give` turn that into a result code and an output. Queries about a layer first find its
 * group, from an entity or from a number, and then mostly reuse the getters for ordinary entities
 * on that group.
 */
#include "KVORQelmAttributeExporter.h"

#include "KVORQelmBRepAttribTransfer.h"
#include "kernel/attributes/collection.h"
#include "kernel/attributes/named.h"
#include "kernel/topology/walk.h"
#include "qe_doctag.h"
#include "toolkit/qelm/attrib_transfer.h"
#include "toolkit/qelm/entity_utils.h"
#include "toolkit/qelm/option_doc.h"

namespace {

using Attribs = Qe_AttribTransfer;

/// The names under which one fact may be kept; `old` may be empty.
struct Names {
  // `toolkit` is tried before `connector`, and `old` comes last and only when an option allows it.
  std::string_view toolkit, connector, old;
};
constexpr Names kLayer{"KVOR_LAYER", "ATTRIB_XQELM_LAYER", "AttDR_Ps_Layer"};
constexpr Names kName{"KVOR_NAME", "ATTRIB_XQELM_NAME", "AttDR_Ps_Label"};
constexpr Names kThickness{"KVOR_THICKNESS", "ATTRIB_XQELM_THICKNESS", "AttDR_Ps_Thickness"};
constexpr Names kPick{"KVOR_PICK", "ATTRIB_XQELM_PICK", "AttDR_Ps_Pick"};
constexpr Names kShow{"KVOR_SHOW", "ATTRIB_XQELM_SHOW", "AttDR_Ps_Show"};
constexpr Names kLineFont{"KVOR_LINEFONT", "ATTRIB_XQELM_LINEFONT", {}};
constexpr Names kLineType{"KVOR_LINETYPE", "ATTRIB_XQELM_LINETYPE", "AttDR_Ps_LineType"};

template <class Value>
using Reader = std::optional<Value> (*)(const ENTITY*, std::string_view);

template <class Value>
std::optional<Value> underCurrentNames(const ENTITY* entity, const Names& names,
                                       Reader<Value> read) {
  // A value under the toolkit's name hides one under the connector's name, even if the two differ.
  const auto value = read(entity, names.toolkit);
  return value ? value : read(entity, names.connector);
}

template <class Value>
std::optional<Value> underOldName(const ENTITY* entity, const Names& names, Reader<Value> read) {
  // An empty old name, as for the line font, ends the search here, so no attribute is looked up
  // under an empty name.
  if (names.old.empty() || !Qe_OptionDoc::TranslateOldQelmGenericAttributes.IsOn()) return {};
  return read(entity, names.old);
}

template <class Value>
std::optional<Value> underAnyName(const ENTITY* entity, const Names& names, Reader<Value> read) {
  const auto value = underCurrentNames(entity, names, read);
  return value ? value : underOldName(entity, names, read);
}

template <class Value, class Out>
KVORResult give(const std::optional<Value>& value, Out& out,
                KVORResult ifNone = KVOR_RESULT_ABSENT) {
  // Without a value `out` is not touched, so a default set by the caller survives: GetThickness
  // still reports -1.0 when no attribute is found. An integer given to a bool becomes true for
  // anything but 0.
  if (value) out = *value;
  return value ? KVOR_RESULT_SUCCESS : ifNone;
}

ENTITY* entityAt(const KVORIdentifier& id) { return KVORQelmEntityUtils::GetExporterEntity(id); }
KVORIdentifier idOf(const ENTITY* entity) {
  return KVORQelmEntityUtils::GetExporterIdentifier(entity);
}

std::optional<int> numberOf(const ENTITY* entity) {
  const int number = Attribs::getID(entity);
  // Turning the "no ID" value into an empty optional lets callers chain fallbacks, and keeps an
  // entity without an ID from matching a requested number.
  return number == Attribs::kNoID ? std::nullopt : std::optional(number);
}

rgb_color indexedColor(int index) {
  static constexpr rgb_color kPalette[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1},
                                           {0, 1, 1}, {1, 1, 0}, {1, 0, 1}, {1, 1, 1}};
  // Indices outside the palette wrap round its eight entries: 9 gives entry 1, red, and -3 gives
  // entry 3, blue. The cast keeps the remainder signed, and taking the absolute value after the
  // remainder means that even the lowest int is handled without overflow.
  return kPalette[std::abs(index % static_cast<int>(std::size(kPalette)))];
}

std::optional<rgb_color> ownColor(const ENTITY* entity) {
  // An indexed colour wins over an RGB one, and the render material is asked only when neither is
  // present.
  if (const auto* indexed = find_attrib<ATTRIB_COL>(entity)) return indexedColor(indexed->color());
  if (const auto* rgb = find_attrib<ATTRIB_RGB>(entity)) return rgb->color();
  return rh_get_material_color(find_attrib<ATTRIB_RENDER>(entity));
}

std::optional<rgb_color> colorOf(const ENTITY* entity) {
  for (; entity; entity = entity->owner()) {
    if (const auto color = ownColor(entity)) return color;
    // An edge or vertex that belongs to no wire does not inherit a colour from its owners. The
    // test follows the look at the entity's own colour, so a colour set directly on it still
    // counts.
    if ((is_VERTEX(entity) || is_EDGE(entity)) && wiresOf(entity).empty()) break;
  }
  return {};
}

/// The layer that holds the entity, or else its nearest owner.
ZEQGROUP* layerOf(const ENTITY* entity) {
  // With the option off, `climb` is false and the loop ends after the entity itself. Any other
  // state lets it go on to the owners.
  const bool climb = !Qe_OptionDoc::SearchLayersThruMultipleLevels.IsOff();
  for (; entity; entity = climb ? entity->owner() : nullptr) {
    for (const ATTRIB* a = entity->attrib(); a; a = a->next()) {
      if (!is_ATTRIB_ZEQCOLLECTION(a)) continue;
      ZEQCOLLECTION* collection = static_cast<const ATTRIB_ZEQCOLLECTION*>(a)->collection();
      // Collections that are not layers are passed over. If an entity is in several layers, the
      // first in its attribute list is taken.
      if (Attribs::isLayer(collection)) return static_cast<ZEQGROUP*>(collection);
    }
  }
  return nullptr;
}

template <class Text>
std::vector<KVORString> namesOf(const std::vector<Text*>& texts) {
  std::vector<KVORString> names;
  for (const Text* text : texts) {
    // Other string attributes on the entity are ignored. Repeated values are kept, so the result
    // can hold duplicates.
    if (text->name() == kName.connector) names.emplace_back(text->value());
  }
  return names;
}

}  // namespace

KVORResult KVORQelmAttributeExporter::GetColor(const Id& id, KVORColor& color) {
  const ENTITY* entity = entityAt(id);
  if (!entity) return KVOR_RESULT_INVALID_IDENTIFIER;
  const auto rgb = colorOf(entity);
  if (!rgb) return KVOR_RESULT_ABSENT;
  color = {rgb->red, rgb->green, rgb->blue, 0};
  return KVOR_RESULT_SUCCESS;
}

KVORResult KVORQelmAttributeExporter::GetLayer(const Id& id, int& layer) {
  layer = 0;
  const ENTITY* entity = entityAt(id);
  if (!entity) return KVOR_RESULT_INVALID_IDENTIFIER;
  auto number = underCurrentNames(entity, kLayer, Attribs::GetIntegerAttrib);
  // The number of the layer group ranks between the current names and the old one, which is why
  // GetLayer does not use underAnyName. An old attribute therefore counts only if the entity is in
  // no numbered layer.
  if (!number) number = numberOf(layerOf(entity));
  if (!number) number = underOldName(entity, kLayer, Attribs::GetIntegerAttrib);
  return give(number, layer, KVOR_RESULT_FAILURE);
}

KVORResult KVORQelmAttributeExporter::GetName(const Id& id, KVORString& name) {
  const ENTITY* entity = entityAt(id);
  if (!entity) return KVOR_RESULT_INVALID_IDENTIFIER;
  return give(underAnyName(entity, kName, Attribs::GetStringAttrib), name);
}

KVORResult KVORQelmAttributeExporter::GetThickness(const Id& id, double& thickness) {
  thickness = -1.0;
  return give(underAnyName(entityAt(id), kThickness, Attribs::GetRealAttrib), thickness);
}

KVORResult KVORQelmAttributeExporter::GetPick(const Id& id, bool& pick) {
  pick = false;
  return give(underAnyName(entityAt(id), kPick, Attribs::GetIntegerAttrib), pick);
}

KVORResult KVORQelmAttributeExporter::GetShow(const Id& id, bool& show) {
  const ENTITY* entity = entityAt(id);
  // An empty optional compares unequal to 0, so an entity without the attribute is shown. Only a
  // stored 0 hides it, while an identifier without an entity gives false and an absent result.
  show = entity && underAnyName(entity, kShow, Attribs::GetIntegerAttrib) != 0;
  return entity ? KVOR_RESULT_SUCCESS : KVOR_RESULT_ABSENT;
}

KVORResult KVORQelmAttributeExporter::GetId(const Id& id, KVORString& text) {
  return give(Attribs::getIDText(entityAt(id)), text, KVOR_RESULT_FAILURE);
}

KVORResult KVORQelmAttributeExporter::GetID(const Id& id, int& number) {
  return give(numberOf(entityAt(id)), number, KVOR_RESULT_FAILURE);
}

KVORResult KVORQelmAttributeExporter::GetLineFont(const Id& id, int& font) {
  return give(underAnyName(entityAt(id), kLineFont, Attribs::GetIntegerAttrib), font);
}

KVORResult KVORQelmAttributeExporter::GetLineStyle(const Id& id, int& font, int&, int&) {
  // Only the font is filled in. The two unnamed outputs are left as the caller had them.
  font = 0;
  return GetLineFont(id, font);
}

KVORResult KVORQelmAttributeExporter::GetLineType(const Id& id, int& type) {
  return give(underAnyName(entityAt(id), kLineType, Attribs::GetIntegerAttrib), type);
}

KVORResult KVORQelmAttributeExporter::GetPlaneUnboundedness(const Id& id, bool& unbounded) {
  ENTITY* entity = entityAt(id);
  if (!is_BODY(entity) && !is_FACE(entity)) return KVOR_RESULT_FAILURE;
  unbounded = KVORQelmBRepAttribTransfer::GetPlaneUnboundedness(entity);
  return KVOR_RESULT_SUCCESS;
}

KVORResult KVORQelmAttributeExporter::GetSurfaceUnboundedness(const Id& id, bool& unbounded) {
  unbounded = false;
  return give(Attribs::GetIntegerAttrib(entityAt(id), "ZEQATTRIB_UNBOUNDED_SURFACE"), unbounded);
}

KVORResult KVORQelmAttributeExporter::GetAlias(const Id& id, std::vector<KVORString>& aliases) {
  aliases.clear();
  const ENTITY* entity = entityAt(id);
  if (!entity) return KVOR_RESULT_INVALID_IDENTIFIER;
  const auto narrow = attribsOf<ATTRIB_GEN_STRING>(entity);
  aliases = narrow.empty() ? namesOf(attribsOf<ATTRIB_GEN_WSTRING>(entity)) : namesOf(narrow);
  // Finding no alias is a failure, and the list is then empty, since it was cleared on entry.
  return kvorResultOf(!aliases.empty());
}

KVORResult KVORQelmAttributeExporter::GetAlias2(const Id& id, KVORString& alias) {
  const ENTITY* entity = entityAt(id);
  if (!entity) return KVOR_RESULT_INVALID_IDENTIFIER;
  return give(Attribs::GetStringAttrib(entity, "ATTRIB_XQELM_ALIAS"), alias, KVOR_RESULT_FAILURE);
}

KVORResult KVORQelmAttributeExporter::GetLayerColor(const Id& id, KVORColor& color) {
  const ZEQGROUP* group = layerOf(entityAt(id));
  // The group is queried like any entity, so GetColor's rules apply to it, including its absent
  // result for a layer without a colour. Failure means that no layer was found.
  return group ? GetColor(idOf(group), color) : KVOR_RESULT_FAILURE;
}

KVORResult KVORQelmAttributeExporter::GetLayerColor(int layer, KVORColor& color) {
  const ZEQGROUP* group = LayerNumbered(layer);
  return group ? GetColor(idOf(group), color) : KVOR_RESULT_FAILURE;
}

KVORResult KVORQelmAttributeExporter::GetLayerName(const Id& id, KVORString& name) {
  const ENTITY* entity = entityAt(id);
  // A layer name stored on the entity itself takes precedence over the name of the group that
  // holds it.
  if (const auto own = Attribs::GetStringAttrib(entity, "ATTRIB_XQELM_LAYER_NAME"))
    return give(own, name);
  const ZEQGROUP* group = layerOf(entity);
  return group ? GetName(idOf(group), name) : KVOR_RESULT_FAILURE;
}

KVORResult KVORQelmAttributeExporter::GetLayerName(int layer, KVORString& name) {
  const ZEQGROUP* group = LayerNumbered(layer);
  return group ? GetName(idOf(group), name) : KVOR_RESULT_FAILURE;
}

KVORResult KVORQelmAttributeExporter::GetLayerState(const Id& id, bool& current) {
  const ZEQGROUP* group = layerOf(entityAt(id));
  return give(Attribs::getCurrent(group), current, kvorResultOf(group));
}

KVORResult KVORQelmAttributeExporter::GetLayerState(int layer, bool& current) {
  return give(Attribs::getCurrent(LayerNumbered(layer)), current, KVOR_RESULT_FAILURE);
}

ZEQGROUP* KVORQelmAttributeExporter::LayerNumbered(int layer) const {
  // Without a document tag the lookup goes to `layers_`. With one, the document's layers are
  // searched in order and the first with a matching number wins.
  if (!document_) return layers_.get(layer);
  for (ZEQGROUP* group : document_->GetLayers()) {
    if (numberOf(group) == layer) return group;
  }
  return nullptr;
}
