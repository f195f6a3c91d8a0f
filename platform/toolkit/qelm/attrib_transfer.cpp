/*
 * Stores what a translation learns of an entity as attributes on that entity, and reads it back.
 * Integers, reals and text are written by `replace`, which clears the name before it adds the new
 * value, and are read by `read` as an optional. The source-side methods wrap entity, source and
 * exporter in a `Transfer`, whose `ask` turns a null pointer or a failed query into no value, so
 * what the source cannot answer is not written. Groups and materials are collections told apart by
 * the number under `kGroupType`. No state is kept here outside the attributes.
 */
#include "toolkit/qelm/attrib_transfer.h"

#include <algorithm>

#include "kernel/attributes/collection.h"
#include "kernel/attributes/named.h"
#include "kernel/topology/body.h"
#include "toolkit/qelm/source_object_attrib.h"
#include "toolkit/translation/attribute_exporter.h"
#include "toolkit/translation/document_features.h"

namespace {

using GroupType = Qe_AttribTransfer::KVORQelmGroupType;

// Each of these names is shared by several methods, so that writer and reader agree on the
// spelling. Changing one cuts off the attributes already stored under it.
constexpr std::string_view kId = "ATTRIB_XQELM_ID";
constexpr std::string_view kName = "ATTRIB_XQELM_NAME";
constexpr std::string_view kCurrent = "ATTRIB_XQELM_CURRENT";
constexpr std::string_view kGroupType = "ATTRIB_XQELM_GROUP_TYPE";
constexpr std::string_view kFilterType = "ATTRIB_XQELM_LAYER_FILTER_TYPE";

// Removal comes first so that the new value does not stand beside an old one, even of another
// kind, as when a label goes from narrow to wide text. Its result is not looked at, since on a
// first write there is nothing to remove; the adding alone decides what is returned.
template <class Value>
bool replace(ENTITY* entity, std::string_view name, const Value& value,
             const attrib_actions& actions) {
  if (!entity) return false;
  api_remove_generic_named_attribute(entity, name);
  return api_add_generic_named_attribute(entity, name, value, actions).ok();
}

// `Attribute` fixes the kind that is looked for, so text under a name does not answer a query for
// an integer. The value is copied out and does not depend on the attribute afterwards.
template <class Attribute>
std::optional<typename Attribute::value_type> read(const ENTITY* entity, std::string_view name) {
  if (const auto* value = named_value_of<Attribute>(entity, name)) return *value;
  return std::nullopt;
}

// An empty optional equals no type, so a group that was never marked is not taken for a `Layer`,
// although that enumerator is 0.
bool isGroupOfType(const ENTITY* entity, GroupType type) {
  return is_ZEQGROUP(entity) && Qe_AttribTransfer::getGroupType(entity) == type;
}

/// Writes what the source answers under a name.
struct Transfer {
  ENTITY* entity;
  // Held by reference: a `Transfer` must not outlive the identifier it was given.
  const KVORIdentifier& source;
  KVORAttributeExporter* exporter;

  // Fits exporter methods that fill one value and return a status. `GetLineStyle` fills three and
  // has to be called directly.
  template <class Value>
  using Query = KVORResult (KVORAttributeExporter::*)(const KVORIdentifier&, Value&);

  template <class Value>
  std::optional<Value> ask(Query<Value> query) const {
    Value value{};
    // The pointers are tested before the call, so either may be null. After that the status alone
    // decides: 0 or an empty text still counts as an answer here, and `text` and `number` filter
    // further.
    if (!entity || !exporter || (exporter->*query)(source, value).IsFailure()) return std::nullopt;
    return value;
  }

