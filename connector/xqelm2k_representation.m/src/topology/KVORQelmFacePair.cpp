/*
 * Links faces to loops and loops to coedges, and gives faces, coedges and vertices their geometry.
 * Linking a face asks the creator for its loops, and linking a loop asks for its coedges, so
 * requesting a face builds the tree below it down to the coedges. Surfaces go by a plain road
 * through the geometry importer or by a full road through `attachSurface`. Coedges repeat the
 * choice made for their face, so that pcurves from the two roads are not mixed.
 */
#include "KVORQelmBRepCreator.h"
#include "KVORQelmGeometryImporter.h"
#include "kernel/edits/reverse.h"
#include "kernel/geometry/entities.h"
#include "kernel/state/api_block.h"
#include "kernel/topology/sense.h"
#include "kernel/topology/walk.h"
#include "qe_facetag.h"
#include "toolkit/brep/brep_exporter_utils.h"
#include "toolkit/qelm/option_doc.h"

namespace {

/// Whether the surface of `face` takes the full road although the plain one is chosen: the plain
/// road knows no swept or offset surface, and those come with the pcurves that the full road's
/// parameter map fits them. A face whose surface is not known takes the plain road.
bool takesFullRoad(KVORBRepExporter& exporter, const KVORIdentifier& face,
                   const KVORQelmGeometryImporter* importer) {
  KVORIdentifier surface;
  return importer && exporter.GetFaceSurface(face, surface).IsSuccess() && surface.IsValid() &&
         !importer->TakesSurface(surface);
}

// Climbs from the coedge to its face in the source. If a step of the climb fails, the answer is
// the plain road, as it is for an unknown surface.
bool takesFullRoadByFace(KVORBRepExporter& exporter, const KVORIdentifier& coedge,
                         const KVORQelmGeometryImporter* importer) {
  KVORIdentifier loop, face;
  return exporter.GetLoopFromCoedge(coedge, loop).IsSuccess() &&
         exporter.GetFaceFromLoop(loop, face).IsSuccess() &&
         takesFullRoad(exporter, face, importer);
}

}  // namespace

void KVORQelmFacePair::Link() const {
  std::vector<LOOP*> loops;
  for (const KVORIdentifier& source :
       KVORBRepExporterUtils::GetLoopsFromFace(*exporter_, source_)) {
    LOOP* loop = creator_->FindOrCreateLoop(source);
    // A loop that the source lists twice would close the chain into a ring.
    if (!loop || loop->face()) continue;
    loop->set_face(entity_);
    loops.push_back(loop);
  }
  set_loops(*entity_, loops);
}

void KVORQelmFacePair::BuildGeometry() const {
  if (!creator_->GetGeometryExporter()) return;
  // The full road serves two cases: the default importer is switched off, or it is on but does not
  // take this surface.
  if (Qe_OptionDoc::UseDefaultGeomImporter.IsOn() &&
      !takesFullRoad(*exporter_, source_, creator_->GetImporter().GetGeometryImporter())) {
    ConvertSurface();
  } else {
    tagOf(entity_)->attachSurface(source_, exporter_, creator_->GetImportContext().GetMorph());
  }
  creator_->ImportAliasAttributes(source_, entity_);
}

// Any failure leaves the face without geometry. Such a face is dealt with at the end of the build
// by `RemoveFacesWithoutGeometry`.
void KVORQelmFacePair::ConvertSurface() const {
  KVORQelmGeometryImporter* importer = creator_->GetImporter().GetGeometryImporter();
  KVORIdentifier sourceSurface;
  if (exporter_->GetFaceSurface(source_, sourceSurface).IsFailure() || !importer) return;

  SURFACE* made = nullptr;
  if (importer->ConvertSurface(sourceSurface, made).IsFailure() || !made) return;
  entity_->set_geometry(made);

  bool forward = true;
  const bool known = exporter_->GetFaceSurfaceOrientation(source_, forward).IsSuccess();
  const bool alongSourceNormal = forward || !known;
  // Two reversals cancel out. A face along the source normal whose converted surface keeps that
  // normal gets the sense of true; if only one of the two holds, it gets that of false; if neither
  // holds, true again. An orientation that the source cannot tell counts as forward.
  entity_->set_sense(sense_of(alongSourceNormal == importer->KeepsSourceNormal(sourceSurface)));
}

