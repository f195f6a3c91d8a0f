#pragma once

#include "toolkit/assembly/assembly_exporter.h"
#include "toolkit/translation/converter.h"

/// Builds an assembly from another connector's, with a nested translation for each part.
class KVORDefaultAssemblyImporter : public KVORImportRepresentation {
 public:
  using KVORImportRepresentation::KVORImportRepresentation;

  KVORRepType GetType() const override { return kKVORRepTypeAssembly; }
  virtual KVORResult ImportAssembly(KVORAssemblyExporter* source) = 0;

 protected:
  /// A converter for a nested translation, with the user's options of the running one.
  KVORConverterHandle CreateDefinitionContext() const;
  /// Gives the target of a nested translation the unit of this importer's document.
  void UpdateUnitOf(KVORDocument& document) const;
};