  // An empty answer is skipped, and so does not overwrite a text that the entity already has.
  void text(Query<KVORString> query, std::string_view name) const {
    const auto value = ask(query);
    if (value && !value->empty()) Qe_AttribTransfer::SetStringAttrib(entity, name, *value);
  }
  /// A negative number stands for none.
  void number(Query<int> query, std::string_view name) const {
    const auto value = ask(query);
    // Zero is a real answer: layer 0 is written, while -1 writes nothing.
    if (value && *value >= 0) Qe_AttribTransfer::SetIntegerAttrib(entity, name, *value);
  }
};

// A property named Density goes under "ATTRIB_XQELM_MATERIAL_Density". As the setter replaces, the
// later of two properties with one name wins. No label is set and no member added here.
ZEQCOLLECTION* makeMaterial(const std::vector<KVORProperty>& properties) {
  auto* material = new ZEQCOLLECTION();
  Qe_AttribTransfer::setGroupType(material, GroupType::Material);
  for (const KVORProperty& property : properties) {
    Qe_AttribTransfer::SetStringAttrib(
        material, "ATTRIB_XQELM_MATERIAL_" + property.name.convertToMBCS(), property.value);
  }
  return material;
}

}  // namespace

bool Qe_AttribTransfer::IsAttribPresent(const ENTITY* entity, std::string_view name) {
  return find_named_attrib(entity, name) != nullptr;
}

bool Qe_AttribTransfer::SetIntegerAttrib(ENTITY* entity, std::string_view name, int value,
                                         const attrib_actions& actions) {
  return replace(entity, name, value, actions);
}

bool Qe_AttribTransfer::SetRealAttrib(ENTITY* entity, std::string_view name, double value,
                                      const attrib_actions& actions) {
  return replace(entity, name, value, actions);
}

bool Qe_AttribTransfer::SetStringAttrib(ENTITY* entity, std::string_view name,
                                        const KVORString& value, const attrib_actions& actions) {
  // Both forms go under the same name, which is why `GetStringAttrib` has to look for two kinds.
  return value.isAscii() ? replace(entity, name, value.str(), actions)
                         : replace(entity, name, value.toWide(), actions);
}

std::optional<int> Qe_AttribTransfer::GetIntegerAttrib(const ENTITY* entity,
                                                       std::string_view name) {
  return read<ATTRIB_GEN_INTEGER>(entity, name);
}

std::optional<double> Qe_AttribTransfer::GetRealAttrib(const ENTITY* entity,
                                                       std::string_view name) {
  return read<ATTRIB_GEN_REAL>(entity, name);
}

std::optional<KVORString> Qe_AttribTransfer::GetStringAttrib(const ENTITY* entity,
                                                             std::string_view name) {
  if (const auto wide = read<ATTRIB_GEN_WSTRING>(entity, name)) return KVORString(*wide);
  return read<ATTRIB_GEN_STRING>(entity, name);
}

bool Qe_AttribTransfer::setID(ENTITY* entity, int id) { return SetIntegerAttrib(entity, kId, id); }

int Qe_AttribTransfer::getID(const ENTITY* entity) {
  // An identifier kept as text is not parsed: for the text "12" this gives `kNoID`, while
  // `getIDText` gives "12".
  return GetIntegerAttrib(entity, kId).value_or(kNoID);
}

std::optional<KVORString> Qe_AttribTransfer::getIDText(const ENTITY* entity) {
  // `setID` keeps a number and `transferAttributes` a text under the same name, so both kinds are
  // tried.
  if (const auto number = GetIntegerAttrib(entity, kId)) return KVORStringFromInteger(*number);
  return GetStringAttrib(entity, kId);
}

bool Qe_AttribTransfer::setLabel(ENTITY* entity, const KVORString& label) {
  return SetStringAttrib(entity, kName, label);
}

std::optional<KVORString> Qe_AttribTransfer::getLabel(const ENTITY* entity) {
  return GetStringAttrib(entity, kName);
}

// A colour attribute that is present is changed in place, so that a second call does not add
// another. The block turns a kernel failure into an outcome, and a null entity returns false
// before the block is entered.
bool Qe_AttribTransfer::setColor(ENTITY* entity, const rgb_color& color) {
  return entity && apiBlock([&] {
                     if (ATTRIB_RGB* present = find_attrib<ATTRIB_RGB>(entity)) {
                       present->set_color(color);
                     } else {
                       new ATTRIB_RGB(entity, color);
                     }
                   }).ok();
}