// Concerns the face within its shell, not the surface within the face, which `ConvertSurface` has
// settled. If the query fails, the face stays as it is.
void KVORQelmFacePair::Reverse() const {
  bool forward = true;
  if (exporter_->GetFaceShellOrientation(source_, forward).IsSuccess() && !forward) {
    api_reverse_face(entity_);
  }
}

void KVORQelmLoopPair::Link() const {
  std::vector<COEDGE*> ring;
  for (const KVORIdentifier& source :
       KVORBRepExporterUtils::GetCoedgesFromLoop(*exporter_, source_)) {
    COEDGE* coedge = creator_->FindOrCreateCoedge(source, true);
    // Ends the ring at the first coedge that already has a loop: a source list of a, b, a gives
    // the ring a, b. Taking it again would spoil the chain.
    if (coedge->loop()) break;
    coedge->set_loop(entity_);
    ring.push_back(coedge);
  }
  set_coedges(*entity_, ring);
}

// A degenerate loop shrinks to a single vertex. It gets one edge without a curve that starts and
// ends there, and one coedge to carry it; an ordinary loop is left as linked.
void KVORQelmLoopPair::BuildGeometry() const {
  bool degenerate = false;
  exporter_->IsLoopDegenerate(source_, degenerate);
  if (!degenerate) return;

  KVORIdentifier sourceVertex;
  exporter_->GetVertexFromDegenerateLoop(source_, sourceVertex);
  VERTEX* vertex = creator_->FindOrCreateVertex(sourceVertex);
  if (!vertex) return;

  auto* edge = new EDGE(vertex, vertex, nullptr);
  set_coedges(*entity_, {new COEDGE(edge, FORWARD)});
  // Recorded here, because this edge has no source edge through which `LinkVertexEdges` could find
  // it.
  vertex->add_edge(edge);
}

// Asks the source for the gap, as the kernel edge is not made yet at this point.
// `KVORQelmEdgePairBase::MakeEntity` uses the same gap, so a tolerant edge gets tolerant coedges.
COEDGE* KVORQelmCoedgePair::MakeEntity(KVORQelmBRepCreator& creator, const KVORIdentifier& source) {
  KVORIdentifier edge;
  creator.GetExporter().GetEdgeFromCoedge(source, edge);
  if (creator.AdmittedGapOfEdge(edge) > 0) return new TCOEDGE();
  return new COEDGE();
}

void KVORQelmCoedgePair::Link() const {
  bool forward = false;
  exporter_->GetCoedgeEdgeOrientation(source_, forward);
  entity_->set_sense(forward ? FORWARD : REVERSED);
}

void KVORQelmCoedgePair::BuildGeometry() const {
  const FACE* face = entity_->loop() ? entity_->loop()->face() : nullptr;
  // An analytic surface has parameters of the kernel's choosing, and needs no pcurves.
  if (!face || !face->geometry() || !face->geometry()->equation().parametric()) return;

  KVORQelmGeometryImporter* importer = creator_->GetImporter().GetGeometryImporter();
  // On the full road the pcurves come along with the surface, and one converted here would not fit
  // its parameter map.
  if (takesFullRoadByFace(*exporter_, source_, importer)) return;
  KVORIdentifier sourcePCurve;
  if (exporter_->GetCoedgePCurve(source_, sourcePCurve).IsFailure() || !importer) return;

  PCURVE* made = nullptr;
  importer->ConvertPCurve(sourcePCurve, face->geometry(), made);
  if (!made) return;
  bool forward = true;
  exporter_->GetCoedgePCurveOrientation(source_, forward);
  // Turned before it is attached, so the coedge receives a pcurve that already has its final
  // direction.
  if (!forward) made->equation_for_update().negate();
  entity_->set_geometry(made);
}

VERTEX* KVORQelmVertexPair::MakeEntity(KVORQelmBRepCreator& creator, const KVORIdentifier& source) {
  return creator.NewVertex(source);
}

// Without a position the vertex keeps no point. The source point is released last, once its
// coordinates have been copied into the new `APOINT` and the alias attributes are read.
void KVORQelmVertexPair::Link() const {
  const auto position = creator_->PositionOf(source_);
  if (!position) return;
  entity_->set_geometry(new APOINT(*position));
  creator_->ImportAliasAttributes(source_, entity_);
  exporter_->ReleaseGeometryOfTopology(source_, KVORReleaseKind::VertexPoint);
}
