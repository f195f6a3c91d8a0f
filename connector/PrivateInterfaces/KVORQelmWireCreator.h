#pragma once

#include "KVORQelmBRepCreator.h"

class WIRE;

/// Builds wire bodies from the wires and the acorns of one source body.
class KVORQelmWireCreator : public KVORQelmBRepCreator {
 public:
  KVORQelmWireCreator(KVORBRepExporter& exporter, Gk_ImportContext& context,
                      KVORQelmBRepImporter& importer);

  VERTEX* FindOrCreateVertex(const KVORIdentifier& vertex) override;
  EDGE* FindOrCreateEdge(const KVORIdentifier& edge, bool create) override;

  /// One body with a shell for each wire or, with `CreateSeparateWireBodies` on, a body for each
  /// connected set of edges.
  Qe_CocoonTagHandle CreateWireBodies(const KVORIdentifier& body);
  /// A body for each vertex of each acorn; none with `PsetToPolyline` on. The handle is empty when
  /// the source has no geometry exporter.
  Qe_CocoonTagHandle CreateAcornBodies(const KVORIdentifier& body);

 private:
  void CreateWireGeometry();
  std::vector<WIRE*> CreateWires(const KVORIdentifiers& edges, bool connected);
  BODY* AssembleBody(const KVORIdentifiers& edges);
  void FinishWireEntities(int bodyLayer);
  void FinishWireBodies(const KVORIdentifier& source, BODY& assembled, Qe_CocoonTag& cocoon);
  void CreateAcornBody(const KVORIdentifier& sourceVertex, const KVORIdentifier& sourceBody,
                       Qe_CocoonTag& cocoon);

  static KVORMutex _vertexMutex;
  KVORQelmWEdgePairFactory wireEdges_;
  KVORQelmWVertexPairFactory wireVertices_;
};
