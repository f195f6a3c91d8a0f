#pragma once

#include "toolkit/brep/brep_exporter.h"

/// The children of a source entity, as lists. A failed count gives an empty list; a child that the
/// source does not give is left out.
struct KVORBRepExporterUtils {
  using Id = const KVORIdentifier&;

  static KVORIdentifiers GetBodies(KVORBRepExporter& source);
  static KVORIdentifiers GetLumpsFromBody(KVORBRepExporter& source, Id body);
  /// The two-dimensional shells: those of no lump.
  static KVORIdentifiers GetShellsFromBody(KVORBRepExporter& source, Id body);
  static KVORIdentifiers GetWiresFromBody(KVORBRepExporter& source, Id body);
  static KVORIdentifiers GetAcornsFromBody(KVORBRepExporter& source, Id body);
  /// The loose faces: those of no shell.
  static KVORIdentifiers GetFacesFromBody(KVORBRepExporter& source, Id body);
  static KVORIdentifiers GetVolumesFromLump(KVORBRepExporter& source, Id lump);
  static KVORIdentifiers GetShellsFromVolume(KVORBRepExporter& source, Id volume);
  static KVORIdentifiers GetFacesFromShell(KVORBRepExporter& source, Id shell);
  static KVORIdentifiers GetEdgesFromWire(KVORBRepExporter& source, Id wire);
  static KVORIdentifiers GetVerticesFromAcorn(KVORBRepExporter& source, Id acorn);
  static KVORIdentifiers GetLoopsFromFace(KVORBRepExporter& source, Id face);
  static KVORIdentifiers GetCoedgesFromLoop(KVORBRepExporter& source, Id loop);
  static KVORIdentifiers GetCoedgesFromEdge(KVORBRepExporter& source, Id edge);
  static KVORIdentifiers GetEdgesFromVertex(KVORBRepExporter& source, Id vertex);

  /// A loop is valid unless it is degenerate and has no vertex.
  static bool IsLoopValid(KVORBRepExporter& source, Id loop);
  /// The shells of every volume of every lump.
  static KVORIdentifiers Get3DShellsFromBody(KVORBRepExporter& source, Id body);
  static KVORIdentifiers GetFacesFromShells(KVORBRepExporter& source,
                                            const KVORIdentifiers& shells);
  static int GetNumberOfFacesInShells(KVORBRepExporter& source, const KVORIdentifiers& shells);
  static int GetNumberOfFacesIn2DShellsFromBody(KVORBRepExporter& source, Id body);
  /// Releases the pcurves, curves and points of the face's loops.
  static void ReleaseGeometryOfBoundary(KVORBRepExporter& source, Id face);
  /// Releases the surfaces, pcurves, curves and points of the body's two-dimensional shells.
  static void ReleaseGeometryOf2DShells(KVORBRepExporter& source, Id body);
};
