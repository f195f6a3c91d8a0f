#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "kernel/attributes/standard.h"
#include "toolkit/base/identifier.h"
#include "toolkit/translation/properties.h"

class KVORAttributeExporter;
class KVORDocumentFeatureExporter;
class ZEQCOLLECTION;

/// Keeps what a translation knows of an entity as its attributes, most of them named
/// "ATTRIB_XQELM_".
///
/// A setter replaces what was there, and is false for a null entity or when the kernel fails. A
/// getter gives nothing for a null entity, and for an attribute that is absent or of another kind.
class Qe_AttribTransfer {
 public:
  enum class KVORQelmGroupType {
    Layer = 0,
    LayerFilter = 1,
    SelectionSet = 2,
    Feature = 4,
    Properties = 5,   ///< Annotations and user properties.
    PerInstance = 7,  ///< Remade for each instance of an assembly.
    Extra = 8,
    Material = 9,
  };
  static constexpr int kNoID = -1;
  /// Both pieces of a split owner keep the attribute.
  static constexpr attrib_actions kSharedOnSplit{.split = SplitCopy};

  static bool IsAttribPresent(const ENTITY* entity, std::string_view name);
  static bool SetIntegerAttrib(ENTITY* entity, std::string_view name, int value,
                               const attrib_actions& actions = kSharedOnSplit);
  static bool SetRealAttrib(ENTITY* entity, std::string_view name, double value,
                            const attrib_actions& actions = kSharedOnSplit);
  /// As a narrow string, unless the text needs a wide one.
  static bool SetStringAttrib(ENTITY* entity, std::string_view name, const KVORString& value,
                              const attrib_actions& actions = kSharedOnSplit);
  static std::optional<int> GetIntegerAttrib(const ENTITY* entity, std::string_view name);
  static std::optional<double> GetRealAttrib(const ENTITY* entity, std::string_view name);
  /// Narrow or wide.
  static std::optional<KVORString> GetStringAttrib(const ENTITY* entity, std::string_view name);

  // Identity and appearance.
  static bool setID(ENTITY* entity, int id);
  /// `kNoID` when it has none that is a number.
  static int getID(const ENTITY* entity);
  /// The identifier as text, whether it is kept as text or as a number.
  static std::optional<KVORString> getIDText(const ENTITY* entity);
  /// The label is the entity's name.
  static bool setLabel(ENTITY* entity, const KVORString& label);
  static std::optional<KVORString> getLabel(const ENTITY* entity);
  static bool setColor(ENTITY* entity, const rgb_color& color);
  /// The first three values, each brought into 0 to 1.
  static rgb_color ToClampedRgb(const KVORColor& color);
  static bool SetTransparency(ENTITY* entity, double transparency);
  static bool setShow(ENTITY* entity, bool show);
  static bool setCurrent(ENTITY* entity, bool current);
  static std::optional<bool> getCurrent(const ENTITY* entity);
  static bool setSurfUnBoundness(ENTITY* entity);
  static bool SetCurveUnboundness(ENTITY* entity);

  /// The source system's own object, as its attribute exporter knows it; invalid without the mark.
  static KVORIdentifier GetSourceObject(const ENTITY* entity);
  /// Adds, in ASCII, those that are not empty.
  static void AddAliases(ENTITY* entity, const std::vector<KVORString>& aliases);

  // Groups and collections.
  static bool setGroupType(ENTITY* collection, KVORQelmGroupType type);
  static std::optional<KVORQelmGroupType> getGroupType(const ENTITY* collection);
  /// These three hold only for a `ZEQGROUP`.
  static bool isLayer(const ENTITY* entity);
  static bool isLayerFilter(const ENTITY* entity);
  static bool isSelectionSet(const ENTITY* entity);
  /// A plain collection: no `ZEQGROUP`.
  static bool isZEQCollection(const ENTITY* entity);
  static bool setLayerFilterType(ENTITY* filter, int type);
  static std::optional<int> getLayerFilterType(const ENTITY* filter);

  // Properties.
  /// A new collection that carries the property's name, value and type.
  static ZEQCOLLECTION* MakePropertyCollection(const KVORProperty& property);
  static bool SetValue(ENTITY* entity, const KVORString& value);
  static bool SetValueType(ENTITY* entity, KVORPropertyValueType type);
  static bool SetValPropVolume(ENTITY* entity, double volume);
  static bool SetValPropArea(ENTITY* entity, double area);
  static bool SetValPropLength(ENTITY* entity, double length);
  static bool SetValPropCentroid(ENTITY* entity, const std::array<double, 3>& centroid);
  /// Those of the measures that are known, taken to target units by `scale`.
  static void SetValidationProperties(ENTITY* entity, const KVORValidationProperties& measures,
                                      double scale);

  // From a source entity. Without an exporter these do nothing.
  /// Colour, name, identifier, thickness, pick and show flags, line font and type; `withLayer`, the
  /// layer's number and name too.
  static void transferAttributes(ENTITY* entity, const KVORIdentifier& source,
                                 KVORAttributeExporter* exporter, bool withLayer);
  static void transferPIDAttribute(ENTITY* entity, const KVORIdentifier& source,
                                   KVORAttributeExporter* exporter);
  static void transferPNameAttribute(ENTITY* entity, const KVORIdentifier& source,
                                     KVORAttributeExporter* exporter);
  static void transferSurfUnboundedness(ENTITY* entity, const KVORIdentifier& source,
                                        KVORAttributeExporter* exporter);
  static void TransferValidationProperties(ENTITY* entity, const KVORIdentifier& source,
                                           KVORAttributeExporter* exporter, double scale);
  /// A new collection that holds the entity, is labelled with the material's name, and has its
  /// properties as attributes "ATTRIB_XQELM_MATERIAL_<name>". Null when the source has no material.
  static ZEQCOLLECTION* TransferMaterialProperties(ENTITY* entity, const KVORIdentifier& source,
                                                   KVORAttributeExporter* exporter);
  /// The same, without members, from a document's material parameters. Null when none can be read.
  static ZEQCOLLECTION* GetMaterialPropertiesFromIdentifiers(const KVORIdentifiers& parameters,
                                                             KVORDocumentFeatureExporter* exporter);
};
