/*
 * Builds sheet faces from source faces and turns them into bodies. `CreateFace` puts an imported
 * surface on a new face and copies the source loops as they stand, while `CreateSheets` lets the
 * trim control make the faces. Both add their results to `faces_`, from which `MakeSheets` fills
 * the cocoon with bodies, so it must come after the last face. Unless bad data is accepted, a face
 * without a surface raises one of two fixed errors, which `unmadeFaceReason` recognises in the
 * failed outcome.
 */
#include "qe_stitchcntl.h"

#include "KVORQelmAdmittedGaps.h"
#include "KVORQelmCurveImporter.h"
#include "KVORQelmPCurveImporter.h"
#include "kernel/edits/make.h"
#include "kernel/edits/surgery.h"
#include "kernel/geometry/entities.h"
#include "kernel/topology/walk.h"
#include "qe_bodytag.h"
#include "qe_facetag.h"
#include "qe_stitch_support.h"
#include "qe_trimfacecntl.h"
#include "qe_value_types.h"
#include "qe_vertextag.h"
#include "toolkit/brep/brep_exporter_utils.h"
#include "toolkit/qelm/option_doc.h"

namespace {

/// Sources ignore it: the point is still needed by the next coedge that meets the vertex.
constexpr auto kPointIsRead = static_cast<KVORReleaseKind>(5);

/// Gives a face, which has its surface, the loops of a source face as they stand.
class LoopCopier {
 public:
  // Only references are kept, so source, morph, map and face must outlive the copier; `CreateFace`
  // makes it and uses it up in one statement.
  LoopCopier(KVORBRepExporter& source, const KVORGeometryExporter& geometry,
             const KVORMorph3D& morph, const Gk_BiLinMap& map, FACE& face)
      : source_(source), geometry_(geometry), morph_(morph), map_(map), face_(face) {}

  void copyLoops(const KVORIdentifier& sourceFace) {
    LOOP* previous = nullptr;
    for (const KVORIdentifier& sourceLoop :
         KVORBRepExporterUtils::GetLoopsFromFace(source_, sourceFace)) {
      const KVORIdentifiers coedges =
          KVORBRepExporterUtils::GetCoedgesFromLoop(source_, sourceLoop);
      // A loop without coedges is left out before anything is made for it, so the chain of loops
      // gets no empty link.
      if (coedges.empty()) continue;
      auto* loop = new LOOP;
      loop->set_face(&face_);
      previous ? previous->set_next(loop) : face_.set_loop(loop);
      previous = loop;

      const std::vector<COEDGE*> ring = makeRing(coedges);
      set_coedges(*loop, ring);
      // `ring[i]` was made from `coedges[i]`; `makeRing` has to keep that order and number.
      for (std::size_t i = 0; i < ring.size(); ++i) {
        addPCurve(*ring[i], coedges[i]);
        addCurve(*ring[i]->edge(), coedges[i]);
      }
    }
  }

 private:
  /// Every edge runs with the loop.
  std::vector<COEDGE*> makeRing(const KVORIdentifiers& coedges) {
    std::vector<VERTEX*> starts;
    for (const KVORIdentifier& coedge : coedges) starts.push_back(makeStartVertex(coedge));
    std::vector<COEDGE*> ring;
    for (std::size_t i = 0; i < starts.size(); ++i) {
      // The last edge returns to the first vertex: three coedges give edges from 0 to 1, 1 to 2
      // and 2 to 0. A single coedge starts and ends at vertex 0, which makes a closed edge.
      EDGE* edge = makeEdge(coedges[i], starts[i], starts[(i + 1) % starts.size()]);
      starts[i]->set_edge(edge);
      ring.push_back(new_coedge(*edge, FORWARD));
    }
    return ring;
  }

  /// Without a curve; tolerant, with that tolerance, when the source admits a gap at the edge.
  EDGE* makeEdge(const KVORIdentifier& coedge, VERTEX* start, VERTEX* end) {
    KVORIdentifier edge;
    source_.GetEdgeFromCoedge(coedge, edge);
    return KVORQelmNewEdge(KVORQelmAdmittedEdgeGap(source_, edge, morph_), start, end);
  }

