/*
 * Builds the kernel bodies of one source body from its lumps, its shells or its loose faces and
 * leaves them in the cocoon. Each way first makes the linked topology, then gives it geometry,
 * then gathers the faces into bodies, and last passes on attributes and removes faces that got no
 * surface. The pair sets are keyed by source identifier, so an edge or vertex shared by several
 * faces is made once and found again afterwards. The whole build runs in one block: an error at
 * any step drops all bodies of the cocoon and notes the loss.
 */
#include "KVORQelmBRepCreator.h"

#include <algorithm>
#include <sstream>

#include "KVORQelmAdmittedGaps.h"
#include "KVORQelmPairFixer.h"
#include "kernel/geometry/entities.h"
#include "kernel/state/api_block.h"
#include "kernel/state/outcome.h"
#include "kernel/topology/walk.h"
#include "qe_export_steps.h"
#include "qe_value_types.h"
#include "toolkit/base/scope_exit.h"
#include "toolkit/brep/brep_exporter_utils.h"
#include "toolkit/brep/geometry_exporter.h"
#include "toolkit/events/events.h"
#include "toolkit/qelm/option_doc.h"

namespace {

using Source = KVORBRepExporterUtils;

constexpr const char* kSheetFaceWithoutGeometry =
    "FACE with NULL geometry found. removing it from body it.";

/// Fails the build, so that its block undoes the body: a body is delivered whole or not at all.
[[noreturn]] void failBody(const char* why) { sys_error(API_FAILED, why); }

}  // namespace

KVORQelmBRepCreator::KVORQelmBRepCreator(KVORBRepExporter& exporter, Gk_ImportContext& context,
                                         KVORQelmBRepImporter& importer)
    : exporter_(exporter),
      context_(context),
      importer_(importer),
      transfer_(&importer, exporter),
      faces_(*this, exporter),
      loops_(*this, exporter),
      coedges_(*this, exporter),
      edges_(*this, exporter),
      vertices_(*this, exporter) {
  // `geometry_` can stay null. `PositionOf` and the `BuildGeometry` methods of the pairs test for
  // that and then leave their entities without geometry.
  exporter.GetGeometryExporter(geometry_);
}

// Looks for a known face first, so its loops are tested only until it is made. A face that is
// turned down is not recorded, and asking for it again tests and warns again.
FACE* KVORQelmBRepCreator::FindOrCreateFace(const KVORIdentifier& face) {
  if (FACE* known = faces_.find(face)) return known;
  if (HasValidLoops(face)) return faces_.findOrCreate(face);
  KVORWarningEvent::Fire("FACE with zero valid loops found, removing it from body.");
  return nullptr;
}

LOOP* KVORQelmBRepCreator::FindOrCreateLoop(const KVORIdentifier& loop) {
  if (IsLoopValid(loop)) return loops_.findOrCreate(loop);
  KVORWarningEvent::Fire("Invalid loop found, removing it from face.");
  return nullptr;
}

VERTEX* KVORQelmBRepCreator::FindOrCreateVertex(const KVORIdentifier& vertex) {
  return vertex.IsValid() ? vertices_.findOrCreate(vertex) : nullptr;
}

// Without `create` this is a plain lookup, and null means that this build has made no such coedge.
COEDGE* KVORQelmBRepCreator::FindOrCreateCoedge(const KVORIdentifier& coedge, bool create) {
  return create ? coedges_.findOrCreate(coedge) : coedges_.find(coedge);
}

EDGE* KVORQelmBRepCreator::FindOrCreateEdge(const KVORIdentifier& edge, bool create) {
  if (!edge.IsValid()) return nullptr;
  return create ? edges_.findOrCreate(edge) : edges_.find(edge);
}

// A face without loops is valid, as a closed surface such as a full sphere needs no boundary. With
// loops, one valid loop is enough: of a valid and an invalid one, the face is kept and
// `FindOrCreateLoop` later drops the invalid one.
bool KVORQelmBRepCreator::HasValidLoops(const KVORIdentifier& face) const {
  const KVORIdentifiers loops = Source::GetLoopsFromFace(exporter_, face);
  return loops.empty() ||
         std::ranges::any_of(loops, [this](auto& loop) { return IsLoopValid(loop); });
}

bool KVORQelmBRepCreator::IsLoopValid(const KVORIdentifier& loop) const {
  return Source::IsLoopValid(exporter_, loop);
}