bool Qe_AttribTransfer::SetTransparency(ENTITY* entity, double transparency) {
  return SetRealAttrib(entity, "ATTRIB_XQELM_TRANSPARENCY", transparency);
}

bool Qe_AttribTransfer::setShow(ENTITY* entity, bool show) {
  return SetIntegerAttrib(entity, "ATTRIB_XQELM_SHOW", show);
}

bool Qe_AttribTransfer::setCurrent(ENTITY* entity, bool current) {
  return SetIntegerAttrib(entity, kCurrent, current);
}

// Three answers are possible: true, false, and nothing when the flag was never set. Test the
// optional itself before its value.
std::optional<bool> Qe_AttribTransfer::getCurrent(const ENTITY* entity) {
  if (const auto flag = GetIntegerAttrib(entity, kCurrent)) return *flag != 0;
  return std::nullopt;
}

bool Qe_AttribTransfer::setSurfUnBoundness(ENTITY* entity) {
  return SetIntegerAttrib(entity, "ZEQATTRIB_UNBOUNDED_SURFACE", 1);
}

bool Qe_AttribTransfer::SetCurveUnboundness(ENTITY* entity) {
  return SetIntegerAttrib(entity, "ZEQATTRIB_UNBOUNDED_CURVE", 1);
}

// The enumerator's number is what gets stored, so renumbering the enumeration would change the
// meaning of collections already marked.
bool Qe_AttribTransfer::setGroupType(ENTITY* collection, KVORQelmGroupType type) {
  return SetIntegerAttrib(collection, kGroupType, static_cast<int>(type));
}

std::optional<GroupType> Qe_AttribTransfer::getGroupType(const ENTITY* collection) {
  // The cast does not check the number: a stored 3, which no enumerator has, comes back as an
  // unnamed value.
  if (const auto type = GetIntegerAttrib(collection, kGroupType))
    return static_cast<GroupType>(*type);
  return std::nullopt;
}

bool Qe_AttribTransfer::isLayer(const ENTITY* entity) {
  return isGroupOfType(entity, GroupType::Layer);
}

bool Qe_AttribTransfer::isLayerFilter(const ENTITY* entity) {
  return isGroupOfType(entity, GroupType::LayerFilter);
}

bool Qe_AttribTransfer::isSelectionSet(const ENTITY* entity) {
  return isGroupOfType(entity, GroupType::SelectionSet);
}

bool Qe_AttribTransfer::isZEQCollection(const ENTITY* entity) {
  // The exact type is compared, so an entity of a derived class does not count.
  return entity && entity->identity() == ZEQCOLLECTION_TYPE;
}

bool Qe_AttribTransfer::setLayerFilterType(ENTITY* filter, int type) {
  return SetIntegerAttrib(filter, kFilterType, type);
}

std::optional<int> Qe_AttribTransfer::getLayerFilterType(const ENTITY* filter) {
  return GetIntegerAttrib(filter, kFilterType);
}

bool Qe_AttribTransfer::SetValue(ENTITY* entity, const KVORString& value) {
  return SetStringAttrib(entity, "ATTRIB_XQELM_VALUE", value);
}

bool Qe_AttribTransfer::SetValueType(ENTITY* entity, KVORPropertyValueType type) {
  return SetIntegerAttrib(entity, "ATTRIB_XQELM_VALUE_TYPE", static_cast<int>(type));
}

bool Qe_AttribTransfer::SetValPropVolume(ENTITY* entity, double volume) {
  return SetRealAttrib(entity, "ATTRIB_XQELM_VALPROP_VOLUME", volume);
}

bool Qe_AttribTransfer::SetValPropArea(ENTITY* entity, double area) {
  return SetRealAttrib(entity, "ATTRIB_XQELM_VALPROP_AREA", area);
}

