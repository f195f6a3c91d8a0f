#pragma once

#include "model/model.h"
#include "toolkit/brep/geometry_exporter.h"

namespace model {

/// Throws `CaptureError`, naming `what`, when a query has failed.
void expect(KVORResult answer, const char* what);

/// Copies an exporter's curves and surfaces into a model, and tells how their parameters change.
class GeometryCapture {
 public:
  GeometryCapture(const KVORGeometryExporter& source, Model& model)
      : source_(source), model_(model) {}

  struct AddedCurve {
    int index;
    Gk_LinMap toModel;
  };
  struct AddedSurface {
    int index;
    Gk_BiLinMap toModel;
    /// Whether the source's normal is the model's.
    bool sameNormal;
  };

  Vec3 point(const KVORIdentifier& id) const;
  AddedCurve addCurve(const KVORIdentifier& id);
  AddedSurface addSurface(const KVORIdentifier& id);

 private:
  /// A record, and the map to its parameters from those of the source's data.
  template <class Record, class Map>
  struct Converted {
    Record record;
    Map fromData{};
  };
  using ConvertedSurface = Converted<Surface, Gk_BiLinMap>;

  Converted<Curve, Gk_LinMap> convertCurve(const KVORIdentifier& id) const;
  ConvertedSurface convertSurface(const KVORIdentifier& id, KVORSurfaceType type);
  ConvertedSurface convertRevolved(const KVORIdentifier& id);
  ConvertedSurface convertExtruded(const KVORIdentifier& id);
  ConvertedSurface convertOffset(const KVORIdentifier& id);
  Range profileRange(const KVORIdentifier& surface, const KVORIdentifier& profile,
                     const Gk_LinMap& toModel) const;

  template <class Data>
  Data ask(KVORResult (KVORGeometryExporter::*query)(const KVORIdentifier&, Data&) const,
           const KVORIdentifier& id) const {
    Data data{};
    expect((source_.*query)(id, data), "the data of its geometry");
    return data;
  }

  const KVORGeometryExporter& source_;
  Model& model_;
};

}  // namespace model
