/*
 * Builds small kernel bodies and checks what the B-rep exporter and the tags beneath it answer
 * about them. In the exporter tests an entity goes into the document, preprocessing turns the
 * document's content into bodies, and the walk then goes by identifiers from body to shell, face,
 * loop, coedge, edge and vertex. Several tests change, delete or postprocess entities between
 * queries, so the order of calls is part of what they check. Others skip the exporter and call the
 * document, body, face, edge and vertex tags directly, often on bodies joined or damaged first.
 */
#include <gmock/gmock.h>

#include <thread>

#include "KVORQelmBRepExporter.h"
#include "kernel/attributes/collection.h"
#include "kernel/edits/make.h"
#include "kernel/geometry/entities.h"
#include "kernel/queries/boxes.h"
#include "kernel/state/options.h"
#include "kernel/topology/delete.h"
#include "kernel/topology/walk.h"
#include "model/capture.h"
#include "qe_bodyprocessor.h"
#include "qe_bodytag.h"
#include "qe_doctag.h"
#include "qe_edgetag.h"
#include "qe_facetag.h"
#include "qe_fixpcurve.h"
#include "qe_vertextag.h"
#include "support/kernel/builders.h"
#include "support/kernel/checks.h"
#include "toolkit/brep/brep_exporter_utils.h"
#include "toolkit/qelm/attrib_transfer.h"
#include "toolkit/qelm/qelm_document.h"
#include "toolkit/translation/converter.h"

namespace {

using testing::ElementsAre;
using testing::SizeIs;
using Walk = KVORBRepExporterUtils;
using Id = KVORIdentifier;
using GroupType = Qe_AttribTransfer::KVORQelmGroupType;

class Export : public testing::Test {
 protected:
  /// The document owns what a test makes.
  template <class T>
  T* keep(T* entity) {
    document.AppendNativeEntityList({entity});
    return entity;
  }

  /// Exports the document, and gives its first body.
  Id open() {
    // At least one entity has to be kept before this call, because DoPreProcess reports an empty
    // document as an error and at(0) needs a body to return. Further bodies are not preprocessed
    // here.
    EXPECT_EQ(exporter.DoPreProcess(), KVOR_RESULT_SUCCESS);
    const Id body = Walk::GetBodies(exporter).at(0);
    exporter.PreProcessBody(body);
    return body;
  }

  // The groups share the ID 7, so a test that expects two of them to stay apart also shows that an
  // equal ID does not join them.
  ZEQGROUP* group(GroupType type, const char* label, ENTITY* member) {
    ZEQGROUP* made = keep(new ZEQGROUP());
    Qe_AttribTransfer::setGroupType(made, type);
    Qe_AttribTransfer::setID(made, 7);
    Qe_AttribTransfer::setLabel(made, label);
    made->add_ent(member);
    return made;
  }