bool Qe_AttribTransfer::SetValPropLength(ENTITY* entity, double length) {
  return SetRealAttrib(entity, "ATTRIB_XQELM_VALPROP_LENGTH", length);
}

bool Qe_AttribTransfer::SetValPropCentroid(ENTITY* entity, const std::array<double, 3>& centroid) {
  return replace(entity, "ATTRIB_XQELM_VALPROP_CENTROID",
                 ZEQvector(centroid[0], centroid[1], centroid[2]), kSharedOnSplit);
}

void Qe_AttribTransfer::SetValidationProperties(ENTITY* entity,
                                                const KVORValidationProperties& measures,
                                                double scale) {
  // Each measure is scaled by the power of its dimension: with a scale of 10, volume 2, area 3 and
  // length 4 become 2000, 300 and 40. One that is zero or negative counts as unknown and is not
  // written.
  if (measures.volume > 0) SetValPropVolume(entity, measures.volume * scale * scale * scale);
  if (measures.area > 0) SetValPropArea(entity, measures.area * scale * scale);
  if (measures.length > 0) SetValPropLength(entity, measures.length * scale);
  // Tested for presence and not for sign, since coordinates may well be zero or negative.
  if (const auto& c = measures.centroid)
    SetValPropCentroid(entity, {(*c)[0] * scale, (*c)[1] * scale, (*c)[2] * scale});
}

void Qe_AttribTransfer::transferAttributes(ENTITY* entity, const KVORIdentifier& source,
                                           KVORAttributeExporter* exporter, bool withLayer) {
  // Some calls below go to the exporter directly, past the null check in `ask`, and rely on this
  // one.
  if (!entity || !exporter) return;
  using Source = KVORAttributeExporter;
  const Transfer transfer{entity, source, exporter};

  if (const auto color = transfer.ask(&Source::GetColor)) {
    setColor(entity, ToClampedRgb(*color));
    // The last value of the colour is its transparency. At 0 no attribute is written, and 1.5 is
    // stored as 1.
    if (color->back() > 0) SetTransparency(entity, std::min(color->back(), 1.0));
  }
  transfer.text(&Source::GetName, kName);
  transfer.text(&Source::GetId, kId);
  // Thickness and pick do not pass through `number`: they are written whenever the query succeeds,
  // whatever the value.
  if (const auto thickness = transfer.ask(&Source::GetThickness)) {
    SetRealAttrib(entity, "ATTRIB_XQELM_THICKNESS", *thickness);
  }
  if (const auto pick = transfer.ask(&Source::GetPick)) {
    SetIntegerAttrib(entity, "ATTRIB_XQELM_PICK", *pick);
  }
  // Shown is what an entity without the attribute is.
  if (transfer.ask(&Source::GetShow) == false) setShow(entity, false);
  if (int font = 0, cap = 0, join = 0;
      exporter->GetLineStyle(source, font, cap, join).IsSuccess()) {
    SetIntegerAttrib(entity, "ATTRIB_XQELM_LINEFONT", font);
  }
  transfer.number(&Source::GetLineType, "ATTRIB_XQELM_LINETYPE");

  if (!withLayer) return;
  transfer.number(&Source::GetLayer, "ATTRIB_XQELM_LAYER");
  // From any other exporter only the layer's number is taken.
  if (exporter->IsMerovanExporter())
    transfer.text(&Source::GetLayerName, "ATTRIB_XQELM_LAYER_NAME");
}

void Qe_AttribTransfer::transferPIDAttribute(ENTITY* entity, const KVORIdentifier& source,
                                             KVORAttributeExporter* exporter) {
  Transfer{entity, source, exporter}.text(&KVORAttributeExporter::GetPID, "ATTRIB_XQELM_PID");
}

void Qe_AttribTransfer::transferPNameAttribute(ENTITY* entity, const KVORIdentifier& source,
                                               KVORAttributeExporter* exporter) {
  Transfer{entity, source, exporter}.text(&KVORAttributeExporter::GetPName, "ATTRIB_XQELM_PNAME");
}