// Empty only when there is no geometry exporter. A vertex out of reach does not return at all: the
// error ends the build and with it the body.
std::optional<ZEQposition> KVORQelmBRepCreator::PositionOf(const KVORIdentifier& vertex) const {
  if (!geometry_) return std::nullopt;
  KVORIdentifier sourcePoint;
  exporter_.GetVertexPoint(vertex, sourcePoint);
  KVORPoint3D point;
  geometry_->GetCartesianPointData(sourcePoint, point);
  // Reach is tested after the morph, whereas the warning prints the source's coordinates. Under a
  // scale of 1000, a vertex at x = 5 is tested at 5000 but reported at 5.
  const ZEQposition position = Qe_Pt3(context_.GetMorph().mapPosition(point)).position();
  if (!position.within_reach()) {
    std::ostringstream warning;
    warning << "VERTEX at (" << point.x << ", " << point.y << ", " << point.z
            << ") lies beyond the reach of measurement, removing the body.";
    KVORWarningEvent::Fire(warning.str().c_str());
    sys_error(API_BAD_GEOMETRY, "a vertex lies beyond reach");
  }
  return position;
}

double KVORQelmBRepCreator::AdmittedGapOfEdge(const KVORIdentifier& edge) const {
  return KVORQelmAdmittedEdgeGap(exporter_, edge, context_.GetMorph());
}

VERTEX* KVORQelmBRepCreator::NewVertex(const KVORIdentifier& vertex) const {
  return KVORQelmNewVertex(exporter_, vertex, context_.GetMorph());
}

void KVORQelmBRepCreator::ImportAliasAttributes(const KVORIdentifier& source, ENTITY* entity) {
  if (!GetAttributeExporter()) return;
  // One lock spans both calls, because `aliases_` is shared by all pairs and an import relies on
  // the exporter set just before it.
  const KVORMutex::LockGuard_t lock(aliasMutex_);
  aliases_.SetSourceAttributeExporter(GetAttributeExporter());
  aliases_.Import(source, entity);
}

// A source without faces ends the build early but successfully: no body is made and none is noted
// as lost.
void KVORQelmBRepCreator::CreateFromLumps(const KVORIdentifier& source) {
  RunBuilder([&] {
    const KVORIdentifiers faces =
        Source::GetFacesFromShells(exporter_, Source::Get3DShellsFromBody(exporter_, source));
    if (faces.empty()) return;
    CreateTopology(faces);
    CreateGeometry(source);

    std::vector<LUMP*> lumps;
    for (const KVORIdentifier& sourceLump : Source::GetLumpsFromBody(exporter_, source)) {
      for (const KVORIdentifier& volume : Source::GetVolumesFromLump(exporter_, sourceLump)) {
        // Each volume becomes a lump of its own. A source lump with two volumes is therefore
        // entered twice, and both kernel lumps later receive its attributes.
        lumps_.emplace_back(sourceLump, lumps.emplace_back(new LUMP()));
        CreateVolumeShells(volume, *lumps.back());
      }
    }
    FinishBody(source, lumps, kFaceWithoutGeometryWarning);
  });
}

void KVORQelmBRepCreator::CreateFromShells(const KVORIdentifier& source) {
  RunBuilder([&] {
    const KVORIdentifiers shells = Source::GetShellsFromBody(exporter_, source);
    const KVORIdentifiers faces = Source::GetFacesFromShells(exporter_, shells);
    if (faces.empty()) return;
    CreateTopology(faces);
    CreateGeometry(source);

    std::vector<LUMP*> lumps;
    for (const KVORIdentifier& shell : shells) {
      // An empty shell is passed over, as it would otherwise leave a lump without faces in the
      // body.
      if (Source::GetNumberOfFacesInShells(exporter_, {shell}) == 0) continue;
      lumps.push_back(new LUMP(CreateShellFaces(shell, Sides::Double)));
    }
    FinishBody(source, lumps, kSheetFaceWithoutGeometry);
  });
}

void KVORQelmBRepCreator::CreateFromFaces(const KVORIdentifier& source) {
  RunBuilder([&] {
    const KVORIdentifiers faces = Source::GetFacesFromBody(exporter_, source);
    if (faces.empty()) return;
    CreateTopology(faces);
    CreateGeometry(source);
    LinkVertexEdges();

    // Bodies are put together from the loose faces only when the source has no lumps.
    // `createFromFaceData` may yield several, and each gets the alias attributes of the one source
    // body.
    if (Source::GetLumpsFromBody(exporter_, source).empty()) {
      KVORDynamicArray<Qe_FaceTag*> made;
      for (const KVORIdentifier& face : faces) made.push_back(tagOf(FindFace(face)));
      bodyControl_.createFromFaceData(made, /*separate=*/false);
      for (Qe_BodyTag* body : GetCocoon()->extractSolids())
        ImportAliasAttributes(source, entityOf(body));
    }
    FinishVerticesLumpsBodies(source);
    MinimizeVertexReferals();
    RemoveFacesWithoutGeometry(kSheetFaceWithoutGeometry);
  });
}

