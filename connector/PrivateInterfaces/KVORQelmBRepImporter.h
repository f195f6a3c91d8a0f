#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "KVORQelmLayerGroupTable.h"
#include "qe_cocoontag.h"
#include "toolkit/base/hash_map.h"
#include "toolkit/brep/brep_exporter.h"
#include "toolkit/brep/brep_importer.h"
#include "toolkit/brep/import_context.h"

class ENTITY;
class KVORGeometryExporter;
class KVORQelmBRepCreator;
class KVORQelmGeometryImporter;
class Qe_DocumentTag;
class ZEQCOLLECTION;

/// The layer number of an entity that is on none.
inline constexpr int kNoLayer = -1;

/// Builds kernel bodies in a QELM document from any connector's B-rep exporter.
///
/// Bodies collect in a cocoon for each pool thread, go to the document tag when the import ends,
/// and reach the document in `PostProcess`.
class KVORQelmBRepImporter : public KVORDefaultBRepImporter {
 public:
  explicit KVORQelmBRepImporter(KVORDocument* document);
  ~KVORQelmBRepImporter() override;

  KVORResult InitializeOptions() override;
  KVORResult ProcessUserOptions() override;
  KVORResult SetRequiredOptions(const KVOROptions& required) override;
  KVORResult SetExporterOptions(KVORExportRepresentation* source) override;
  KVORResult Import(KVORExportRepresentation* source) override;
  /// Checks and heals the bodies, hands everything to the document, and fills the summary. Fails
  /// when a body of the source could not be made, though the others are delivered.
  KVORResult PostProcess() override;
  bool AddBody(void* body) override;
  /// Knows the faces of the last body that the calling thread built as topology.
  KVORResult GetEntityCreatedFrom(const KVORIdentifier& source, KVORIdentifiers& created) override;

  /// Success when a body was made, whatever became of the others. Without a context, one is made
  /// from the two documents.
  KVORResult ImportBRep(KVORExportRepresentation* source, Gk_ImportContext* context = nullptr);
  /// Routes the parts of one source body to their builders. Any pool thread may call it.
  KVORResult ImportBody(KVORBRepExporter* source, const KVORIdentifier& body,
                        Gk_ImportContext* context);

  /// Null unless `UseDefaultGeomImporter` is on. A worker that imports a body of its own has one of
  /// its own, so that bodies share no surfaces, as they would not one after the other.
  KVORQelmGeometryImporter* GetGeometryImporter() const;
  /// What source lengths are multiplied by; 1 outside a translation.
  double GetScaleFactor() const;

  /// With `TransferLayer` on, puts the entity into the group of its source layer, unless that is
  /// `parentLayer`. What a worker asks for waits until `FlushLayerGroups`.
  void TransferLayer(ENTITY* entity, const KVORIdentifier& source,
                     KVORAttributeExporter* attributes, int parentLayer = kNoLayer,
                     const KVORString& layerName = {});
  /// Where an entity of a parallel pass stands in the order of the source; -1 for one that has
  /// no place there.
  using SourceRank = std::function<long(const ENTITY*)>;
  /// Does nothing on a worker. With `rankOf`, what waited joins its groups in the order of the
  /// ranks of its entities, as it would have were they made in turn; those of one rank as they
  /// came.
  void FlushLayerGroups(const SourceRank& rankOf = {});
  /// Ranks an entity by the place of its body in the calling thread's cocoon.
  SourceRank RankByThreadBody() const;
  /// Orders the members that joined the material collections since `mark` (a collection rank mark)
  /// by `rankOf`, as they would have joined were their bodies made in turn.
  void RankMaterialMembers(std::uint64_t mark, const SourceRank& rankOf);

  /// The calling thread's cocoon, made if it has none.
  Qe_CocoonTag& GetThreadCocoon();
  int GetNumberOfThreadBodies() const;
  /// Null past the end.
  Qe_BodyTag* GetThreadBodyAt(int index) const;
  /// Moves the workers' bodies into the cocoon of thread 0. Fails on a worker.
  KVORResult MergeWorkerCocoons();
  /// Notes, from any thread, that a body of the source could not be made.
  void NoteLostBody() { lostBody_ = true; }

  /// With a material in the source, puts the entity into the one collection of that material.
  void TransferMaterial(ENTITY* entity, const KVORIdentifier& source,
                        KVORAttributeExporter& attributes);
  /// Null when there is none of that name.
  ZEQCOLLECTION* GetMaterialCollection(const KVORString& name) const;
  /// Fails for null, and for a name that has a collection already.
  KVORResult AddMaterialCollection(const KVORString& name, ZEQCOLLECTION* collection);

