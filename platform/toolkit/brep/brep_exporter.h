/*
 * Declares the queries through which a reader walks a boundary representation: from bodies down
 * through lumps, volumes, shells, faces, loops and coedges to edges and vertices, with the
 * geometry attached on the way. Entities are named by identifiers, results come back through
 * reference parameters, and the returned result tells whether they were written. Lists are read as
 * a count followed by one call per index. Geometry can be released entity by entity once it is no
 * longer needed.
 */
#pragma once

#include <array>
#include <string_view>

#include "toolkit/base/identifier.h"
#include "toolkit/translation/representation.h"

// A forward declaration is enough, because only a pointer to this type is passed here.
class KVORGeometryExporter;

/// The geometry that `ReleaseGeometryOfTopology` lets go of. Any other kind is harmless.
enum class KVORReleaseKind { VertexPoint, EdgeCurve, CoedgePCurve, Loop, FaceSurface };

/// The boundary representation of a document, asked about entity by entity. A query that fails
/// leaves its outputs as they were.
class KVORBRepExporter : public KVORExportRepresentation {
 public:
  /// Low end, high end.
  using Range = std::array<double, 2>;
  using Point = std::array<double, 3>;

  // Each of these names has its own spelling as its value, so renaming a constant without its text
  // would break that match.
  static constexpr std::string_view KVORBRepTypeBody = "KVORBRepTypeBody";
  static constexpr std::string_view KVORBRepTypeLump = "KVORBRepTypeLump";
  static constexpr std::string_view KVORBRepTypeVolume = "KVORBRepTypeVolume";
  static constexpr std::string_view KVORBRepTypeShell = "KVORBRepTypeShell";
  static constexpr std::string_view KVORBRepTypeFace = "KVORBRepTypeFace";
  static constexpr std::string_view KVORBRepTypeLoop = "KVORBRepTypeLoop";
  static constexpr std::string_view KVORBRepTypeCoedge = "KVORBRepTypeCoedge";
  static constexpr std::string_view KVORBRepTypeEdge = "KVORBRepTypeEdge";
  static constexpr std::string_view KVORBRepTypeVertex = "KVORBRepTypeVertex";
  static constexpr std::string_view KVORBRepTypeWire = "KVORBRepTypeWire";

  using KVORExportRepresentation::KVORExportRepresentation;

  // Gives the same type as the B-rep importer, so the two sides of a translation can be matched by
  // it.
  KVORRepType GetType() const override { return kKVORRepTypeBRep; }

  // The document.
  virtual KVORResult GetGeometryExporter(KVORGeometryExporter*& geometry) = 0;
  // Like the other counts, this one pairs with an indexed getter, whose index runs from 0 to the
  // count less one. A count of 3 is read with 0, 1 and 2.
  virtual KVORResult GetNumberOfBodies(int& count) = 0;
  virtual KVORResult GetBodyAt(int index, KVORIdentifier& body) = 0;
  // Free surfaces, curves and points are asked of the exporter without a parent, so a walk over
  // the bodies does not reach them through these calls.
  virtual KVORResult GetNumberOfFreeSurfaces(int& count) = 0;
  virtual KVORResult GetFreeSurfaceAt(int index, KVORIdentifier& surface) = 0;
  virtual KVORResult GetNumberOfFreeCurves(int& count) = 0;
  virtual KVORResult GetFreeCurveAt(int index, KVORIdentifier& curve) = 0;
  virtual KVORResult GetNumberOfFreePoints(int& count) = 0;
  virtual KVORResult GetFreePointAt(int index, KVORIdentifier& point) = 0;

  // A body is walked between these two.
  virtual KVORResult PreProcessBody(const KVORIdentifier& body) = 0;
  virtual KVORResult PostProcessBody(const KVORIdentifier& body) = 0;

