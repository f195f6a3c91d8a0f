/*
 * Shows an in-memory assembly to a translation through the exporter interfaces for structure,
 * attributes and features. An identifier holds the address of a Component or Definition together
 * with the name of its kind, and a query casts the address back to read the fields directly.
 * Elements must therefore stay where they are while identifiers to them are in use. A caller asks
 * for a count first and then for the items by index, which is not checked against the count.
 */
#include "support/connector/assembly_source.h"

#include "toolkit/translation/attribute_exporter.h"

namespace {

using Id = KVORIdentifier;
using Component = AssemblySource::Component;
using Definition = AssemblySource::Definition;

Id idOf(const Component* component) { return Id(component, "component"); }
Id idOf(const Definition* definition) { return Id(definition, "definition"); }
// The cast does not look at the type of the identifier, so it must have been made from a
// Component.
Component& component(const Id& id) { return *static_cast<Component*>(id.GetNativeEntity()); }
Definition& definition(const Id& id) { return *static_cast<Definition*>(id.GetNativeEntity()); }

template <class Out>
KVORResult give(const auto& value, Out& out) {
  // The cast turns container sizes into the int that the interface counts in.
  out = static_cast<Out>(value);
  return KVOR_RESULT_SUCCESS;
}

template <class Out>
KVORResult giveIfAny(const std::optional<Out>& value, Out& out) {
  // Without a value `out` keeps what the caller had in it.
  return value ? give(*value, out) : KVOR_RESULT_ABSENT;
}

struct Attributes final : KVORAttributeExporter {
  KVORResult GetColor(const Id& id, KVORColor& out) override {
    return giveIfAny(component(id).color, out);
  }
  KVORResult GetNumberOfUserProperty(const Id& id, int& n) override {
    // Definitions have no properties here, so they report 0 and are not read as components.
    return give(id.GetType() == "component" ? component(id).properties.size() : 0, n);
  }
  KVORResult GetUserPropertyAt(const Id& id, int i, KVORProperty& out) override {
    return give(component(id).properties[i], out);
  }
};

struct Features final : KVORAssemblyFeatureExporter {
  KVORResult GetNumberOfFeatures(const Id& id, int& n) override {
    return give(definition(id).features.size(), n);
  }
  KVORResult GetFeatureAt(const Id& id, int i, Id& out) override {
    // A feature is itself a definition, so its identifier can go back into the definition queries.
    return give(idOf(definition(id).features[i]), out);
  }
  KVORResult FillFeatureDocument(const Id& id, const KVORDocumentHandle&) override {
    return definition(id).fillResult;
  }
  KVORResult GetNumberOfAffectedComponents(const Id& id, int& n) override {
    return give(definition(id).cuts.size(), n);
  }
  KVORResult GetAffectedComponentAt(const Id& id, int i, Id& out) override {
    return give(idOf(definition(id).cuts[i]), out);
  }
};

class Exporter final : public KVORAssemblyExporter {
 public:
  explicit Exporter(AssemblySource& source) : KVORAssemblyExporter(&source), source_(source) {}

  KVORResult GetAttributeExporter(KVORAttributeExporter*& out) override {
    // The pointer leads into this exporter and is valid only as long as the exporter lives.
    return give(&attributes_, out);
  }
  KVORResult GetFeatureExporter(KVORAssemblyFeatureExporter*& out) override {
    return give(&features_, out);
  }
  KVORResult GetNumberOfRoots(int& n) override { return give(source_.roots.size(), n); }
  // Appending to a deque leaves its elements in place, so identifiers outlast roots that are added
  // later.
  KVORResult GetRootAt(int i, Id& out) override { return give(idOf(&source_.roots[i]), out); }
  KVORResult GetNumberOfComponents(const Id& id, int& n) override {
    return give(definition(id).components.size(), n);
  }
  KVORResult GetComponentAt(const Id& id, int i, Id& out) override {
    return give(idOf(&definition(id).components[i]), out);
  }
  KVORResult GetComponentName(const Id& id, KVORString& out) override {
    return give(component(id).name, out);
  }
  KVORResult GetComponentTransform(const Id& id, KVORAssemblyComponentTransform& out) override {
    return giveIfAny(component(id).transform, out);
  }
  KVORResult GetComponentDefinition(const Id& id, Id& out) override {
    return give(idOf(component(id).definition), out);
  }
  KVORResult GetDefinitionName(const Id& id, KVORString& out) override {
    return give(definition(id).name, out);
  }
  KVORResult IsDefinitionAssembly(const Id& id, bool& out) override {
    // Without a part it is an assembly, even if it has no components.
    return give(!definition(id).part, out);
  }
  KVORResult CreateDefinitionEmptyDocument(const Id& id, KVORConverter&,
                                           KVORDocumentHandle& out) override {
    // Hands out the document that the definition already holds, so repeated requests get the same
    // one.
    return give(definition(id).part, out);
  }
  KVORResult FillDefinitionDocument(const Id& id, const KVORDocumentHandle&) override {
    // Counted before the result is returned, so a fill that is set to fail counts as well.
    ++definition(id).timesFilled;
    return definition(id).fillResult;
  }

 private:
  AssemblySource& source_;
  Attributes attributes_;
  Features features_;
};

}  // namespace

KVORExportRepresentationHandle AssemblySource::GetExportRep(KVORRepType type) {
  if (type == kKVORRepTypeAssembly) return kvorMakeHandle<Exporter>(*this);
  return KVORDocument::GetExportRep(type);
}