  VERTEX* makeStartVertex(const KVORIdentifier& coedge) {
    KVORIdentifier edge, vertex, point;
    source_.GetEdgeFromCoedge(coedge, edge);
    // A loop that runs against the edge enters it at the edge's end vertex.
    runsWithEdge(source_, coedge) ? source_.GetEdgeStartVertex(edge, vertex)
                                  : source_.GetEdgeEndVertex(edge, vertex);
    source_.GetVertexPoint(vertex, point);
    Qe_Pt3 position;
    geometry_.GetCartesianPointData(point, position);
    position.Transform(morph_);
    source_.ReleaseGeometryOfTopology(vertex, kPointIsRead);
    return new_vertex(position, KVORQelmAdmittedVertexGap(source_, vertex, morph_));
  }

  void addPCurve(COEDGE& coedge, const KVORIdentifier& sourceCoedge) {
    // A pcurve has meaning only in the parameters of a surface, so without one nothing is
    // imported. The source is told to release it all the same.
    if (face_.geometry()) {
      const surface& on = face_.geometry()->equation();
      if (const KVORIdentifier trace = usablePCurveOf(source_, sourceCoedge, on); trace.IsValid()) {
        KVORQelmPCurveImporter(&geometry_, trace, &coedge, map_,
                               runsWithPCurve(source_, sourceCoedge))
            .Import(&on);
      }
    }
    source_.ReleaseGeometryOfTopology(sourceCoedge, KVORReleaseKind::CoedgePCurve);
  }

  void addCurve(EDGE& edge, const KVORIdentifier& sourceCoedge) {
    KVORIdentifier sourceEdge, sourceCurve, partner;
    source_.GetEdgeFromCoedge(sourceCoedge, sourceEdge);
    source_.GetEdgeCurve(sourceEdge, sourceCurve);
    if (sourceCurve.IsValid()) {
      const Gk_Domain domain = domainOfCoedge(source_, sourceCoedge);
      KVORQelmCurveImporter(&geometry_, sourceCurve, &edge,
                            runsWithCurve(source_, sourceCoedge, sourceEdge), domain, morph_,
                            /*noG1Fix=*/true)
          .Import();
      // On an edge that is shorter than its gaps, the vertices may lie the wrong way round.
      if (edge.param_range().empty()) edge.set_param_range(Qe_Domain(domain).interval());
    }
    // An edge that another face shares keeps its curve at the source, for that face.
    source_.GetCoedgePartner(sourceCoedge, partner);
    if (!partner.IsValid())
      source_.ReleaseGeometryOfTopology(sourceEdge, KVORReleaseKind::EdgeCurve);
    // Comes after the import, because it compares the edge's range with that of its curve. It does
    // nothing if the edge got no curve.
    limitClosedCurve(edge);
  }

  KVORBRepExporter& source_;
  const KVORGeometryExporter& geometry_;
  const KVORMorph3D& morph_;
  const Gk_BiLinMap& map_;
  FACE& face_;
};

// Each face gets a shell and a lump of its own, so the faces share a body without being joined.
Qe_BodyTags oneBodyOf(const Qe_BaseStitchCreator::Faces& faces) {
  std::vector<LUMP*> lumps;
  for (Qe_FaceTag* face : faces) {
    markAsSheet(*entityOf(face));
    lumps.push_back(new LUMP(entityOf(Qe_StitchShell(face).getShell())));
  }
  auto* body = new BODY;
  set_lumps(*body, lumps);
  return {tagOf(body)};
}

Qe_BodyTags bodyForEach(const Qe_BaseStitchCreator::Faces& faces) {
  Qe_BodyTags bodies;
  for (Qe_FaceTag* face : faces) {
    BODY* body = nullptr;
    // A face that the kernel can make no body of is passed over, so there may be fewer bodies than
    // faces.
    if (api_mk_by_faces({entityOf(face)}, body).ok()) bodies.push_back(tagOf(body));
  }
  return bodies;
}

}  // namespace

