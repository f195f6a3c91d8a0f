/*
 * Presents a model to the translation toolkit as a document that can be exported from.
 * `SourceDocument` owns the model and builds the linked topology over it once, at construction.
 * `BRepSource` borrows that document and answers questions about it, from bodies down to points,
 * passing identifiers in and out. What an entity holds is asked in pairs, first a count and then
 * an element by index; the answers go into reference parameters, and the returned result tells how
 * the call went.
 */
#pragma once

#include <memory>

#include "model/topology.h"
#include "toolkit/brep/default_brep_exporter.h"
#include "toolkit/translation/document.h"

namespace model {

/// A model as the source of a translation. It has nothing to do with the kernel, so importing it
/// takes the same road as any other system's data.
class SourceDocument : public KVORDocument {
 public:
  // Takes the model by value, so a caller can move a large one in. The topology has to be built
  // over `model_` and not over the parameter, because it keeps a reference to the model and
  // pointers to its records, and the parameter is gone after construction.
  explicit SourceDocument(Model model);

  // Hands out const access only. The topology's nodes point into the model's record vectors, so
  // adding a record to one of these could move the others and leave the nodes dangling.
  const Model& model() const { return model_; }
  const Topology& topology() const { return topology_; }

  KVORExportRepresentationHandle GetExportRep(KVORRepType type) override;

  /// What its exporters answer with; set these before translating.
  std::unique_ptr<GeometrySource> geometry = std::make_unique<GeometrySource>();
  // Null until set. Unlike `geometry` it is a plain pointer that the document does not delete, so
  // whoever sets it has to keep it alive for as long as the document is translated.
  KVORAttributeExporter* attributes = nullptr;
  bool prefersPCurves = false;

 private:
  // Has to stay declared before `topology_`. Members are initialised in this order and destroyed
  // in reverse, so the topology finds a finished model and is gone before the records it points
  // to.
  Model model_;
  // Can be neither copied nor assigned, which makes the document the same: nodes of a copy would
  // still point into the first model.
  Topology topology_;
};

/// The B-rep exporter of a `SourceDocument`. It only reads, so any number of threads may ask.
class BRepSource : public KVORDefaultBRepExporter {
 public:
  using Id = KVORIdentifier;

  // Keeps a reference, so the source must outlive the exporter.
  explicit BRepSource(SourceDocument& source) : KVORDefaultBRepExporter(&source), source_(source) {}

  // Holds because the topology is complete once constructed and offers only const access. A method
  // here that cached its answers would need a lock of its own, and the document's public fields
  // must not change while threads are asking.
  bool IsThreadSafe() const override { return true; }

  KVORResult GetGeometryExporter(KVORGeometryExporter*& geometry) override;
  KVORResult GetAttributeExporter(KVORAttributeExporter*& attributes) override;
  KVORResult GetNumberOfBodies(int& count) override;
  KVORResult GetBodyAt(int index, Id& body) override;
  KVORResult GetNumberOfFreeSurfaces(int& count) override;
  KVORResult GetFreeSurfaceAt(int index, Id& surface) override;
  KVORResult GetNumberOfFreeCurves(int& count) override;
  KVORResult GetFreeCurveAt(int index, Id& curve) override;
  KVORResult GetNumberOfFreePoints(int& count) override;
  KVORResult GetFreePointAt(int index, Id& point) override;

