/*
 * Answers the toolkit's walk over a kernel document, from body down to lump, volume, shell, face,
 * loop, coedge, edge and vertex, by a count and then an item for each index. `DoPreProcess` has to
 * come first, since it gathers the bodies that the walk starts from. While one body is walked, its
 * parts and the edges of its wires are kept in shared lists, so that a query by index need not go
 * through the kernel structure again. Geometry handles are kept apart from these lists, in maps
 * keyed by identifier. The lists and the geometry maps are of a mutex map type, because several
 * threads may ask at once.
 */
#pragma once

#include <memory>

#include "qe_tags.h"
#include "toolkit/base/hash_map.h"
#include "toolkit/brep/default_brep_exporter.h"
#include "toolkit/brep/gk_geometry_exporter.h"
#include "toolkit/geometry/curve.h"
#include "toolkit/geometry/surface.h"

class Qe_DocumentTag;
class WIRE;

/// Presents the bodies of a QELM document to the toolkit.
///
/// A lump that is closed and three-dimensional is a lump with one volume; the shells of any other
/// are the body's own. A wire that is a point is an acorn. There is no free geometry: loose
/// entities are wrapped into bodies. Between `PreProcessBody` and `PostProcessBody`, any thread may
/// query.
class KVORQelmBRepExporter : public KVORDefaultBRepExporter {
 public:
  explicit KVORQelmBRepExporter(KVORDocument* document);
  // Defined out of line because `Qe_DocumentTag` is only declared in this header, and the
  // `unique_ptr` that holds it needs the complete type to delete it.
  ~KVORQelmBRepExporter() override;

  KVORResult GetOption(const KVORString& name, KVOROption*& option) override;
  KVORResult ProcessUserOptions() override;
  KVORResult GetRequiredOptions(KVOROptions& required) override;
  // The exporter handed out stays owned by `attributes_`: the caller must not delete it, nor use
  // it after this object is gone.
  KVORResult GetAttributeExporter(KVORAttributeExporter*& attributes) override;
  /// Gathers and prepares the bodies, once, and links the members of groups to themselves.
  KVORResult DoPreProcess() override;
  KVORResult GetGeometryExporter(KVORGeometryExporter*& geometry) override;

