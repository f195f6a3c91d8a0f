/*
 * Reads the component tree from the source and finds out which use of a definition is its last.
 * `CountInstances` sets up the totals in advance, and `UpdateInstanceUse` counts the uses as the
 * import reaches them.
 */
#include "KVORFlatQelmAssemblyImporter.h"

using Importer = KVORFlatQelmAssemblyImporter;

namespace {

/// Returns the new count.
int countOneMore(KVORHashMap<KVORIdentifier, int>& counts, const KVORIdentifier& definition) {
  // `add` has to leave an existing count as it is, or the result would be 1 every time.
  counts.add(definition, 0);
  return ++counts.valueAt(counts.find(definition));
}

}  // namespace

std::optional<Importer::Component> Importer::ComponentOf(const Id& id) const {
  Component component{id, {}};
  // Each query needs the one before it to have succeeded, so the first failure ends the chain and
  // gives no component.
  const bool known =
      id.IsValid() && source_->GetComponentDefinition(id, component.definition).IsSuccess() &&
      component.definition.IsValid() &&
      source_->IsDefinitionAssembly(component.definition, component.isAssembly).IsSuccess();
  return known ? std::optional(component) : std::nullopt;
}

std::optional<Importer::Component> Importer::RootAt(int index) const {
  Id root;
  source_->GetRootAt(index, root);
  return ComponentOf(root);
}

std::vector<Importer::Component> Importer::ComponentsOf(const Id& definition) const {
  int count = 0;
  source_->GetNumberOfComponents(definition, count);
  std::vector<Component> components;
  for (int i = 0; i < count; ++i) {
    Id id;
    source_->GetComponentAt(definition, i, id);
    if (const auto component = ComponentOf(id)) components.push_back(*component);
  }
  return components;
}

void Importer::CountInstances(int rootCount) {
  for (int i = 0; i < rootCount; ++i) {
    if (const auto root = RootAt(i)) CountDefinitionInstances(*root);
  }
}

/// An assembly is imported once however often it is used, so its components count once.
void Importer::CountDefinitionInstances(const Component& component) {
  // If an assembly used twice holds four bolts, the bolts total 4 and not 8. The early return also
  // ends the walk through an assembly that contains itself.
  if (countOneMore(instanceTotals_, component.definition) > 1 || !component.isAssembly) return;
  for (const Component& child : ComponentsOf(component.definition)) CountDefinitionInstances(child);
}

bool Importer::UpdateInstanceUse(const Id& definition) {
  // True asks for a copy. With a total of 4, uses 1 to 3 are copies, and use 4 takes the
  // definition's own entities.
  return countOneMore(instanceUses_, definition) != instanceTotals_.get(definition);
}