  // Solids are lumps; sheets are shells of the body itself.
  virtual KVORResult GetNumberOfLumpsFromBody(const KVORIdentifier& body, int& count) = 0;
  // A lump does not give its faces directly: they are reached through its volumes and then their
  // shells.
  virtual KVORResult GetLumpFromBodyAt(const KVORIdentifier& body, int index,
                                       KVORIdentifier& lump) = 0;
  // Counts only the shells that hang on the body. Those of a solid come from
  // `GetNumberOfShellsFromVolume`, so a reader that wants all shells has to ask both ways.
  virtual KVORResult GetNumberOfShellsFromBody(const KVORIdentifier& body, int& count) = 0;
  virtual KVORResult GetShellFromBodyAt(const KVORIdentifier& body, int index,
                                        KVORIdentifier& shell) = 0;
  virtual KVORResult GetNumberOfWiresFromBody(const KVORIdentifier& body, int& count) = 0;
  virtual KVORResult GetWireFromBodyAt(const KVORIdentifier& body, int index,
                                       KVORIdentifier& wire) = 0;
  // An acorn leads straight to vertices, with no edge, loop or face between.
  virtual KVORResult GetNumberOfAcornsFromBody(const KVORIdentifier& body, int& count) = 0;
  virtual KVORResult GetAcornFromBodyAt(const KVORIdentifier& body, int index,
                                        KVORIdentifier& acorn) = 0;
  // Counts the faces that belong to no shell. The total for a body also needs the faces of its
  // sheet shells and of the shells in its volumes.
  virtual KVORResult GetNumberOfFacesFromBody(const KVORIdentifier& body, int& count) = 0;
  virtual KVORResult GetFaceFromBodyAt(const KVORIdentifier& body, int index,
                                       KVORIdentifier& face) = 0;
  virtual KVORResult GetNumberOfVolumesFromLump(const KVORIdentifier& lump, int& count) = 0;
  virtual KVORResult GetVolumeFromLumpAt(const KVORIdentifier& lump, int index,
                                         KVORIdentifier& volume) = 0;
  virtual KVORResult GetNumberOfShellsFromVolume(const KVORIdentifier& volume, int& count) = 0;
  virtual KVORResult GetShellFromVolumeAt(const KVORIdentifier& volume, int index,
                                          KVORIdentifier& shell) = 0;
  virtual KVORResult GetNumberOfFacesFromShell(const KVORIdentifier& shell, int& count) = 0;
  virtual KVORResult GetFaceFromShellAt(const KVORIdentifier& shell, int index,
                                        KVORIdentifier& face) = 0;
  virtual KVORResult IsShellOpen(const KVORIdentifier& shell, bool& open) = 0;
  virtual KVORResult IsShellOuter(const KVORIdentifier& shell, bool& outer) = 0;
  // A wire leads straight to edges, without the coedges that a loop has.
  virtual KVORResult GetNumberOfEdgesFromWire(const KVORIdentifier& wire, int& count) = 0;
  virtual KVORResult GetEdgeFromWireAt(const KVORIdentifier& wire, int index,
                                       KVORIdentifier& edge) = 0;
  virtual KVORResult GetNumberOfVerticesFromAcorn(const KVORIdentifier& acorn, int& count) = 0;
  virtual KVORResult GetVertexFromAcornAt(const KVORIdentifier& acorn, int index,
                                          KVORIdentifier& vertex) = 0;

  // Faces. An orientation is true when the two run the same way.
  virtual KVORResult GetFaceShellOrientation(const KVORIdentifier& face, bool& forward) = 0;
  virtual KVORResult GetFaceSurfaceOrientation(const KVORIdentifier& face, bool& forward) = 0;
  virtual KVORResult GetFaceSurface(const KVORIdentifier& face, KVORIdentifier& surface) = 0;
  // Gives the face's extent in the two parameters of its surface, each as low end and high end.
  virtual KVORResult GetFaceSpan(const KVORIdentifier& face, Range& u, Range& v) = 0;
  virtual KVORResult GetNumberOfLoopsFromFace(const KVORIdentifier& face, int& count) = 0;
  virtual KVORResult GetLoopFromFaceAt(const KVORIdentifier& face, int index,
                                       KVORIdentifier& loop) = 0;
  virtual KVORResult GetEdgeGeometryPreferenceFromFace(const KVORIdentifier& face,
                                                       int& preference) = 0;

  // Loops.
  virtual KVORResult GetNumberOfCoedgesFromLoop(const KVORIdentifier& loop, int& count) = 0;
  virtual KVORResult GetCoedgeFromLoopAt(const KVORIdentifier& loop, int index,
                                         KVORIdentifier& coedge) = 0;
  // A degenerate loop is to be asked for its vertex with `GetVertexFromDegenerateLoop`.
  // `IsLoopValid` in the utilities takes a failure here as "not degenerate", but rejects a
  // degenerate loop whose vertex cannot be had.
  virtual KVORResult IsLoopDegenerate(const KVORIdentifier& loop, bool& degenerate) = 0;
  virtual KVORResult IsLoopOuter(const KVORIdentifier& loop, bool& outer) = 0;
  virtual KVORResult GetFaceFromLoop(const KVORIdentifier& loop, KVORIdentifier& face) = 0;
  virtual KVORResult GetVertexFromDegenerateLoop(const KVORIdentifier& loop,
                                                 KVORIdentifier& vertex) = 0;