  KVORResult GetNumberOfBodies(int& count) override;
  KVORResult GetBodyAt(int index, KVORIdentifier& body) override;
  // `ListParts` serves the walk that begins here. Without a list made beforehand `PartsOf` still
  // answers, but with a fresh list for each call, so asking for n parts one by one would gather
  // the whole body n times.
  KVORResult PreProcessBody(const KVORIdentifier& body) override;
  KVORResult PostProcessBody(const KVORIdentifier& body) override;
  // Counts closed, three-dimensional lumps, which need not be all that the kernel body has. With
  // two of these and one open lump the count is 2, and the shells of the third are found through
  // `GetShellFromBodyAt`.
  KVORResult GetNumberOfLumpsFromBody(const KVORIdentifier& body, int& count) override;
  KVORResult GetLumpFromBodyAt(const KVORIdentifier& body, int index,
                               KVORIdentifier& lump) override;
  KVORResult GetNumberOfShellsFromBody(const KVORIdentifier& body, int& count) override;
  KVORResult GetShellFromBodyAt(const KVORIdentifier& body, int index,
                                KVORIdentifier& shell) override;
  // Wires that are points are left to the acorn queries, so an index here is not a position among
  // the kernel's wires: of three wires with one a point, two are wires and one is an acorn.
  KVORResult GetNumberOfWiresFromBody(const KVORIdentifier& body, int& count) override;
  KVORResult GetWireFromBodyAt(const KVORIdentifier& body, int index,
                               KVORIdentifier& wire) override;
  KVORResult GetNumberOfAcornsFromBody(const KVORIdentifier& body, int& count) override;
  KVORResult GetAcornFromBodyAt(const KVORIdentifier& body, int index,
                                KVORIdentifier& acorn) override;
  KVORResult GetNumberOfFacesFromBody(const KVORIdentifier& body, int& count) override;
  KVORResult GetNumberOfVolumesFromLump(const KVORIdentifier& lump, int& count) override;
  KVORResult GetVolumeFromLumpAt(const KVORIdentifier& lump, int index,
                                 KVORIdentifier& volume) override;
  // The way to the shells of a closed, three-dimensional lump; the shell queries on the body cover
  // the other lumps.
  KVORResult GetNumberOfShellsFromVolume(const KVORIdentifier& volume, int& count) override;
  KVORResult GetShellFromVolumeAt(const KVORIdentifier& volume, int index,
                                  KVORIdentifier& shell) override;
  KVORResult GetNumberOfFacesFromShell(const KVORIdentifier& shell, int& count) override;
  KVORResult GetFaceFromShellAt(const KVORIdentifier& shell, int index,
                                KVORIdentifier& face) override;
  KVORResult IsShellOpen(const KVORIdentifier& shell, bool& open) override;
  KVORResult IsShellOuter(const KVORIdentifier& shell, bool& outer) override;
  KVORResult GetNumberOfEdgesFromWire(const KVORIdentifier& wire, int& count) override;
  KVORResult GetEdgeFromWireAt(const KVORIdentifier& wire, int index,
                               KVORIdentifier& edge) override;
  KVORResult GetNumberOfVerticesFromAcorn(const KVORIdentifier& acorn, int& count) override;
  KVORResult GetVertexFromAcornAt(const KVORIdentifier& acorn, int index,
                                  KVORIdentifier& vertex) override;
  KVORResult GetFaceShellOrientation(const KVORIdentifier& face, bool& forward) override;
  KVORResult GetFaceSurfaceOrientation(const KVORIdentifier& face, bool& forward) override;
  KVORResult GetFaceSurface(const KVORIdentifier& face, KVORIdentifier& surface) override;
  KVORResult GetFaceSpan(const KVORIdentifier& face, Range& u, Range& v) override;
  KVORResult GetNumberOfLoopsFromFace(const KVORIdentifier& face, int& count) override;
  KVORResult GetLoopFromFaceAt(const KVORIdentifier& face, int index,
                               KVORIdentifier& loop) override;
  KVORResult GetEdgeGeometryPreferenceFromFace(const KVORIdentifier& face,
                                               int& preference) override;
  KVORResult GetNumberOfCoedgesFromLoop(const KVORIdentifier& loop, int& count) override;
  KVORResult GetCoedgeFromLoopAt(const KVORIdentifier& loop, int index,
                                 KVORIdentifier& coedge) override;
  // Ask this before walking the coedges: a degenerate loop is described by
  // `GetVertexFromDegenerateLoop` instead. `KVORQelmBRepCreator` also allows for a degenerate loop
  // without a vertex, and then makes no loop.
  KVORResult IsLoopDegenerate(const KVORIdentifier& loop, bool& degenerate) override;
  KVORResult IsLoopOuter(const KVORIdentifier& loop, bool& outer) override;
  KVORResult GetFaceFromLoop(const KVORIdentifier& loop, KVORIdentifier& face) override;
  KVORResult GetVertexFromDegenerateLoop(const KVORIdentifier& loop,
                                         KVORIdentifier& vertex) override;
  KVORResult GetCoedgeEdgeOrientation(const KVORIdentifier& coedge, bool& forward) override;
  KVORResult GetEdgeFromCoedge(const KVORIdentifier& coedge, KVORIdentifier& edge) override;
  KVORResult GetLoopFromCoedge(const KVORIdentifier& coedge, KVORIdentifier& loop) override;
  KVORResult GetCoedgePCurve(const KVORIdentifier& coedge, KVORIdentifier& pcurve) override;
  KVORResult GetCoedgePCurveOrientation(const KVORIdentifier& coedge, bool& forward) override;
  KVORResult GetCoedgeDomain(const KVORIdentifier& coedge, Range& domain) override;
  KVORResult GetCoedgePartner(const KVORIdentifier& coedge, KVORIdentifier& partner) override;
  KVORResult GetNumberOfCoedgesFromEdge(const KVORIdentifier& edge, int& count) override;
  KVORResult GetCoedgeFromEdgeAt(const KVORIdentifier& edge, int index,
                                 KVORIdentifier& coedge) override;
  KVORResult GetEdgeStartVertex(const KVORIdentifier& edge, KVORIdentifier& vertex) override;
  KVORResult GetEdgeEndVertex(const KVORIdentifier& edge, KVORIdentifier& vertex) override;
  KVORResult GetEdgeDomain(const KVORIdentifier& edge, Range& domain) override;
  KVORResult GetEdgeCurve(const KVORIdentifier& edge, KVORIdentifier& curve) override;
  KVORResult GetEdgeCurveOrientation(const KVORIdentifier& edge, bool& forward) override;
  KVORResult GetVertexPoint(const KVORIdentifier& vertex, KVORIdentifier& point) override;
  KVORResult GetNumberOfEdgesFromVertex(const KVORIdentifier& vertex, int& count) override;
  KVORResult GetEdgeFromVertexAt(const KVORIdentifier& vertex, int index,
                                 KVORIdentifier& edge) override;
  KVORResult ReleaseGeometryOfTopology(const KVORIdentifier& topology,
                                       KVORReleaseKind kind) override;
  KVORResult GetBoundingBox(const KVORIdentifier& entity, Point& low, Point& high) override;
  // The array in `segments` goes back through `ReleaseIsoParameterLinesFromFace`. The caller
  // should not free it itself, as nothing in the signature tells how it was allocated.
  KVORResult GetIsoParameterLinesFromFace(const KVORIdentifier& face, bool atFixedU, int lineCount,
                                          int& segmentCount, double*& segments) override;
  KVORResult ReleaseIsoParameterLinesFromFace(double*& segments) override;
  KVORResult GetFaceSurfaceAnalytic(const KVORIdentifier& face, KVORIdentifier& surface) override;