void Qe_AttribTransfer::transferSurfUnboundedness(ENTITY* entity, const KVORIdentifier& source,
                                                  KVORAttributeExporter* exporter) {
  const Transfer transfer{entity, source, exporter};
  // An empty optional does not equal true, so a query without an answer leaves the entity
  // unmarked, just as false does.
  if (transfer.ask(&KVORAttributeExporter::GetSurfaceUnboundedness) == true)
    setSurfUnBoundness(entity);
}

void Qe_AttribTransfer::TransferValidationProperties(ENTITY* entity, const KVORIdentifier& source,
                                                     KVORAttributeExporter* exporter,
                                                     double scale) {
  const Transfer transfer{entity, source, exporter};
  if (const auto measures = transfer.ask(&KVORAttributeExporter::GetValidationProperties)) {
    SetValidationProperties(entity, *measures, scale);
  }
}

ZEQCOLLECTION* Qe_AttribTransfer::TransferMaterialProperties(ENTITY* entity,
                                                             const KVORIdentifier& source,
                                                             KVORAttributeExporter* exporter) {
  const Transfer transfer{entity, source, exporter};
  // The exporter's method is overloaded, for the material's name and for its properties; the
  // explicit `KVORString` picks the first.
  const auto name = transfer.ask<KVORString>(&KVORAttributeExporter::GetMaterialProperties);
  if (!name) return nullptr;

  std::vector<KVORProperty> properties;
  // `ask` has succeeded, so neither entity nor exporter is null from here on. This status is not
  // looked at: a named material gets its collection even when the list stays empty.
  exporter->GetMaterialProperties(source, properties);
  ZEQCOLLECTION* material = makeMaterial(properties);
  setLabel(material, *name);
  material->add_ent(entity);
  return material;
}

ZEQCOLLECTION* Qe_AttribTransfer::GetMaterialPropertiesFromIdentifiers(
    const KVORIdentifiers& parameters, KVORDocumentFeatureExporter* exporter) {
  std::vector<KVORProperty> properties;
  for (const KVORIdentifier& parameter : parameters) {
    KVORProperty property;
    // A parameter that cannot be read is skipped and the others are kept. With a null exporter
    // none is read, and the result is null.
    if (exporter && exporter->GetParameterInfo(parameter, property).IsSuccess()) {
      properties.push_back(std::move(property));
    }
  }
  return properties.empty() ? nullptr : makeMaterial(properties);
}

rgb_color Qe_AttribTransfer::ToClampedRgb(const KVORColor& color) {
  // 1.2 becomes 1 and -0.1 becomes 0. The colour must hold at least three values.
  const auto part = [&](int i) { return std::clamp(color[i], 0.0, 1.0); };
  return {part(0), part(1), part(2)};
}

KVORIdentifier Qe_AttribTransfer::GetSourceObject(const ENTITY* entity) {
  // The attribute's value is itself a pointer, so `object` points to a pointer and is null when
  // the mark is absent.
  void* const* object = named_value_of<KVOR_SOURCE_OBJECT_ATTRIB>(entity, kEntitySourceName);
  return KVORIdentifier(object ? *object : nullptr, is_BODY(entity) ? "body" : "");
}

void Qe_AttribTransfer::AddAliases(ENTITY* entity, const std::vector<KVORString>& aliases) {
  for (const KVORString& alias : aliases) {
    // All aliases share one name, so they are added without the removal in `replace`, which would
    // leave only the last. A second call adds to those of the first.
    if (!alias.empty())
      api_add_generic_named_attribute(entity, "ATTRIB_XQELM_ALIAS", KVORStringAsciiCharUtil(alias));
  }
}

// The value is kept as text whatever the property's type, so the type is stored beside it for
// whoever reads it back.
ZEQCOLLECTION* Qe_AttribTransfer::MakePropertyCollection(const KVORProperty& property) {
  auto* made = new ZEQCOLLECTION;
  setLabel(made, property.name);
  SetValue(made, property.value);
  SetValueType(made, property.type);
  return made;
}