 private:
  using Builder = void (KVORQelmBRepCreator::*)(const KVORIdentifier& body);

  /// What one pool thread has made.
  struct ThreadState {
    Qe_CocoonTagHandle cocoon;
    std::unique_ptr<KVORQelmBRepCreator> creator;
    std::unique_ptr<KVORQelmGeometryImporter> geometryImporter;
  };

  ThreadState& CurrentThread();
  const ThreadState& CurrentThread() const;

  void CreateGeometryImporter(KVORBRepExporter& source);
  /// Null when the option is off or the source has no geometry exporter.
  std::unique_ptr<KVORQelmGeometryImporter> MakeGeometryImporter(KVORBRepExporter& source) const;
  void RunStages(KVORBRepExporter& source, Gk_ImportContext& context);
  KVORResult ImportBodies(KVORBRepExporter& source, Gk_ImportContext& context);

  KVORResult CopyNativeBody(KVORBRepExporter& source, const KVORIdentifier& body,
                            Gk_ImportContext& context);
  /// A body of another kernel document and all that hangs below it, with the copy of entry i of
  /// `originals` at i of `copies`; the body first.
  struct NativeCopy {
    std::vector<ENTITY*> originals;
    std::vector<ENTITY*> copies;
  };
  /// Without the collections of the other document.
  static std::optional<NativeCopy> CopyForThisDocument(const Qe_BodyTag& body);
  /// Links each original to its copy, so that the document features find the copies.
  void LinkCopies(const NativeCopy& copied) const;
  /// Puts the copies on the layers of their originals.
  void TransferLayersOfCopies(const NativeCopy& copied, KVORAttributeExporter& attributes);
  KVORResult RouteBody(KVORBRepExporter& source, const KVORIdentifier& body,
                       Gk_ImportContext& context);
  KVORResult ImportSolidTopology(KVORBRepExporter& source, const KVORIdentifier& body,
                                 Gk_ImportContext& context);
  KVORResult ImportShellTopology(KVORBRepExporter& source, const KVORIdentifier& body,
                                 Gk_ImportContext& context);
  KVORResult ImportFaceBody(KVORBRepExporter& source, const KVORIdentifier& body,
                            Gk_ImportContext& context);
  KVORResult BuildTopology(Builder builder, KVORBRepExporter& source, const KVORIdentifier& body,
                           Gk_ImportContext& context);
  KVORResult ImportWireBody(KVORBRepExporter& source, const KVORIdentifier& body,
                            Gk_ImportContext& context);
  /// These two make a sheet of each face: of the two-dimensional shells, and of the lumps.
  KVORResult ImportTrimFaces(KVORBRepExporter& source, const KVORIdentifier& body,
                             Gk_ImportContext& context);
  KVORResult ImportTopologyAsTrimFaces(KVORBRepExporter& source, const KVORIdentifier& body,
                                       Gk_ImportContext& context);
  /// Marks the bodies with their source, and puts them into the calling thread's cocoon.
  void TakeBodies(const Qe_BodyTags& bodies, const KVORIdentifier& source,
                  KVORAttributeExporter* attributes);

  KVORResult ImportFreeSurfaces(KVORBRepExporter& source, Gk_ImportContext& context);
  KVORResult ImportFreeCurves(KVORBRepExporter& source, Gk_ImportContext& context);
  KVORResult ImportFreePoints(KVORBRepExporter& source, Gk_ImportContext& context);
  /// Geometry of which nothing can be made is passed over; only an unreadable point is a failure.
  KVORResult ImportFreeSurface(const KVORGeometryExporter& geometry, const KVORIdentifier& surface,
                               const Gk_ImportContext& context);
  KVORResult ImportFreeCurve(const KVORGeometryExporter& geometry, const KVORIdentifier& curve,
                             const Gk_ImportContext& context);
  KVORResult ImportFreePoint(const KVORGeometryExporter& geometry, const KVORIdentifier& point,
                             const Gk_ImportContext& context);

  /// Runs a step of the import. When an exception ends it, the bodies that have not reached the
  /// document are deleted, as nobody else could.
  void RunOrDiscardBodies(const std::function<void()>& step);
  void AppendToDocument();
  KVORResult AppendMaterialCollections();
  void AddSummaryItems();

  std::unique_ptr<Qe_DocumentTag> documentTag_;
  std::vector<ThreadState> threads_;
  std::unique_ptr<KVORQelmGeometryImporter> geometryImporter_;
  KVORQelmLayerGroupTable layers_;
  KVORMutexHashMap<KVORString, ZEQCOLLECTION*> materials_;
  std::atomic<bool> lostBody_ = false;
};