void requireSourceSurface(const FACE& face, const KVORIdentifier& sourceFace,
                          KVORBRepExporter& source) {
  // With `AcceptBadData` on, a missing surface raises nothing here, and `CreateFace` goes on to
  // return null.
  if (face.geometry() || Qe_OptionDoc::AcceptBadData.IsOn()) return;
  sys_error(API_BAD_GEOMETRY, Qe_FaceTag::sourceGivesSurface(sourceFace, source)
                                  ? kFaceNotMadeFromSource
                                  : kFaceWithoutSourceSurface);
}

const char* unmadeFaceReason(const outcome& failed) {
  if (failed.error_number() != API_BAD_GEOMETRY) return nullptr;
  for (const char* reason : {kFaceNotMadeFromSource, kFaceWithoutSourceSurface}) {
    // Hands back the constant and not the outcome's text, so the result stays valid after the
    // outcome is gone.
    if (failed.text() == reason) return reason;
  }
  return nullptr;
}

Qe_StitchShell::Qe_StitchShell(Qe_FaceTag* face) : shell_(tagOf(new SHELL(entityOf(face)))) {}

Qe_BaseStitchCreator::Qe_BaseStitchCreator(Qe_CocoonTagHandle cocoon,
                                           const Gk_ImportContext* context,
                                           KVORQelmBRepImporter* importer)
    : cocoon_(std::move(cocoon)), context_(context), importer_(importer) {}

Qe_FaceTag* Qe_BaseStitchCreator::CreateFace(const KVORIdentifier& sourceFace,
                                             KVORBRepExporter* source, bool makeG1) {
  const KVORGeometryExporter* geometry = geometryExporterOf(source);
  if (!geometry || !context_) return nullptr;

  auto* face = new FACE;
  markAsSheet(*face);
  Gk_BiLinMap map;
  // The map passed in here goes on to the pcurve importers, so the surface must be added before
  // the loops are copied.
  if (!tagOf(face)->addSurface(sourceFace, source, context_->GetMorph(), &map, makeG1)) {
    // The face is given up first, because the next call may raise an error and not return.
    face->lose();
    requireSourceSurface(*face, sourceFace, *source);
    return nullptr;
  }
  LoopCopier(*source, *geometry, context_->GetMorph(), map, *face).copyLoops(sourceFace);
  // Listed after its loops are copied, so an error on the way keeps an unfinished face out of
  // `MakeSheets`.
  faces_.push_back(tagOf(face));
  return tagOf(face);
}

Qe_BaseStitchCreator::Faces Qe_BaseStitchCreator::CreateSheets(const KVORIdentifier& sourceFace,
                                                               KVORBRepExporter* source) {
  Qe_TrimFaceCntl control(context_);
  if (!control.seed(sourceFace, source)) return {};
  AddFacesToFaceList(control.getSheets());
  return control.getSheets();
}

void Qe_BaseStitchCreator::AddFacesToFaceList(const Faces& faces) { faces_.appendAll(faces); }

void Qe_BaseStitchCreator::MakeSheets() {
  if (!cocoon_) return;
  // A face made in a block that failed is lost, and makes no sheet.
  std::erase_if(faces_, [](const Qe_FaceTag* face) { return entityOf(face)->is_lost(); });
  // An empty list goes to `bodyForEach`, which then gives no bodies; `oneBodyOf` would make a body
  // without lumps.
  const bool inOneBody = Qe_OptionDoc::AllSheetsInSingleBody.IsOn() && !faces_.empty();
  cocoon_->setBodyVector(inOneBody ? oneBodyOf(faces_) : bodyForEach(faces_));
  for (const Qe_BodyTag* body : cocoon_->extractSolids()) {
    for (Qe_VertexTag* vertex : body->getVertices()) vertex->minimizeReferals();
  }
}