  KVORResult GetNumberOfLumpsFromBody(const Id& body, int& count) override;
  KVORResult GetLumpFromBodyAt(const Id& body, int index, Id& lump) override;
  // The topology keeps shells that belong directly to a body in `sheets`. Those of a lump hang
  // below its volume, so a body that is one solid block has a lump but no sheets.
  KVORResult GetNumberOfShellsFromBody(const Id& body, int& count) override;
  KVORResult GetShellFromBodyAt(const Id& body, int index, Id& shell) override;
  KVORResult GetNumberOfWiresFromBody(const Id& body, int& count) override;
  KVORResult GetWireFromBodyAt(const Id& body, int index, Id& wire) override;
  KVORResult GetNumberOfAcornsFromBody(const Id& body, int& count) override;
  KVORResult GetAcornFromBodyAt(const Id& body, int index, Id& acorn) override;
  KVORResult GetNumberOfVolumesFromLump(const Id& lump, int& count) override;
  KVORResult GetVolumeFromLumpAt(const Id& lump, int index, Id& volume) override;
  KVORResult GetNumberOfShellsFromVolume(const Id& volume, int& count) override;
  KVORResult GetShellFromVolumeAt(const Id& volume, int index, Id& shell) override;
  KVORResult GetNumberOfFacesFromShell(const Id& shell, int& count) override;
  KVORResult GetFaceFromShellAt(const Id& shell, int index, Id& face) override;
  KVORResult GetNumberOfEdgesFromWire(const Id& wire, int& count) override;
  KVORResult GetEdgeFromWireAt(const Id& wire, int index, Id& edge) override;
  KVORResult GetNumberOfVerticesFromAcorn(const Id& acorn, int& count) override;
  KVORResult GetVertexFromAcornAt(const Id& acorn, int index, Id& vertex) override;
  KVORResult GetNumberOfLoopsFromFace(const Id& face, int& count) override;
  KVORResult GetLoopFromFaceAt(const Id& face, int index, Id& loop) override;
  KVORResult GetNumberOfCoedgesFromLoop(const Id& loop, int& count) override;
  KVORResult GetCoedgeFromLoopAt(const Id& loop, int index, Id& coedge) override;
  // The topology lists an edge's coedges in the order in which its faces were walked. An edge used
  // only by a wire has none.
  KVORResult GetNumberOfCoedgesFromEdge(const Id& edge, int& count) override;
  KVORResult GetCoedgeFromEdgeAt(const Id& edge, int index, Id& coedge) override;
  KVORResult GetNumberOfEdgesFromVertex(const Id& vertex, int& count) override;
  KVORResult GetEdgeFromVertexAt(const Id& vertex, int index, Id& edge) override;

  KVORResult IsShellOpen(const Id& shell, bool& open) override;
  KVORResult IsShellOuter(const Id& shell, bool& outer) override;
  KVORResult GetFaceShellOrientation(const Id& face, bool& forward) override;
  KVORResult GetFaceSurfaceOrientation(const Id& face, bool& forward) override;
  KVORResult GetFaceSurface(const Id& face, Id& surface) override;
  KVORResult GetFaceSpan(const Id& face, Range& u, Range& v) override;
  KVORResult GetEdgeGeometryPreferenceFromFace(const Id& face, int& preference) override;
  KVORResult IsLoopDegenerate(const Id& loop, bool& degenerate) override;
  KVORResult GetFaceFromLoop(const Id& loop, Id& face) override;
  KVORResult GetVertexFromDegenerateLoop(const Id& loop, Id& vertex) override;
  KVORResult GetCoedgeEdgeOrientation(const Id& coedge, bool& forward) override;
  KVORResult GetEdgeFromCoedge(const Id& coedge, Id& edge) override;
  KVORResult GetLoopFromCoedge(const Id& coedge, Id& loop) override;
  // The topology leaves the partner null for a coedge that has no edge or is the only one on its
  // edge.
  KVORResult GetCoedgePartner(const Id& coedge, Id& partner) override;
  KVORResult GetCoedgePCurve(const Id& coedge, Id& pcurve) override;
  KVORResult GetCoedgePCurveOrientation(const Id& coedge, bool& forward) override;
  KVORResult GetCoedgeDomain(const Id& coedge, Range& domain) override;
  KVORResult GetEdgeStartVertex(const Id& edge, Id& vertex) override;
  KVORResult GetEdgeEndVertex(const Id& edge, Id& vertex) override;
  KVORResult GetEdgeDomain(const Id& edge, Range& domain) override;
  KVORResult GetEdgeCurve(const Id& edge, Id& curve) override;
  KVORResult GetEdgeCurveOrientation(const Id& edge, bool& forward) override;
  KVORResult GetVertexPoint(const Id& vertex, Id& point) override;
  KVORResult IsVertexPrecise(const Id& vertex, bool& precise, double& tolerance) override;
  KVORResult IsEdgePrecise(const Id& edge, bool& precise, double& tolerance) override;

 private:
  const Topology& topology() const { return source_.topology(); }

  SourceDocument& source_;
};

}  // namespace model