// The phase is closed after a failed build too, since the block in `BuildInto` turns a kernel
// error into an outcome.
void KVORQelmBRepCreator::RunBuilder(const std::function<void()>& build) {
  Qe_OptionDoc::ImportPhase.setMax(Gk_ProgressPhase::kUnknown);
  BuildInto(*GetCocoon(), build);
  Qe_OptionDoc::ImportPhase.setOver();
}

void KVORQelmBRepCreator::BuildInto(Qe_CocoonTag& cocoon, const std::function<void()>& build) {
  bool built = false;
  // Runs on every way out, an exception included. `built` turns true only after the block has
  // succeeded; until then the cocoon's bodies may point to undone entities, so the list is
  // emptied.
  const KVORScopeExit dropUndoneBodies([&] {
    if (built) return;
    cocoon.setBodyVector({});
    importer_.NoteLostBody();
  });
  built = apiBlock(build).ok();
}

void KVORQelmBRepCreator::CreateTopology(const KVORIdentifiers& faces) {
  // Every coedge exists before the first edge looks for its own.
  for (const KVORIdentifier& face : faces) FindOrCreateFace(face);

  // An edge between two faces is reached through two coedges: the first makes it, the second finds
  // it in `edges_`.
  for (const KVORIdentifier& face : faces) {
    for (const KVORIdentifier& loop : Source::GetLoopsFromFace(exporter_, face)) {
      for (const KVORIdentifier& coedge : Source::GetCoedgesFromLoop(exporter_, loop)) {
        KVORIdentifier edge;
        exporter_.GetEdgeFromCoedge(coedge, edge);
        FindOrCreateEdge(edge, true);
      }
    }
  }
}

// The order matters: pcurves are converted against the surface of their face, so the face job goes
// first, and the edge job follows once the pcurves it may adjust are there.
void KVORQelmBRepCreator::CreateGeometry(const KVORIdentifier& body) {
  const int layer = transfer_.LayerOf(body);

  // A failure is only remembered here. The edge job still runs, so the bad items of both jobs are
  // reported before the body is given up.
  KVORResult made =
      KVORQelmFaceCreationJob(*this, faces_, layer, transfer_.LayerNameOf(body)).Run();
  if (Qe_OptionDoc::UseDefaultGeomImporter.IsOn() && geometry_) CreatePCurves();
  Qe_OptionDoc::ImportSurfacePhase.setOver();

  FinishLoops();

  made &= KVORQelmEdgeCreationJob(*this, edges_, layer).Run();
  // Comes after the surfaces, because `ConvertSurface` sets the sense of the face outright and
  // would overwrite an earlier reversal.
  for (const KVORQelmFacePair& face : faces_) face.Reverse();
  Qe_OptionDoc::ImportCurvePhase.setOver();
  // The jobs have said which of their items failed.
  if (made.IsFailure()) failBody("an item of the body could not be made");
}

void KVORQelmBRepCreator::CreatePCurves() {
  for (const KVORQelmCoedgePair& coedge : coedges_) {
    coedge.BuildGeometry();
    exporter_.ReleaseGeometryOfTopology(coedge.GetIdentifier(), KVORReleaseKind::CoedgePCurve);
  }
}

void KVORQelmBRepCreator::FinishLoops() {
  const Gk_ObsWraper observer = context_.FetchObserver("Loop");
  for (const KVORQelmLoopPair& pair : loops_) {
    const KVORIdentifier& source = pair.GetIdentifier();
    // Gives a degenerate loop its edge before observers and attributes see the loop. That edge is
    // not entered in `edges_`, so the edge job does not look for a source curve for it.
    pair.BuildGeometry();
    transfer_.AttributesWithoutLayer(pair.GetEntity(), source);
    observer.setEntityCallback(source.GetNativeEntity(), pair.GetEntity());
    transfer_.Announce(pair.GetEntity(), source, KVORBRepExporter::KVORBRepTypeLoop);
    exporter_.ReleaseGeometryOfTopology(source, KVORReleaseKind::Loop);
  }
}

void KVORQelmBRepCreator::CreateVolumeShells(const KVORIdentifier& volume, LUMP& lump) {
  std::vector<SHELL*> shells;
  for (const KVORIdentifier& shell : Source::GetShellsFromVolume(exporter_, volume)) {
    shells.push_back(CreateShellFaces(shell, Sides::Single));
  }
  set_shells(lump, shells);
}