  // Coedges.
  virtual KVORResult GetCoedgeEdgeOrientation(const KVORIdentifier& coedge, bool& forward) = 0;
  // Coedges of different loops may give the same edge, so a walk through loops can meet an edge,
  // and its vertices, more than once.
  virtual KVORResult GetEdgeFromCoedge(const KVORIdentifier& coedge, KVORIdentifier& edge) = 0;
  virtual KVORResult GetLoopFromCoedge(const KVORIdentifier& coedge, KVORIdentifier& loop) = 0;
  // The pcurve describes the coedge in the parameters of the face's surface, while `GetEdgeCurve`
  // gives the curve in space. They have separate release kinds, and separate orientations.
  virtual KVORResult GetCoedgePCurve(const KVORIdentifier& coedge, KVORIdentifier& pcurve) = 0;
  virtual KVORResult GetCoedgePCurveOrientation(const KVORIdentifier& coedge, bool& forward) = 0;
  virtual KVORResult GetCoedgeDomain(const KVORIdentifier& coedge, Range& domain) = 0;
  virtual KVORResult GetCoedgePartner(const KVORIdentifier& coedge, KVORIdentifier& partner) = 0;

  // Edges and vertices. An edge's domain runs in the edge's direction.
  virtual KVORResult GetNumberOfCoedgesFromEdge(const KVORIdentifier& edge, int& count) = 0;
  virtual KVORResult GetCoedgeFromEdgeAt(const KVORIdentifier& edge, int index,
                                         KVORIdentifier& coedge) = 0;
  // A caller should test the identifier it gets for validity, as the release helpers do, before
  // using the vertex.
  virtual KVORResult GetEdgeStartVertex(const KVORIdentifier& edge, KVORIdentifier& vertex) = 0;
  virtual KVORResult GetEdgeEndVertex(const KVORIdentifier& edge, KVORIdentifier& vertex) = 0;
  virtual KVORResult GetEdgeDomain(const KVORIdentifier& edge, Range& domain) = 0;
  virtual KVORResult GetEdgeCurve(const KVORIdentifier& edge, KVORIdentifier& curve) = 0;
  // The edge's direction and the curve's may differ, so the domain, which follows the edge, has to
  // be read together with this flag.
  virtual KVORResult GetEdgeCurveOrientation(const KVORIdentifier& edge, bool& forward) = 0;
  virtual KVORResult GetVertexPoint(const KVORIdentifier& vertex, KVORIdentifier& point) = 0;
  /// These two ask the document, unless overridden. `tolerance` is written for an imprecise entity.
  virtual KVORResult IsVertexPrecise(const KVORIdentifier& vertex, bool& precise,
                                     double& tolerance);
  // Not pure, like its vertex twin, so a connector whose document knows the tolerances need not
  // write either. Without a document the query fails.
  virtual KVORResult IsEdgePrecise(const KVORIdentifier& edge, bool& precise, double& tolerance);
  virtual KVORResult GetNumberOfEdgesFromVertex(const KVORIdentifier& vertex, int& count) = 0;
  virtual KVORResult GetEdgeFromVertexAt(const KVORIdentifier& vertex, int index,
                                         KVORIdentifier& edge) = 0;

  // Releasing twice is harmless. A source may hold releases back during a parallel pass.
  virtual KVORResult ReleaseGeometryOfTopology(const KVORIdentifier& topology,
                                               KVORReleaseKind kind) = 0;
  // Called when a parallel pass has ended, so that a source which held releases back can carry
  // them out.
  virtual KVORResult FinalizeParallelReleaseGeometry() = 0;

  // Derived data. Iso-lines are three numbers a segment: the fixed parameter, the start, the end.
  virtual KVORResult GetBoundingBox(const KVORIdentifier& entity, Point& low, Point& high) = 0;
  // `segmentCount` counts segments, not numbers, so 4 segments fill 12 doubles. With `atFixedU`
  // true, the three numbers 0.5, 0, 2 stand for the line at u = 0.5 from v = 0 to v = 2; with it
  // false, u and v change places. The array goes back through `ReleaseIsoParameterLinesFromFace`,
  // not through a delete by the caller.
  virtual KVORResult GetIsoParameterLinesFromFace(const KVORIdentifier& face, bool atFixedU,
                                                  int lineCount, int& segmentCount,
                                                  double*& segments) = 0;
  // Takes the pointer by reference, so an implementation can also reset the caller's copy.
  virtual KVORResult ReleaseIsoParameterLinesFromFace(double*& segments) = 0;
  virtual KVORResult GetFaceSurfaceAnalytic(const KVORIdentifier& face,
                                            KVORIdentifier& surface) = 0;
};

using KVORBRepExporterHandle = KVORHandle<KVORBRepExporter>;
