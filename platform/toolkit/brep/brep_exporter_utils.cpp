/*
 * Wraps the count-and-index queries of an exporter into lists, and builds longer walks from them.
 * Nearly all lists come from one helper that is handed the matching pair of member functions.
 * Results of the single queries are mostly not checked: outputs start at zero or as empty
 * identifiers, and a failed query leaves them so. The release walks need the topology to stay
 * readable while its geometry is being let go.
 */
#include "toolkit/brep/brep_exporter_utils.h"

#include <algorithm>

namespace {

using Exporter = KVORBRepExporter;
using Id = const KVORIdentifier&;

// Calls through a pointer to a virtual member still reach the connector's override, so one helper
// serves every parent and child kind. `getCount` and `getAt` must belong to the same pair.
KVORIdentifiers children(Exporter& source, Id parent, KVORResult (Exporter::*getCount)(Id, int&),
                         KVORResult (Exporter::*getAt)(Id, int, KVORIdentifier&)) {
  int count = 0;
  (source.*getCount)(parent, count);
  KVORIdentifiers all;
  // A negative count would turn into a huge size here; the loop below does not run for it.
  all.reserve(std::max(count, 0));
  for (int i = 0; i < count; ++i) {
    // Made anew in each round, so a failed getter leaves it invalid instead of repeating the
    // previous child. The list can therefore be shorter than the count, and a position in it need
    // not be the source's index.
    KVORIdentifier child;
    (source.*getAt)(parent, i, child);
    if (child.IsValid()) all.push_back(std::move(child));
  }
  return all;
}

// Releases what hangs on one coedge, down to the points of its edge's ends. An edge shared by two
// coedges is released twice, and a closed edge's single vertex too, which relies on repeated
// releases being harmless.
void releaseGeometryOfCoedge(Exporter& source, Id coedge) {
  source.ReleaseGeometryOfTopology(coedge, KVORReleaseKind::CoedgePCurve);
  KVORIdentifier edge;
  source.GetEdgeFromCoedge(coedge, edge);
  // The pcurve is gone by now, but without an edge there is no curve or vertex to go on to.
  if (!edge.IsValid()) return;

  source.ReleaseGeometryOfTopology(edge, KVORReleaseKind::EdgeCurve);
  for (const auto getVertex : {&Exporter::GetEdgeStartVertex, &Exporter::GetEdgeEndVertex}) {
    KVORIdentifier vertex;
    (source.*getVertex)(edge, vertex);
    if (vertex.IsValid()) source.ReleaseGeometryOfTopology(vertex, KVORReleaseKind::VertexPoint);
  }
}

}  // namespace

// Written out because the body queries take no parent, so their signatures do not fit `children`.
KVORIdentifiers KVORBRepExporterUtils::GetBodies(Exporter& source) {
  int count = 0;
  source.GetNumberOfBodies(count);
  KVORIdentifiers bodies;
  for (int i = 0; i < count; ++i) {
    KVORIdentifier body;
    source.GetBodyAt(i, body);
    if (body.IsValid()) bodies.push_back(std::move(body));
  }
  return bodies;
}

KVORIdentifiers KVORBRepExporterUtils::GetLumpsFromBody(Exporter& source, Id body) {
  return children(source, body, &Exporter::GetNumberOfLumpsFromBody, &Exporter::GetLumpFromBodyAt);
}

KVORIdentifiers KVORBRepExporterUtils::GetShellsFromBody(Exporter& source, Id body) {
  return children(source, body, &Exporter::GetNumberOfShellsFromBody,
                  &Exporter::GetShellFromBodyAt);
}

KVORIdentifiers KVORBRepExporterUtils::GetWiresFromBody(Exporter& source, Id body) {
  return children(source, body, &Exporter::GetNumberOfWiresFromBody, &Exporter::GetWireFromBodyAt);
}

KVORIdentifiers KVORBRepExporterUtils::GetAcornsFromBody(Exporter& source, Id body) {
  return children(source, body, &Exporter::GetNumberOfAcornsFromBody,
                  &Exporter::GetAcornFromBodyAt);
}

KVORIdentifiers KVORBRepExporterUtils::GetFacesFromBody(Exporter& source, Id body) {
  return children(source, body, &Exporter::GetNumberOfFacesFromBody, &Exporter::GetFaceFromBodyAt);
}

KVORIdentifiers KVORBRepExporterUtils::GetVolumesFromLump(Exporter& source, Id lump) {
  return children(source, lump, &Exporter::GetNumberOfVolumesFromLump,
                  &Exporter::GetVolumeFromLumpAt);
}

KVORIdentifiers KVORBRepExporterUtils::GetShellsFromVolume(Exporter& source, Id volume) {
  return children(source, volume, &Exporter::GetNumberOfShellsFromVolume,
                  &Exporter::GetShellFromVolumeAt);
}

KVORIdentifiers KVORBRepExporterUtils::GetFacesFromShell(Exporter& source, Id shell) {
  return children(source, shell, &Exporter::GetNumberOfFacesFromShell,
                  &Exporter::GetFaceFromShellAt);
}