SHELL* KVORQelmBRepCreator::CreateShellFaces(const KVORIdentifier& source, Sides sides) {
  auto* shell = new SHELL();
  std::vector<FACE*> faces;
  // A face goes to the first shell that lists it; a later shell that lists it too goes without.
  // Faces refused earlier are not found and are skipped.
  for (const KVORIdentifier& sourceFace : Source::GetFacesFromShell(exporter_, source)) {
    FACE* face = FindFace(sourceFace);
    // A face that the source lists twice would close the chain into a ring.
    if (!face || face->shell()) continue;
    if (sides == Sides::Double) {
      face->set_sides(DOUBLE_SIDED);
      face->set_cont(BOTH_OUTSIDE);
    }
    face->set_shell(shell);
    faces.push_back(face);
  }
  set_faces(*shell, faces);
  return shell;
}

void KVORQelmBRepCreator::FinishBody(const KVORIdentifier& source, const std::vector<LUMP*>& lumps,
                                     const char* noGeometryWarning) {
  auto* body = new BODY();
  set_lumps(*body, lumps);
  // The body has to be in the cocoon before the steps below, which find their bodies through
  // `extractSolids`.
  GetCocoon()->insertSolids(tagOf(body));
  ImportAliasAttributes(source, body);
  FinishVerticesLumpsBodies(source);
  LinkVertexEdges();
  MinimizeVertexReferals();
  RemoveFacesWithoutGeometry(noGeometryWarning);
}

void KVORQelmBRepCreator::FinishVerticesLumpsBodies(const KVORIdentifier& sourceBody) {
  const int layer = transfer_.LayerOf(sourceBody);

  const Gk_ObsWraper vertexObserver = context_.FetchObserver("Vertex");
  // Covers the vertices that stand for a source vertex. One that `Bound` makes for an edge without
  // vertices is not in this set and has no source to take attributes from.
  for (const KVORQelmVertexPair& pair : vertices_) {
    const KVORIdentifier& source = pair.GetIdentifier();
    VERTEX* vertex = pair.GetEntity();
    transfer_.Attributes(vertex, source);
    transfer_.Announce(vertex, source, KVORBRepExporter::KVORBRepTypeVertex);
    transfer_.Identity(vertex, source, KVORQelmIdentityBit::Vertices);
    transfer_.Layer(vertex, source, layer);
    vertexObserver.setEntityCallback(source.GetNativeEntity(), vertex);
  }

  const Gk_ObsWraper lumpObserver = context_.FetchObserver("Lump");
  // Filled by `CreateFromLumps`; for the other two ways of building, this loop has nothing to do.
  for (const auto& [source, lump] : lumps_) {
    transfer_.AttributesWithoutLayer(lump, source);
    lumpObserver.setEntityCallback(source.GetNativeEntity(), lump);
  }

  const Gk_ObsWraper bodyObserver = context_.FetchObserver("TplgyBody");
  for (Qe_BodyTag* tag : GetCocoon()->extractSolids()) {
    BODY* body = entityOf(tag);
    transfer_.Attributes(body, sourceBody);
    transfer_.Material(body, sourceBody);
    transfer_.ValidationProperties(body, sourceBody);
    transfer_.Layer(body, sourceBody);
    bodyObserver.setEntityCallback(sourceBody.GetNativeEntity(), body);
    transfer_.Announce(body, sourceBody, KVORBRepExporter::KVORBRepTypeBody);
  }
}

void KVORQelmBRepCreator::LinkVertexEdges() {
  for (const KVORQelmVertexPair& pair : vertices_) {
    for (const KVORIdentifier& source :
         Source::GetEdgesFromVertex(exporter_, pair.GetIdentifier())) {
      // Only looks the edge up. The source vertex may also belong to edges outside the faces built
      // here, and those must not be created at this late point.
      if (EDGE* edge = FindOrCreateEdge(source, false)) pair.GetEntity()->add_edge(edge);
    }
  }
}

// Called after `LinkVertexEdges`, so that it sees all the edges recorded at a vertex.
void KVORQelmBRepCreator::MinimizeVertexReferals() {
  for (const KVORQelmVertexPair& pair : vertices_)
    bodyControl_.minimizeVertexReferals(tagOf(pair.GetEntity()));
}

// Of three faces, one without a surface is removed and the body goes on with two. If none is left,
// the build fails, and `BuildInto` then drops all bodies of the cocoon, not just this one.
void KVORQelmBRepCreator::RemoveFacesWithoutGeometry(const char* warning) {
  for (Qe_BodyTag* body : GetCocoon()->extractSolids()) {
    RemoveFacesWithNoGeometry(entityOf(body), warning);
    if (!facesOf(entityOf(body)).empty()) continue;
    KVORWarningEvent::Fire("BODY has no face left, removing it.");
    failBody("no face of the body could be made");
  }
}
