#pragma once

#include <map>
#include <optional>

#include "model/source.h"
#include "toolkit/translation/attribute_exporter.h"
#include "toolkit/translation/document_features.h"

/// A model that also has names, colours, layers, aliases, materials and document features.
class FeaturedSource : public model::SourceDocument {
 public:
  /// What the source knows of one entity or feature.
  struct Facts {
    std::optional<KVORString> name{}, layerName{}, material{}, pointSet{};
    std::optional<KVORColor> color{}, layerColor{};
    std::optional<int> layer{};
    std::vector<KVORString> aliases{};
  };
  struct CoordinateSystem {
    std::array<double, 12> transform;
    bool active;
  };
  /// A selection set or a group; a member of a group may be a group.
  struct Set {
    KVORIdentifiers members;
  };
  struct LayerFilter {
    KVORString name;
    KVOR_LayerFilterType type;
    std::vector<int> layers;
  };
  struct Note {
    KVORString name;
    std::vector<KVORProperty> parameters;
  };

  explicit FeaturedSource(model::Model model);
  ~FeaturedSource() override;

  KVORExportRepresentationHandle GetExportRep(KVORRepType type) override;

  KVORIdentifier body(int index) const { return topology().bodies()[index]->id(); }
  KVORIdentifier face(int index) const { return topology().faces()[index].id(); }
  static KVORIdentifier idOf(const Set& set) { return KVORIdentifier(&set, "set"); }
  Facts& about(const KVORIdentifier& id) { return facts[id.GetNativeEntity()]; }

  std::map<const void*, Facts> facts;
  std::vector<CoordinateSystem> coordinateSystems;
  std::deque<Set> selectionSets, groups, nestedGroups;
  std::vector<LayerFilter> layerFilters;
  std::vector<Note> notes;
  KVORValidationProperties measures;

 private:
  std::unique_ptr<KVORAttributeExporter> attributes_;
};

/// A model of tests/models, by its path without the ending.
model::Model testModel(const std::string& name);
/// The model's bodies, `times` over; the copies share nothing but geometry.
model::Model repeated(const model::Model& one, int times);
