#pragma once

#include <deque>

#include "toolkit/assembly/assembly_exporter.h"
#include "toolkit/translation/properties.h"

/// An assembly held in memory, as the source of a translation.
class AssemblySource : public KVORDocument {
 public:
  struct Definition;

  struct Component {
    KVORString name;
    Definition* definition = nullptr;
    /// The query fails without one.
    std::optional<KVORAssemblyComponentTransform> transform{};
    std::optional<KVORColor> color{};
    std::vector<KVORProperty> properties{};
  };
  /// A part, or else an assembly. A feature is a part that lists the components it cuts.
  struct Definition {
    KVORString name;
    KVORDocumentHandle part{};
    std::deque<Component> components{};
    std::vector<Definition*> features{};
    std::vector<const Component*> cuts{};
    KVORResult fillResult{};
    int timesFilled = 0;
  };

  AssemblySource() : KVORDocument("Assembly", "XAssembly") { SetUnit(KVORUnit::Millimeter); }

  Definition& define(const KVORString& name, KVORDocument* part = nullptr) {
    return definitions_.emplace_back(Definition{name, part});
  }

  std::vector<KVORRepType> GetPartRepresentations() const override {
    return {kKVORRepTypeAssembly};
  }
  KVORExportRepresentationHandle GetExportRep(KVORRepType type) override;

  std::deque<Component> roots;

 private:
  std::deque<Definition> definitions_;
};

inline KVORAssemblyComponentTransform shiftedBy(double x, double y = 0, double z = 0) {
  return {{1, 0, 0, 0, 1, 0, 0, 0, 1, x, y, z}};
}