  KVORQelmDocument document;
  KVORQelmBRepExporter exporter{&document};
};

TEST_F(Export, ABlockWalksAsOneClosedShellWithOutwardNormals) {
  BODY* block = keep(build::box({0, 0, 0}, {1, 2, 3}));
  FACE* turned = build::firstFace(block);
  // Negating the plane and reversing the face's sense cancel out, so the face still points out of
  // the block. The normal check below holds for it only if the exporter's surface and orientation
  // flag agree.
  turned->geometry()->equation_for_update().negate();
  turned->set_sense(opposite(turned->sense()));

  const Id body = open();
  EXPECT_THAT(Walk::GetShellsFromBody(exporter, body), SizeIs(0));
  const KVORIdentifiers shells = Walk::Get3DShellsFromBody(exporter, body);
  ASSERT_THAT(shells, SizeIs(1));
  bool isOpen = true, isOuter = false;
  exporter.IsShellOpen(shells[0], isOpen);
  exporter.IsShellOuter(shells[0], isOuter);
  EXPECT_TRUE(!isOpen && isOuter);

  KVORGeometryExporter* geometry = nullptr;
  exporter.GetGeometryExporter(geometry);
  KVORHashList<Id> coedges, edges, vertices;
  ASSERT_THAT(Walk::GetFacesFromShell(exporter, shells[0]), SizeIs(6));
  for (const Id& face : Walk::GetFacesFromShell(exporter, shells[0])) {
    Id surface;
    bool forward = true;
    ASSERT_EQ(exporter.GetFaceSurface(face, surface), KVOR_RESULT_SUCCESS);
    ASSERT_EQ(exporter.GetFaceSurfaceOrientation(face, forward), KVOR_RESULT_SUCCESS);
    KVORPoint3D at, normal;
    geometry->GetSurfaceEvalAtParam(surface, {0, 0}, at, normal);
    // On a plane, the dot product of the normal with the vector from the block's centre is the
    // same at each point, so parameter (0, 0) serves even where it lies off the face. It is 0.5, 1
    // or 1.5 for an outward normal and negative for an inward one.
    EXPECT_GT(dot(normal, at - KVORPoint3D(0.5, 1, 1.5)) * (forward ? 1 : -1), 0.4);

    for (const Id& coedge :
         Walk::GetCoedgesFromLoop(exporter, Walk::GetLoopsFromFace(exporter, face).at(0))) {
      Id edge, vertex;
      exporter.GetEdgeFromCoedge(coedge, edge);
      for (const auto end :
           {&KVORBRepExporter::GetEdgeStartVertex, &KVORBRepExporter::GetEdgeEndVertex}) {
        (exporter.*end)(edge, vertex);
        EXPECT_THAT(Walk::GetEdgesFromVertex(exporter, vertex), SizeIs(3));
        vertices.add(vertex);
      }
      coedges.add(coedge);
      edges.add(edge);
    }
  }
  // Six faces with four coedges each give 24. Edges and corners are met repeatedly, but the hash
  // lists count equal identifiers once, so one entity has to yield the same identifier from each
  // face.
  EXPECT_THAT((std::array{coedges.count(), edges.count(), vertices.count()}),
              ElementsAre(24, 12, 8));

  exporter.PostProcessBody(body);
  EXPECT_EQ(Qe_DocumentTag::bodyCacheMap.count() + Qe_DocumentTag::shellCacheMap.count() +
                Qe_DocumentTag::lumpCacheMap.count(),
            0);
}

TEST_F(Export, AVoidIsNoOuterShellAndASheetLumpGivesAllItsShells) {
  BODY* hollow = keep(build::hollowBox({0, 0, 0}, {4, 4, 4}, 1));
  const Id body = open();
  bool outer = true;
  exporter.IsShellOuter(Walk::Get3DShellsFromBody(exporter, body).at(1), outer);
  EXPECT_FALSE(outer);

  // Postprocessing empties the caches of the first walk; without it, the queries after set_sides
  // could still answer for a solid.
  exporter.PostProcessBody(body);
  // One double-sided face is enough to make the whole lump a sheet: the body then reports no
  // lumps, and GetShellsFromBody gives both the outer shell and the void.
  build::firstFace(hollow)->set_sides(DOUBLE_SIDED);
  EXPECT_THAT(Walk::GetLumpsFromBody(exporter, body), SizeIs(0));
  EXPECT_THAT(Walk::GetShellsFromBody(exporter, body), SizeIs(2));
}

TEST_F(Export, LooseEntitiesAreWrappedAndAPointIsAnAcorn) {
  keep(new VERTEX(new APOINT({1, 2, 3})));
  keep(build::edge(straight({0, 0, 0}, {1, 0, 0}), {0, 2}));
  const Id point = open();
  const Id line = Walk::GetBodies(exporter).at(1);

  EXPECT_THAT(Walk::GetWiresFromBody(exporter, point), SizeIs(0));
  EXPECT_EQ(Walk::GetVerticesFromAcorn(exporter, Walk::GetAcornsFromBody(exporter, point).at(0))
                .at(0)
                .GetClassName(),
            "VERTEX");
  EXPECT_THAT(Walk::GetAcornsFromBody(exporter, line), SizeIs(0));
  EXPECT_EQ(Walk::GetEdgesFromWire(exporter, Walk::GetWiresFromBody(exporter, line).at(0))
                .at(0)
                .GetClassName(),
            "EDGE");
  for (const ENTITY* root : *document.GetNativeEntityList()) EXPECT_TRUE(is_BODY(root));
}

TEST_F(Export, IsoLinesStopAtAHole) {
  keep(build::sheet({build::rectangle(0, 0, 4, 4), build::rectangle(1.5, 1.5, 2.5, 2.5, true)}));
  const Id face =
      Walk::GetFacesFromShell(exporter, Walk::GetShellsFromBody(exporter, open()).at(0)).at(0);

  int count = 0;
  double* segments = nullptr;
  EXPECT_EQ(exporter.GetIsoParameterLinesFromFace(face, true, 0, count, segments),
            KVOR_RESULT_FAILURE);
  // The count is of segments, not of the lines asked for, and each segment takes three doubles.
  // The lines stand at 1, 2 and 3; the hole from 1.5 to 2.5 cuts only the one at 2, so 4 segments
  // give 12 numbers.
  ASSERT_EQ(exporter.GetIsoParameterLinesFromFace(face, true, 3, count, segments),
            KVOR_RESULT_SUCCESS);
  // Each line is (its constant parameter, where it starts, where it ends): three lines at the
  // quarters of the face, the middle one broken by the hole.
  const std::vector<double> lines(segments, segments + 3 * count);
  EXPECT_THAT(lines, testing::Pointwise(testing::DoubleNear(1e-6), {1.0, 0.0, 4.0, 2.0, 0.0, 1.5,
                                                                    2.0, 2.5, 4.0, 3.0, 0.0, 4.0}));
  exporter.ReleaseIsoParameterLinesFromFace(segments);
}

TEST_F(Export, EveryThreadGetsTheOneCurveUntilItIsReleased) {
  const Id edge(edgesOf(keep(build::cylinder(1, 2)))[0]);
  open();
  KVORIdentifiers curves(8);
  {
    // Each thread writes to its own element. A jthread joins when it is destroyed, so the inner
    // block makes sure that all eight answers are written before the first check reads them.
    std::vector<std::jthread> threads;
    for (Id& curve : curves) threads.emplace_back([&] { exporter.GetEdgeCurve(edge, curve); });
  }
  ASSERT_TRUE(curves[0].IsValid());
  EXPECT_THAT(curves, testing::Each(curves[0]));

  exporter.ReleaseGeometryOfTopology(edge, KVORReleaseKind::EdgeCurve);
  exporter.GetEdgeCurve(edge, curves[1]);
  EXPECT_NE(curves[1], curves[0]);
}

TEST_F(Export, BadQuestionsGetTheirCodes) {
  EXPECT_EQ(KVORQelmBRepExporter(nullptr).DoPreProcess(), KVOR_RESULT_NO_KERNEL_DOCUMENT);
  KVORQelmDocument empty;
  EXPECT_EQ(KVORQelmBRepExporter(&empty).DoPreProcess(), KVOR_RESULT_NOTHING_TRANSLATED);

  BODY* block = keep(build::box({0, 0, 0}, {1, 1, 1}));
  const Id body = open();
  const Id shell(shellsOf(block)[0]), face(facesOf(block)[0]);
  Id out;
  int count = -1;
  EXPECT_EQ(exporter.GetBodyAt(1, out), KVOR_RESULT_FAILURE);
  EXPECT_EQ(exporter.GetLumpFromBodyAt(body, -1, out), KVOR_RESULT_FAILURE);
  EXPECT_EQ(exporter.GetFaceFromShellAt(shell, 6, out), KVOR_RESULT_FAILURE);
  EXPECT_EQ(exporter.GetEdgeCurve({}, out), KVOR_RESULT_INVALID_IDENTIFIER);
  EXPECT_EQ(exporter.GetNumberOfLoopsFromFace({}, count), KVOR_RESULT_INVALID_IDENTIFIER);

  // The identifiers outlive the entities. The face's loop count then still reports success but
  // writes nothing, while the body's lump count fails, so success alone does not tell a caller
  // that the output was set.
  api_del_entity(block);
  EXPECT_EQ(exporter.GetNumberOfLoopsFromFace(face, count), KVOR_RESULT_SUCCESS);
  EXPECT_EQ(exporter.GetNumberOfLumpsFromBody(body, count), KVOR_RESULT_FAILURE);
  EXPECT_TRUE(count == -1 && !out.IsValid());
}

TEST_F(Export, AnIdentifierOfTheWrongKindIsAnsweredAsAMissingEntity) {
  BODY* block = keep(build::box({0, 0, 0}, {1, 1, 1}));
  const Id body = open();
  const Id face(facesOf(block)[0]), edge(edgesOf(block)[0]), loop(facesOf(block)[0]->loop());
  int count = -1;
  Id out;
  // The code depends on the call: counting loops or coedges and asking for a vertex point succeed
  // without writing, while the lump and wire-edge counts and the curve and surface queries fail.
  EXPECT_EQ(exporter.GetNumberOfLumpsFromBody(face, count), KVOR_RESULT_FAILURE);
  EXPECT_EQ(exporter.GetNumberOfLoopsFromFace(edge, count), KVOR_RESULT_SUCCESS);
  EXPECT_EQ(exporter.GetNumberOfCoedgesFromLoop(body, count), KVOR_RESULT_SUCCESS);
  EXPECT_EQ(exporter.GetNumberOfEdgesFromWire(loop, count), KVOR_RESULT_FAILURE);
  EXPECT_EQ(exporter.GetEdgeCurve(face, out), KVOR_RESULT_FAILURE);
  EXPECT_EQ(exporter.GetFaceSurface(edge, out), KVOR_RESULT_FAILURE);
  EXPECT_EQ(exporter.GetVertexPoint(edge, out), KVOR_RESULT_SUCCESS);
  EXPECT_EQ(exporter.PreProcessBody(face), KVOR_RESULT_SUCCESS);
  EXPECT_EQ(exporter.PostProcessBody(face), KVOR_RESULT_FAILURE);
  EXPECT_TRUE(count == -1 && !out.IsValid());
  EXPECT_TRUE(checksClean(block));
}

TEST_F(Export, MembersOfSelectionSetsAndOfNestedCollectionsAreLinked) {
  BODY* block = keep(build::box({0, 0, 0}, {1, 1, 1}));
  const std::vector<FACE*> faces = facesOf(block);
  auto* inner = new ZEQCOLLECTION();
  inner->add_ent(faces[1]);
  auto* middle = new ZEQCOLLECTION();
  middle->add_ent(inner);
  middle->add_ent(faces[2]);
  keep(new ZEQCOLLECTION())->add_ent(middle);
  group(GroupType::SelectionSet, "Chosen", faces[0])->add_ent(inner);
  group(GroupType::Layer, "Hidden", faces[3]);

  KVORQelmDocument target;
  KVORConverter converter;
  ASSERT_EQ(converter.Export(
                document, kKVORRepTypeBRep,
                [](KVORExportRepresentation&) { return KVOR_RESULT_SUCCESS; }, &target),
            KVOR_RESULT_SUCCESS);
  std::vector<const void*> linked;
  for (const Id& link : target.GetRepLinker()->GetAllTargets()) {
    EXPECT_EQ(link.GetClassName(), "ENTITY");
    linked.push_back(link.GetNativeEntity());
  }
  // Both inner and faces[1] can be reached through the set and through the collections, yet each
  // is linked once. The layer adds no link for faces[3], and middle is not linked although its
  // members are.
  EXPECT_THAT(linked, testing::UnorderedElementsAre(faces[0], inner, faces[1], faces[2]));
}

TEST_F(Export, LayersAndFiltersOfOneNameMergeAndFollowTheirCopies) {
  const auto faces = facesOf(keep(build::box({0, 0, 0}, {1, 1, 1})));
  ZEQGROUP* roof = group(GroupType::Layer, "Roof", faces[0]);
  group(GroupType::Layer, "ROOF", faces[1]);
  ZEQGROUP* unnamed = group(GroupType::Layer, "", faces[2]);
  ZEQGROUP* filter = group(GroupType::LayerFilter, "All", roof);
  group(GroupType::LayerFilter, "All", unnamed);

  Qe_DocumentTag tag(&document);
  // Groups of one type merge into the first with the same label, and layer labels match regardless
  // of case: roof takes over the face of "ROOF" and ends with 2 members. The remaining filter
  // holds roof and unnamed.
  tag.GetBRepEntities();
  EXPECT_THAT(tag.GetLayers(), ElementsAre(roof, unnamed));
  EXPECT_THAT(tag.GetLayerFilters(), ElementsAre(filter));
  EXPECT_TRUE(roof->count() == 2 && filter->count() == 2);

  const Id source(&tag);
  document.GetRepLinker()->AddLink(source, Id(faces[0]));
  ZEQGROUP* copy = keep(new ZEQGROUP());
  KVOROldToNewMapping mapping;
  mapping.Add(unnamed, copy);
  mapping.Add(faces[0], faces[5]);
  KVOROldToNewMapping::Replacements replacements;
  // Find fills the list of replacements and Replace applies it, both to the layers and to the link
  // targets. The mapping does not name roof, so it stays.
  tag.Find(mapping, replacements);
  tag.Replace(replacements);
  EXPECT_THAT(tag.GetLayers(), ElementsAre(roof, copy));
  EXPECT_THAT(document.GetRepLinker()->GetTargets(source), ElementsAre(Id(faces[5])));
}

TEST(DocumentTag, PutsBackTheKernelSettingsThatATranslationChanges) {
  const bool before = option_is_on("new_pcurve");
  save_info().set_units(10);
  {
    // The tag has to exist before the settings change, since they are put back when it is
    // destroyed at the end of the block. Setting the option to the opposite of its current value
    // makes the test work from either state.
    const Qe_DocumentTag tag(nullptr);
    KVOROptions options;
    options.AddOption("UseNewPCurve", !before);
    Qe_DocumentTag::SetRequiredOptionsOfKernel(options);
    save_info().set_units(1);
    EXPECT_NE(option_is_on("new_pcurve"), before);
  }
  EXPECT_EQ(option_is_on("new_pcurve"), before);
  EXPECT_EQ(save_info().units(), 10);
}

/// Two unit cubes, the second moved by `offset`, that share whatever corners coincide.
BODY* touchingCubes(const ZEQvector& offset) {
  std::vector<ZEQposition> points;
  std::vector<build::Facet> facets;
  for (const ZEQvector& shift : {ZEQvector(0, 0, 0), offset}) {
    // The bits of the number are x, y and z: 6 is binary 110, so x = 0, y = 1, z = 1. Reusing a
    // point already in the list is what joins the cubes: an offset of (1, 1, 0) leaves 14 points
    // of 16, and (1, 1, 1) leaves 15.
    const auto corner = [&](int bits) {
      const ZEQposition p = ZEQposition(bits & 1, bits >> 1 & 1, bits >> 2) + shift;
      if (std::ranges::find(points, p) == points.end()) points.push_back(p);
      return static_cast<int>(std::ranges::find(points, p) - points.begin());
    };
    // Corners run counter-clockwise seen from outside, so the facet normals point outwards. The
    // first facet, 0, 2, 3, 1, goes along +y and then +x, and so faces -z.
    constexpr int kFaces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                  {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& [a, b, c, d] : kFaces)
      facets.push_back({{corner(a), corner(b), corner(c), corner(d)}});
  }
  return build::polyhedron(points, facets);
}

using Tags = Export;

TEST_F(Tags, TouchingCubesAreClassifiedAndComeApart) {
  using enum Qe_BodyTag::NonManifoldType;
  for (const auto& [offset, kind] :
       {std::pair{ZEQvector(1, 1, 0), Edges}, {ZEQvector(1, 1, 1), Vertices}}) {
    Qe_BodyTag* body = tagOf(touchingCubes(offset));
    EXPECT_EQ(body->isNonManifold(), kind);
    const Qe_BodyTags pieces = Qe_BodyProcessor::getManifoldBodies({body});
    EXPECT_THAT(pieces, SizeIs(2));
    for (Qe_BodyTag* piece : pieces) {
      EXPECT_EQ(piece->getNumberOfFaces(), 6);
      EXPECT_TRUE(checksClean(keep(entityOf(piece))));
    }
  }
}

TEST(ExportOfTouchingCubes, GivesTwoBodiesOnlyWhenTheirEdgeMayBeUnstitched) {
  for (const bool unstitch : {true, false}) {
    KVORQelmDocument document;
    document.AppendNativeEntityList({touchingCubes({1, 1, 0})});
    KVORConverter converter;
    converter.AddOption("UnstitchNMEdge", unstitch);
    model::Model result;
    const auto capture = [&](KVORExportRepresentation& representation) {
      result = model::capture(static_cast<KVORBRepExporter&>(representation));
      return KVOR_RESULT_SUCCESS;
    };
    EXPECT_EQ(converter.Export(document, kKVORRepTypeBRep, capture), KVOR_RESULT_SUCCESS);
    EXPECT_THAT(result.bodies, SizeIs(unstitch ? 2 : 1));
  }
}

TEST_F(Tags, AVertexKeepsOneEdgeForEachFan) {
  for (VERTEX* vertex : verticesOf(keep(touchingCubes({1, 1, 1})))) {
    // At the shared corner the cubes meet in no common edge or face, which makes two separate
    // fans.
    const int fans = same_point(vertex->position(), {1, 1, 1}) ? 2 : 1;
    // Storing all edges on the vertex first gives minimizeReferals something to remove. One
    // reference per fan is left, and from it the tag still reaches that fan's three edges and
    // three faces.
    for (Qe_EdgeTag* edge : tagOf(vertex)->getEdges()) vertex->add_edge(entityOf(edge));
    tagOf(vertex)->minimizeReferals();
    EXPECT_EQ(vertex->count_edges(), fans);
    EXPECT_EQ(tagOf(vertex)->getNumberOfEdges(), 3 * fans);
    EXPECT_THAT(tagOf(vertex)->getFaces(), SizeIs(3 * fans));
  }
}

TEST_F(Tags, AnEdgeGetsItsCurveBackFromItsFaces) {
  BODY* cube = keep(build::box({0, 0, 0}, {1, 1, 1}));
  for (EDGE* edge : edgesOf(cube)) {
    edge->set_geometry(nullptr);
    ASSERT_TRUE(RecomputeEdgeCurveFromFaces(edge));
    EXPECT_NEAR(edge->length(), 1, 1e-9);
  }
  EXPECT_TRUE(checksClean(cube));
}

TEST_F(Tags, AConeFaceGainsOneApexLoop) {
  FACE* face = build::firstFace(keep(build::cone(1, 2, build::Seams::without)));
  std::vector<LOOP*> loops = loopsOf(face);
  const auto apexLoop = std::ranges::find_if(
      loops, [](const LOOP* loop) { return !loop->start()->edge()->geometry(); });
  LOOP* removed = *apexLoop;
  loops.erase(apexLoop);
  set_loops(*face, loops);
  removed->set_face(nullptr);
  removed->set_next(nullptr);
  api_del_entity(removed);

  // The second call has to find the apex loop already there and add nothing, so the base and the
  // apex make 2 both times.
  for (int call = 0; call < 2; ++call) {
    tagOf(face)->AddLoopAtConicalFaceApex();
    EXPECT_EQ(tagOf(face)->getNumberOfLoops(), 2);
  }
  EXPECT_TRUE(same_point(face->loop()->start()->start()->position(), {0, 0, 2}));
  EXPECT_TRUE(checksClean(face));
}

TEST_F(Tags, PCurvesAreAddedOrMappedOntoTheirCoedges) {
  BODY* sheet = keep(build::patch(build::wave(), {ZEQinterval(0.1, 0.9), ZEQinterval(0.2, 0.7)}));
  const std::vector<COEDGE*> coedges = coedgesOf(sheet);
  // Coedge 0 has to get a new curve. The other three keep theirs, but on the range 5 to 9, which
  // no longer fits their edges and has to be mapped back.
  coedges[0]->set_geometry(nullptr);
  for (const int i : {1, 2, 3}) coedges[i]->geometry()->equation_for_update().reparam({5, 9});

  for (EDGE* edge : edgesOf(sheet)) Qe_FixPCurve::FixPCurveOnParametricSurface(edge);
  EXPECT_TRUE(coedges[0]->geometry());
  EXPECT_TRUE(checksClean(sheet));
}

}  // namespace