KVORIdentifiers KVORBRepExporterUtils::GetEdgesFromWire(Exporter& source, Id wire) {
  return children(source, wire, &Exporter::GetNumberOfEdgesFromWire, &Exporter::GetEdgeFromWireAt);
}

KVORIdentifiers KVORBRepExporterUtils::GetVerticesFromAcorn(Exporter& source, Id acorn) {
  return children(source, acorn, &Exporter::GetNumberOfVerticesFromAcorn,
                  &Exporter::GetVertexFromAcornAt);
}

KVORIdentifiers KVORBRepExporterUtils::GetLoopsFromFace(Exporter& source, Id face) {
  return children(source, face, &Exporter::GetNumberOfLoopsFromFace, &Exporter::GetLoopFromFaceAt);
}

KVORIdentifiers KVORBRepExporterUtils::GetCoedgesFromLoop(Exporter& source, Id loop) {
  return children(source, loop, &Exporter::GetNumberOfCoedgesFromLoop,
                  &Exporter::GetCoedgeFromLoopAt);
}

KVORIdentifiers KVORBRepExporterUtils::GetCoedgesFromEdge(Exporter& source, Id edge) {
  return children(source, edge, &Exporter::GetNumberOfCoedgesFromEdge,
                  &Exporter::GetCoedgeFromEdgeAt);
}

KVORIdentifiers KVORBRepExporterUtils::GetEdgesFromVertex(Exporter& source, Id vertex) {
  return children(source, vertex, &Exporter::GetNumberOfEdgesFromVertex,
                  &Exporter::GetEdgeFromVertexAt);
}

// Goes from lumps to volumes to shells, so sheet shells that hang on the body are not in the list.
// One lump with two volumes of one shell each gives two shells, in the source's order.
KVORIdentifiers KVORBRepExporterUtils::Get3DShellsFromBody(Exporter& source, Id body) {
  KVORIdentifiers shells;
  for (Id lump : GetLumpsFromBody(source, body)) {
    for (Id volume : GetVolumesFromLump(source, lump)) {
      shells.appendAll(GetShellsFromVolume(source, volume));
    }
  }
  return shells;
}

// Joins the lists in the order of `shells` and drops no duplicates: a shell listed twice gives its
// faces twice.
KVORIdentifiers KVORBRepExporterUtils::GetFacesFromShells(Exporter& source,
                                                          const KVORIdentifiers& shells) {
  KVORIdentifiers faces;
  for (Id shell : shells) faces.appendAll(GetFacesFromShell(source, shell));
  return faces;
}

// Adds up the counts without fetching a face. The sum can exceed the length of
// `GetFacesFromShells`, which leaves out faces that the source does not give.
int KVORBRepExporterUtils::GetNumberOfFacesInShells(Exporter& source,
                                                    const KVORIdentifiers& shells) {
  int total = 0;
  for (Id shell : shells) {
    int count = 0;
    source.GetNumberOfFacesFromShell(shell, count);
    // A negative count must not lower the total: 3, -1 and 2 give 5.
    total += std::max(count, 0);
  }
  return total;
}

int KVORBRepExporterUtils::GetNumberOfFacesIn2DShellsFromBody(Exporter& source, Id body) {
  return GetNumberOfFacesInShells(source, GetShellsFromBody(source, body));
}

// Leaves the face's surface and the loops themselves unreleased, unlike the walk over the
// two-dimensional shells.
void KVORBRepExporterUtils::ReleaseGeometryOfBoundary(Exporter& source, Id face) {
  for (Id loop : GetLoopsFromFace(source, face)) {
    for (Id coedge : GetCoedgesFromLoop(source, loop)) releaseGeometryOfCoedge(source, coedge);
  }
}

// Covers only faces in the body's own shells; loose faces and those of solids keep their geometry.
// Surface and loop are released before their children are asked for, so a source must still answer
// topology queries after a release.
void KVORBRepExporterUtils::ReleaseGeometryOf2DShells(Exporter& source, Id body) {
  for (Id shell : GetShellsFromBody(source, body)) {
    for (Id face : GetFacesFromShell(source, shell)) {
      source.ReleaseGeometryOfTopology(face, KVORReleaseKind::FaceSurface);
      for (Id loop : GetLoopsFromFace(source, face)) {
        source.ReleaseGeometryOfTopology(loop, KVORReleaseKind::Loop);
        for (Id coedge : GetCoedgesFromLoop(source, loop)) releaseGeometryOfCoedge(source, coedge);
      }
    }
  }
}

bool KVORBRepExporterUtils::IsLoopValid(Exporter& source, Id loop) {
  bool degenerate = false;
  // A source that cannot tell whether the loop is degenerate gets the benefit of the doubt, and no
  // vertex is asked for.
  if (source.IsLoopDegenerate(loop, degenerate).IsFailure() || !degenerate) return true;
  KVORIdentifier vertex;
  return source.GetVertexFromDegenerateLoop(loop, vertex).IsSuccess();
}