  /// Forgets the bodies and layers; they are not gathered again.
  void Clear();

 private:
  // Declared only: `shared_ptr` may hold an incomplete type, so the layout can change without
  // touching this header.
  struct BodyParts;
  using WireEdges = KVORDynamicArray<Qe_EdgeTag*>;

  // The default constructor lets each cache below be a plain member with no initialiser of its
  // own, all with the same constructor argument.
  template <class Handle>
  struct GeometryCache : KVORMutexHashMap<KVORIdentifier, Handle> {
    // The base is spelled out in full because it depends on `Handle`, and its short name would not
    // be found in a dependent base.
    GeometryCache() : KVORMutexHashMap<KVORIdentifier, Handle>(128) {}
  };

  void LinkGroupMembers();
  /// Lists the parts of a body once, for the indexed queries of its walk.
  void ListParts(const Qe_BodyTag& body);
  // Removes only the map's share of the list. A thread that got it from `PartsOf` holds a share
  // too, and can finish reading.
  void ForgetParts(const Qe_BodyTag& body);
  /// The list that has been made, or else a fresh one.
  std::shared_ptr<const BodyParts> PartsOf(const Qe_BodyTag& body) const;
  // Returns a share for the same reason as `PartsOf`: the edges stay valid for the caller even if
  // the map drops its entry meanwhile.
  std::shared_ptr<const WireEdges> EdgesOf(const WIRE& wire) const;

  // Keep this ahead of `attributes_`. Members are destroyed in reverse order, and a
  // `KVORQelmAttributeExporter` holds a raw pointer to the document tag it was given, so the tag
  // has to go last.
  std::unique_ptr<Qe_DocumentTag> documentTag_;
  std::unique_ptr<KVORAttributeExporter> attributes_;
  KVORGkGeometryExporter geometry_;
  // Stays set after `Clear`, which is why the bodies are not gathered a second time. It is a plain
  // bool with no lock, so gathering belongs before other threads begin to query.
  bool gathered_ = false;
  // Keyed by address, so an entry must be forgotten before its tag is deleted; otherwise a new tag
  // at the same address would be given the old body's parts.
  KVORMutexHashMap<const Qe_BodyTag*, std::shared_ptr<const BodyParts>> bodyParts_;
  // The same rule holds here: an entry may not outlive its wire.
  KVORMutexHashMap<const WIRE*, std::shared_ptr<const WireEdges>> wireEdges_;
  GeometryCache<Gk_Surface3Handle> faceSurfaces_;
  // Apart from `faceSurfaces_` because both surface queries start from a face identifier, and one
  // map could hold just one surface for that key.
  GeometryCache<Gk_Surface3Handle> analyticFaceSurfaces_;
  GeometryCache<KVORCurve3DHandle> edgeCurves_;
  GeometryCache<KVORCurve2DHandle> coedgePCurves_;
  GeometryCache<KVORPoint3DHandle> vertexPoints_;
};

using KVORQelmBRepExporterHandle = KVORHandle<KVORQelmBRepExporter>;
