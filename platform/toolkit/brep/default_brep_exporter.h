/*
 * Gives every pure query of the B-rep exporter a default, so that a connector can be written by
 * overriding a few of them. Queries fail without touching their outputs, while the calls around a
 * body and those that release geometry succeed with nothing done. The precision queries are not
 * repeated here, so they still ask the document.
 */
#pragma once

#include "toolkit/brep/brep_exporter.h"

/// A B-rep exporter that supports no query, and has nothing to prepare or release. A connector
/// overrides what its model can answer.
class KVORDefaultBRepExporter : public KVORBRepExporter {
 public:
  using KVORBRepExporter::KVORBRepExporter;

  KVORResult GetGeometryExporter(KVORGeometryExporter*&) override { return kUnsupported; }
  // With this default `GetBodies` keeps its count of 0 and gives an empty list. A connector that
  // has bodies overrides this and `GetBodyAt` together.
  KVORResult GetNumberOfBodies(int&) override { return kUnsupported; }
  KVORResult GetBodyAt(int, KVORIdentifier&) override { return kUnsupported; }
  KVORResult GetNumberOfFreeSurfaces(int&) override { return kUnsupported; }
  KVORResult GetFreeSurfaceAt(int, KVORIdentifier&) override { return kUnsupported; }
  KVORResult GetNumberOfFreeCurves(int&) override { return kUnsupported; }
  KVORResult GetFreeCurveAt(int, KVORIdentifier&) override { return kUnsupported; }
  KVORResult GetNumberOfFreePoints(int&) override { return kUnsupported; }
  KVORResult GetFreePointAt(int, KVORIdentifier&) override { return kUnsupported; }
  // Succeeds, so that a reader which checks the result does not give up a body just because the
  // connector needs no preparation.
  KVORResult PreProcessBody(const KVORIdentifier&) override { return kDone; }
  KVORResult PostProcessBody(const KVORIdentifier&) override { return kDone; }
  // Count and getter are to be overridden as a pair. With only the count, the list helpers ask for
  // each lump, get no valid identifier and still return an empty list.
  KVORResult GetNumberOfLumpsFromBody(const KVORIdentifier&, int&) override { return kUnsupported; }
  KVORResult GetLumpFromBodyAt(const KVORIdentifier&, int, KVORIdentifier&) override {
    return kUnsupported;
  }
  // A connector with solids only can leave this pair alone: its sheet shells then read as an empty
  // list.
  KVORResult GetNumberOfShellsFromBody(const KVORIdentifier&, int&) override {
    return kUnsupported;
  }
  KVORResult GetShellFromBodyAt(const KVORIdentifier&, int, KVORIdentifier&) override {
    return kUnsupported;
  }
  KVORResult GetNumberOfWiresFromBody(const KVORIdentifier&, int&) override { return kUnsupported; }
  KVORResult GetWireFromBodyAt(const KVORIdentifier&, int, KVORIdentifier&) override {
    return kUnsupported;
  }
  KVORResult GetNumberOfAcornsFromBody(const KVORIdentifier&, int&) override {
    return kUnsupported;
  }
  KVORResult GetAcornFromBodyAt(const KVORIdentifier&, int, KVORIdentifier&) override {
    return kUnsupported;
  }
  KVORResult GetNumberOfFacesFromBody(const KVORIdentifier&, int&) override { return kUnsupported; }
  KVORResult GetFaceFromBodyAt(const KVORIdentifier&, int, KVORIdentifier&) override {
    return kUnsupported;
  }
  // Needed by any connector that gives lumps, since the faces of a solid are reached only through
  // volumes and their shells.
  KVORResult GetNumberOfVolumesFromLump(const KVORIdentifier&, int&) override {
    return kUnsupported;
  }
  KVORResult GetVolumeFromLumpAt(const KVORIdentifier&, int, KVORIdentifier&) override {
    return kUnsupported;
  }
  KVORResult GetNumberOfShellsFromVolume(const KVORIdentifier&, int&) override {
    return kUnsupported;
  }
  KVORResult GetShellFromVolumeAt(const KVORIdentifier&, int, KVORIdentifier&) override {
    return kUnsupported;
  }
  // If only this one of the pair is overridden, `GetNumberOfFacesInShells` reports faces that
  // `GetFacesFromShells` cannot deliver.
  KVORResult GetNumberOfFacesFromShell(const KVORIdentifier&, int&) override {
    return kUnsupported;
  }
  KVORResult GetFaceFromShellAt(const KVORIdentifier&, int, KVORIdentifier&) override {
    return kUnsupported;
  }
  // A failure is not an answer of "closed": `open` keeps whatever the caller put there.
  KVORResult IsShellOpen(const KVORIdentifier&, bool&) override { return kUnsupported; }
  KVORResult IsShellOuter(const KVORIdentifier&, bool&) override { return kUnsupported; }
  KVORResult GetNumberOfEdgesFromWire(const KVORIdentifier&, int&) override { return kUnsupported; }
  KVORResult GetEdgeFromWireAt(const KVORIdentifier&, int, KVORIdentifier&) override {
    return kUnsupported;
  }
  KVORResult GetNumberOfVerticesFromAcorn(const KVORIdentifier&, int&) override {
    return kUnsupported;
  }
  KVORResult GetVertexFromAcornAt(const KVORIdentifier&, int, KVORIdentifier&) override {
    return kUnsupported;
  }
  // The flag is left as it was, so a caller that ignores the failure goes on with its own starting
  // value as the orientation.
  KVORResult GetFaceShellOrientation(const KVORIdentifier&, bool&) override { return kUnsupported; }
  KVORResult GetFaceSurfaceOrientation(const KVORIdentifier&, bool&) override {
    return kUnsupported;
  }
  KVORResult GetFaceSurface(const KVORIdentifier&, KVORIdentifier&) override {
    return kUnsupported;
  }
  // Both ranges stay unwritten, so they hold no usable extent unless the caller set one.
  KVORResult GetFaceSpan(const KVORIdentifier&, Range&, Range&) override { return kUnsupported; }
  KVORResult GetNumberOfLoopsFromFace(const KVORIdentifier&, int&) override { return kUnsupported; }
  KVORResult GetLoopFromFaceAt(const KVORIdentifier&, int, KVORIdentifier&) override {
    return kUnsupported;
  }
  KVORResult GetEdgeGeometryPreferenceFromFace(const KVORIdentifier&, int&) override {
    return kUnsupported;
  }
  KVORResult GetNumberOfCoedgesFromLoop(const KVORIdentifier&, int&) override {
    return kUnsupported;
  }
  KVORResult GetCoedgeFromLoopAt(const KVORIdentifier&, int, KVORIdentifier&) override {
    return kUnsupported;
  }
  // `IsLoopValid` takes this failure as an ordinary loop, so a connector without degenerate loops
  // needs no override.
  KVORResult IsLoopDegenerate(const KVORIdentifier&, bool&) override { return kUnsupported; }
  KVORResult IsLoopOuter(const KVORIdentifier&, bool&) override { return kUnsupported; }
  KVORResult GetFaceFromLoop(const KVORIdentifier&, KVORIdentifier&) override {
    return kUnsupported;
  }
  // To be overridden along with `IsLoopDegenerate`: a loop reported as degenerate whose vertex
  // query still fails here counts as invalid.
  KVORResult GetVertexFromDegenerateLoop(const KVORIdentifier&, KVORIdentifier&) override {
    return kUnsupported;
  }
  KVORResult GetCoedgeEdgeOrientation(const KVORIdentifier&, bool&) override {
    return kUnsupported;
  }
  // While this fails, the release helpers stop after the coedge's pcurve and never come to the
  // edge's curve or its vertices.
  KVORResult GetEdgeFromCoedge(const KVORIdentifier&, KVORIdentifier&) override {
    return kUnsupported;
  }
  KVORResult GetLoopFromCoedge(const KVORIdentifier&, KVORIdentifier&) override {
    return kUnsupported;
  }
  KVORResult GetCoedgePCurve(const KVORIdentifier&, KVORIdentifier&) override {
    return kUnsupported;
  }
  KVORResult GetCoedgePCurveOrientation(const KVORIdentifier&, bool&) override {
    return kUnsupported;
  }
  KVORResult GetCoedgeDomain(const KVORIdentifier&, Range&) override { return kUnsupported; }
  KVORResult GetCoedgePartner(const KVORIdentifier&, KVORIdentifier&) override {
    return kUnsupported;
  }
  KVORResult GetNumberOfCoedgesFromEdge(const KVORIdentifier&, int&) override {
    return kUnsupported;
  }
  KVORResult GetCoedgeFromEdgeAt(const KVORIdentifier&, int, KVORIdentifier&) override {
    return kUnsupported;
  }
  // The release helpers skip an end whose vertex is not given, so an edge without vertices still
  // has its curve released.
  KVORResult GetEdgeStartVertex(const KVORIdentifier&, KVORIdentifier&) override {
    return kUnsupported;
  }
  KVORResult GetEdgeEndVertex(const KVORIdentifier&, KVORIdentifier&) override {
    return kUnsupported;
  }
  KVORResult GetEdgeDomain(const KVORIdentifier&, Range&) override { return kUnsupported; }
  KVORResult GetEdgeCurve(const KVORIdentifier&, KVORIdentifier&) override { return kUnsupported; }
  KVORResult GetEdgeCurveOrientation(const KVORIdentifier&, bool&) override { return kUnsupported; }
  KVORResult GetVertexPoint(const KVORIdentifier&, KVORIdentifier&) override {
    return kUnsupported;
  }
  // This pair answers upward, from a vertex to its edges. Walks from the body down to the vertices
  // do not need it.
  KVORResult GetNumberOfEdgesFromVertex(const KVORIdentifier&, int&) override {
    return kUnsupported;
  }
  KVORResult GetEdgeFromVertexAt(const KVORIdentifier&, int, KVORIdentifier&) override {
    return kUnsupported;
  }
  // Succeeds for each kind, so release walks can run over a connector that keeps no geometry of
  // its own.
  KVORResult ReleaseGeometryOfTopology(const KVORIdentifier&, KVORReleaseKind) override {
    return kDone;
  }
  // Nothing is held back by the release above, so there is nothing to carry out. A connector that
  // delays releases has to override both.
  KVORResult FinalizeParallelReleaseGeometry() override { return kDone; }
  KVORResult GetBoundingBox(const KVORIdentifier&, Point&, Point&) override { return kUnsupported; }
  // Neither the count nor the pointer is written, so after a failure the caller has no array to
  // give back.
  KVORResult GetIsoParameterLinesFromFace(const KVORIdentifier&, bool, int, int&,
                                          double*&) override {
    return kUnsupported;
  }
  // Fails because the default getter hands out no array. A connector that overrides the getter
  // must override this too, or its arrays could not be returned.
  KVORResult ReleaseIsoParameterLinesFromFace(double*&) override { return kUnsupported; }
  KVORResult GetFaceSurfaceAnalytic(const KVORIdentifier&, KVORIdentifier&) override {
    return kUnsupported;
  }

 private:
  // Bodies of member functions may use these constants although they are declared further down,
  // because the class counts as complete there.
  static constexpr KVORResult kDone = KVOR_RESULT_SUCCESS;
  // A plain failure: a caller cannot tell from it whether a query is unsupported or was tried and
  // went wrong.
  static constexpr KVORResult kUnsupported = KVOR_RESULT_FAILURE;
};
