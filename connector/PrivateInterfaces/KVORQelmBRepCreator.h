#pragma once

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "KVORQelmAliasAttributeImporter.h"
#include "KVORQelmEntityTransfer.h"
#include "KVORQelmTopologyPairs.h"
#include "kernel/math/vector.h"
#include "qe_bodycntl.h"

class BODY;
class LUMP;
class SHELL;

/// Builds the kernel topology and geometry of one source body. One builder is run; the bodies are
/// then in the cocoon. A kernel error in a builder undoes its work and leaves the cocoon empty.
class KVORQelmBRepCreator : public KVORMemoryManaged {
 public:
  KVORQelmBRepCreator(KVORBRepExporter& exporter, Gk_ImportContext& context,
                      KVORQelmBRepImporter& importer);
  KVORQelmBRepCreator(const KVORQelmBRepCreator&) = delete;
  KVORQelmBRepCreator& operator=(const KVORQelmBRepCreator&) = delete;
  virtual ~KVORQelmBRepCreator() = default;

  Qe_CocoonTagHandle GetCocoon() const { return bodyControl_.getCocoon(); }
  /// Null, with a warning, for a face whose loops are all invalid.
  FACE* FindOrCreateFace(const KVORIdentifier& face);
  /// Null, with a warning, for a degenerate loop that has no vertex.
  LOOP* FindOrCreateLoop(const KVORIdentifier& loop);
  /// Null for an invalid identifier.
  virtual VERTEX* FindOrCreateVertex(const KVORIdentifier& vertex);
  /// Without `create` these only look up.
  COEDGE* FindOrCreateCoedge(const KVORIdentifier& coedge, bool create);
  virtual EDGE* FindOrCreateEdge(const KVORIdentifier& edge, bool create);
  /// Only looks up.
  FACE* FindFace(const KVORIdentifier& face) const { return faces_.find(face); }

  /// A solid from the body's lumps.
  void CreateFromLumps(const KVORIdentifier& body);
  /// A sheet body with a lump for each of the body's two-dimensional shells.
  void CreateFromShells(const KVORIdentifier& body);
  /// A body with a shell for each connected set of the body's loose faces.
  void CreateFromFaces(const KVORIdentifier& body);

  /// Any pool thread may call it.
  void ImportAliasAttributes(const KVORIdentifier& source, ENTITY* entity);

  KVORBRepExporter& GetExporter() const { return exporter_; }
  Gk_ImportContext& GetImportContext() const { return context_; }
  KVORQelmBRepImporter& GetImporter() const { return importer_; }
  /// These two are null when the source has none.
  KVORAttributeExporter* GetAttributeExporter() const { return transfer_.GetAttributeExporter(); }
  KVORGeometryExporter* GetGeometryExporter() const { return geometry_; }
  const KVORQelmEntityTransfer& GetTransfer() const { return transfer_; }

  /// Where a source vertex lies in the target: the origin when the source does not say, nothing
  /// when it has no geometry exporter. A position beyond reach fails the build, with a warning.
  std::optional<ZEQposition> PositionOf(const KVORIdentifier& vertex) const;
  /// The gap that the source admits at an edge, in the target's lengths; 0 for a precise one.
  double AdmittedGapOfEdge(const KVORIdentifier& edge) const;
  /// A new vertex, tolerant when the source admits a gap at it.
  VERTEX* NewVertex(const KVORIdentifier& vertex) const;

 protected:
  /// Runs `build` in an API block. When that fails, `cocoon` drops the bodies that were undone.
  /// The translation then fails.
  void BuildInto(Qe_CocoonTag& cocoon, const std::function<void()>& build);

 private:
  enum class Sides { Single, Double };

  void RunBuilder(const std::function<void()>& build);
  bool HasValidLoops(const KVORIdentifier& face) const;
  bool IsLoopValid(const KVORIdentifier& loop) const;
  void CreateTopology(const KVORIdentifiers& faces);
  /// Gives faces and edges their geometry; fails the build when an item of either job failed.
  void CreateGeometry(const KVORIdentifier& body);
  void CreatePCurves();
  void FinishLoops();
  /// A kernel lump is one connected volume: each volume of a source lump becomes one.
  void CreateVolumeShells(const KVORIdentifier& volume, LUMP& lump);
  SHELL* CreateShellFaces(const KVORIdentifier& source, Sides sides);
  void FinishBody(const KVORIdentifier& source, const std::vector<LUMP*>& lumps,
                  const char* noGeometryWarning);
  void FinishVerticesLumpsBodies(const KVORIdentifier& body);
  void LinkVertexEdges();
  void MinimizeVertexReferals();
  /// Removes each face without a surface, with `warning`; fails the build, with a warning of its
  /// own, when that leaves a body without any face.
  void RemoveFacesWithoutGeometry(const char* warning);

  KVORBRepExporter& exporter_;
  Gk_ImportContext& context_;
  KVORQelmBRepImporter& importer_;
  KVORGeometryExporter* geometry_ = nullptr;
  KVORQelmEntityTransfer transfer_;
  Qe_BodyCntl bodyControl_;
  KVORQelmFacePairFactory faces_;
  KVORQelmLoopPairFactory loops_;
  KVORQelmCoedgePairFactory coedges_;
  KVORQelmEdgePairFactory edges_;
  KVORQelmVertexPairFactory vertices_;
  std::vector<std::pair<KVORIdentifier, LUMP*>> lumps_;
  KVORQelmAliasAttributeImporter aliases_;
  KVORMutex aliasMutex_;
};
