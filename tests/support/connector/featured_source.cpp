/*
 * Offers a model together with the attributes, sets, layer filters and notes that were attached to
 * it, and also loads and multiplies test models. Attributes are looked up by the native address in
 * an identifier, and an entity without an entry answers as one without attributes. The feature
 * exporter hands out identifiers that point into the source's own lists and casts them back on
 * later queries, so those lists must not move their elements in between. Both exporters refer to
 * the source and copy none of its lists, so it must outlive them.
 */
#include "support/connector/featured_source.h"

#include <algorithm>

#include "model/model_file.h"

namespace {

using Id = KVORIdentifier;
using Facts = FeaturedSource::Facts;
using Set = FeaturedSource::Set;

class Attributes final : public KVORNQVAttributeExporter {
 public:
  explicit Attributes(const FeaturedSource& source) : source_(source) {}

  KVORResult GetName(const Id& id, KVORString& out) override { return give(id, &Facts::name, out); }
  KVORResult GetColor(const Id& id, KVORColor& out) override {
    return give(id, &Facts::color, out);
  }
  KVORResult GetLayer(const Id& id, int& out) override { return give(id, &Facts::layer, out); }
  KVORResult GetLayerName(const Id& id, KVORString& out) override {
    return give(id, &Facts::layerName, out);
  }
  KVORResult GetLayerColor(const Id& id, KVORColor& out) override {
    return give(id, &Facts::layerColor, out);
  }
  KVORResult GetMaterialProperties(const Id& id, KVORString& out) override {
    return give(id, &Facts::material, out);
  }
  KVORResult GetVdaPSETIdentifier(const Id& id, KVORString& out) override {
    return give(id, &Facts::pointSet, out);
  }

  KVORResult GetNativePointer(const Id& id, void*& pointer) override {
    pointer = id.GetNativeEntity();
    return KVOR_RESULT_SUCCESS;
  }
  KVORResult GetAlias(const Id& id, std::vector<KVORString>& aliases) override {
    // Overwritten in any case, so an entity without aliases leaves the caller an empty list.
    aliases = factsOf(id).aliases;
    return kvorResultOf(!aliases.empty());
  }

 private:
  // Returns a copy, because an entity without an entry has no stored Facts to refer to; the
  // default one has nothing set.
  Facts factsOf(const Id& id) const {
    const auto found = source_.facts.find(id.GetNativeEntity());
    return found == source_.facts.end() ? Facts() : found->second;
  }

  // The pointer to a member picks the fact, and its type fixes that of `out`, so one template
  // serves all the optional attributes.
  template <class T>
  KVORResult give(const Id& id, std::optional<T> Facts::*fact, T& out) const {
    const std::optional<T> value = factsOf(id).*fact;
    // Without a fact this assigns `out` to itself, so the caller's default survives next to the
    // ABSENT result.
    out = value.value_or(out);
    return value ? KVOR_RESULT_SUCCESS : KVOR_RESULT_ABSENT;
  }

  const FeaturedSource& source_;
};

class Features final : public KVORDocumentFeatureExporter {
 public:
  explicit Features(FeaturedSource& source)
      : KVORDocumentFeatureExporter(&source), source_(source) {}

  KVORResult GetAttributeExporter(KVORAttributeExporter*& out) override {
    // Hands out whatever `attributes` points to at the time, which is the source's own exporter
    // once the constructor has run.
    return give(source_.attributes, out);
  }

  KVORResult GetNumberOfWorkingCoordinateSystems(int& n) override {
    return give(source_.coordinateSystems.size(), n);
  }
  KVORResult GetWorkingCoordinateSystemAt(int i, Id& id) override {
    return give(Id(&source_.coordinateSystems[i]), id);
  }
  // The last argument is left as the caller set it; only the twelve numbers of the transform are
  // given.
  KVORResult GetTransformFromWorkingCoordinateSystem(const Id& id, std::array<double, 12>& out,
                                                     double&) override {
    return give(at<FeaturedSource::CoordinateSystem>(id).transform, out);
  }
  KVORResult GetStateFromWorkingCoordinateSystem(const Id& id, bool& out) override {
    return give(at<FeaturedSource::CoordinateSystem>(id).active, out);
  }

  KVORResult GetNumberOfSelectionSets(int& n) override {
    return give(source_.selectionSets.size(), n);
  }
  KVORResult GetIthSelectionSet(int i, Id& id) override {
    return give(FeaturedSource::idOf(source_.selectionSets[i]), id);
  }
  KVORResult GetNoEntitiesForSelectionSet(const Id& set, int& n) override {
    // Selection sets and groups are both held as a Set, so the group queries can read either.
    return GetNoEntitiesInGroup(set, n);
  }
  KVORResult GetIthEntityFromSelectionSet(const Id& set, int i, Id& id) override {
    return GetIthEntityFromGroup(set, i, id);
  }

  KVORResult GetNumberLayerFilters(int& n) override { return give(source_.layerFilters.size(), n); }
  KVORResult GetIthLayerFilter(int i, Id& id) override {
    return give(Id(&source_.layerFilters[i]), id);
  }
  KVORResult GetLayerFilterName(const Id& id, KVORString& out) override {
    return give(at<Filter>(id).name, out);
  }
  KVORResult GetLayerFilterType(const Id& id, KVOR_LayerFilterType& out) override {
    return give(at<Filter>(id).type, out);
  }
  KVORResult GetNumberOfLayersInLayerFilter(const Id& id, int& n) override {
    return give(at<Filter>(id).layers.size(), n);
  }
  KVORResult GetIthLayerInLayerFilter(const Id& id, int i, int& out) override {
    return give(at<Filter>(id).layers[i], out);
  }

  KVORResult GetNumberOfGroups(int& n) override { return give(source_.groups.size(), n); }
  KVORResult GetIthGroup(int i, Id& id) override {
    return give(FeaturedSource::idOf(source_.groups[i]), id);
  }
  KVORResult GetNoEntitiesInGroup(const Id& group, int& n) override {
    return give(at<Set>(group).members.size(), n);
  }
  KVORResult GetIthEntityFromGroup(const Id& group, int i, Id& id) override {
    // Members are stored as identifiers and passed on as they are, whatever they point to.
    return give(at<Set>(group).members[i], id);
  }
  // Goes by the type text alone and does not follow the pointer, so it can be asked about any
  // identifier.
  bool IsGroup(const Id& id) override { return id.GetType() == "set"; }

  KVORResult GetNumberOfNotes(int& n) override { return give(source_.notes.size(), n); }
  KVORResult GetIthNote(int i, Id& id) override { return give(Id(&source_.notes[i]), id); }
  KVORResult GetNameOfNote(const Id& id, KVORString& out) override {
    return give(at<Note>(id).name, out);
  }
  KVORResult GetNumberOfParametersInNote(const Id& id, int& n) override {
    return give(at<Note>(id).parameters.size(), n);
  }
  KVORResult GetIthParameterFromNote(const Id& note, int i, Id& id) override {
    // The parameter lies inside its note, and GetParameterInfo reads it through this address
    // without needing the note.
    return give(Id(&at<Note>(note).parameters[i]), id);
  }
  KVORResult GetParameterInfo(const Id& id, KVORProperty& out) override {
    return give(at<KVORProperty>(id), out);
  }
  KVORResult GetValidationProperties(KVORValidationProperties& out) override {
    return give(source_.measures, out);
  }

 private:
  using Filter = FeaturedSource::LayerFilter;
  using Note = FeaturedSource::Note;

  template <class T>
  static const T& at(const Id& id) {
    // Nothing checks that the identifier points to a T; each query has to name the type that its
    // own list handed out.
    return *static_cast<const T*>(id.GetNativeEntity());
  }
  template <class Out>
  static KVORResult give(const auto& value, Out& out) {
    out = static_cast<Out>(value);
    return KVOR_RESULT_SUCCESS;
  }

  FeaturedSource& source_;
};

}  // namespace

// Attributes only stores the reference here and reads the facts when queried, so it can be created
// while the source is still being built.
FeaturedSource::FeaturedSource(model::Model model)
    : SourceDocument(std::move(model)), attributes_(std::make_unique<Attributes>(*this)) {
  attributes = attributes_.get();
}

FeaturedSource::~FeaturedSource() = default;

KVORExportRepresentationHandle FeaturedSource::GetExportRep(KVORRepType type) {
  // Each call makes a new exporter, but they hold no state of their own, so identifiers from one
  // work with another.
  if (type == kKVORRepTypeDocumentFeature) return kvorMakeHandle<Features>(*this);
  return SourceDocument::GetExportRep(type);
}

model::Model testModel(const std::string& name) {
  // The macro must be a string literal, as it is joined to the slash at compile time. The name
  // goes without folder or ending: "cube" reads cube.model.
  return model::readFile(QELM_TEST_MODELS "/" + name + ".model");
}

namespace {

/// Moves a copied body's references on by the vertices and edges that come before its copy.
void renumber(model::Body& body, int vertices, int edges) {
  // Lumps and sheets both consist of shells, so the same step serves the two.
  const auto renumberShell = [&](model::Shell& shell) {
    for (model::Face& face : shell.faces) {
      for (model::Loop& loop : face.loops) {
        // kNone marks a loop without an apex; adding the offset would turn it into a reference to
        // some vertex.
        if (loop.apex != model::kNone) loop.apex += vertices;
        for (model::Coedge& coedge : loop.coedges) coedge.edge += edges;
      }
    }
  };
  for (model::Lump& lump : body.lumps) std::ranges::for_each(lump.shells, renumberShell);
  std::ranges::for_each(body.sheets, renumberShell);
  // A wire is a plain list of edge numbers and an acorn a single vertex number, so each takes a
  // different offset.
  for (auto& wire : body.wires) std::ranges::for_each(wire, [&](int& edge) { edge += edges; });
  for (int& vertex : body.acorns) vertex += vertices;
}

}  // namespace

model::Model repeated(const model::Model& one, int times) {
  // The first copy keeps its numbers, so the loop starts at 1, and `times` of 1 or less still
  // gives one copy.
  model::Model all = one;
  // What was expected of a single model does not hold for several, so it is dropped.
  all.expected.clear();
  for (int copy = 1; copy < times; ++copy) {
    // Both offsets must be taken before anything is appended. With 8 vertices in the model the
    // second copy starts at 8 and the third at 16.
    const int vertices = static_cast<int>(all.vertices.size()),
              edges = static_cast<int>(all.edges.size());
    all.vertices.insert(all.vertices.end(), one.vertices.begin(), one.vertices.end());
    // Copied by value from the untouched model, so the offset is added once to the original
    // numbers and not on top of an earlier copy's.
    for (model::Edge edge : one.edges) {
      edge.start += vertices;
      edge.end += vertices;
      all.edges.push_back(edge);
    }
    for (model::Body body : one.bodies) {
      // Must come before the move into the list, while the copy is still at hand.
      renumber(body, vertices, edges);
      all.bodies.push_back(std::move(body));
    }
  }
  return all;
}
