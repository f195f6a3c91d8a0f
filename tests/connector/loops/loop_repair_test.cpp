/*
 * Builds small sheets, polyhedra and curved patches whose loops run the wrong way or are gathered
 * in the wrong face, repairs them, and compares the areas and senses that come out. Two repairs
 * are driven: Qe_RepairLoops, which classifies loops into regions and then mends from that same
 * input, and KVORQelmLoopRepair, which works on a body directly. Areas tell whether a loop ended
 * up as an outline or a hole, while senses tell whether anything was turned at all. Both repairs
 * edit the body in place, so reference values are taken before they run or from a separate body.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "../../../connector/xqelm2k_xqelm_util.m/LocalInterfaces/qe_loopcontainment.h"
#include "KVORQelmLoopRepair.h"
#include "kernel/geometry/entities.h"
#include "kernel/queries/loops.h"
#include "kernel/queries/measure.h"
#include "kernel/topology/walk.h"
#include "support/kernel/builders.h"
#include "support/kernel/checks.h"
#include "support/kernel/scratch.h"

namespace {

using RepairLoops = ScratchEntities;
using LoopRepair = ScratchEntities;
using LoopRepairByFace = ScratchEntities;

using build::firstFace;
using build::rectangle;
using Areas = std::vector<double>;
constexpr bool kClockwise = true;
const ZEQunit_vector kZ(0, 0, 1);

// Keeps the order the repair depends on: classify fills the input that repair then works from. The
// input is returned so that a test can read its regions and its good and failed faces. A refusal
// by canBeRepaired fails the test but does not stop the calls after it.
template <class Entity>
Qe_FaceRepairInput repairLoops(Entity* entity) {
  Qe_RepairLoops repair(tagOf(entity));
  Qe_FaceRepairInput input;
  EXPECT_TRUE(repair.canBeRepaired());
  repair.classify(input);
  repair.repair(input);
  return input;
}

/// Ascending, to four decimals.
Areas areasOf(const BODY* body) {
  Areas areas;
  // Rounding lets measured areas be compared exactly with plain numbers: 63.99999 becomes 64.
  for (const FACE* face : facesOf(body))
    areas.push_back(std::round(1e4 * ent_area_prop(face)) / 1e4);
  // A repair can split faces off, so the order of the faces is no basis for comparison.
  std::ranges::sort(areas);
  return areas;
}

// Lists the faces first and the coedges after them. Equal lists therefore also mean that no face
// or coedge was added.
std::vector<REVBIT> sensesOf(const BODY* body) {
  std::vector<REVBIT> senses;
  for (const FACE* face : facesOf(body)) senses.push_back(face->sense());
  for (const COEDGE* coedge : coedgesOf(body)) senses.push_back(coedge->sense());
  return senses;
}

ZEQpar_box box(double u0, double v0, double u1, double v1) {
  return {ZEQpar_pos(u0, v0), ZEQpar_pos(u1, v1)};
}

/// A 10 by 10 plate with a 2 by 2 hole, and a second face that plugs the hole.
BODY* pluggedPlate() {
  // Points 0 to 3 are the plate's corners and 4 to 7 the hole's. The plate runs round the hole as
  // 7, 6, 5, 4 and the plug as 4, 5, 6, 7, so the two faces use each shared edge in opposite
  // directions. The loops come out as outline, hole, plug, which the tests index as 0, 1 and 2.
  build::Polygon points = rectangle(0, 0, 10, 10);
  for (const ZEQposition& p : rectangle(4, 4, 6, 6)) points.push_back(p);
  return build::polyhedron(points, {{{0, 1, 2, 3}, {7, 6, 5, 4}}, {{4, 5, 6, 7}}});
}

/// Moves the loops of `from` to the end of the face of `to`, and reverses them if asked.
void addLoops(BODY* to, BODY* from, bool reverse = false) {
  std::vector<LOOP*> loops = loopsOf(to);
  for (LOOP* loop : loopsOf(from)) {
    if (reverse) loop->reverse();
    loops.push_back(loop);
  }
  // The source face lets go of its loops first; otherwise two faces would hold the same ones.
  firstFace(from)->set_loop(nullptr);
  set_loops(*firstFace(to), loops);
}

struct Curved {
  std::shared_ptr<surface> equation;
  Qe_FaceRegion::Kind kind;
  /// Where the unit square of parameters is put: across the seam, where there is one.
  ZEQpar_vec shift;
};

std::vector<Curved> curvedSurfaces() {
  using Kind = Qe_FaceRegion::Kind;
  const ZEQvector radius(5, 0, 0);
  return {
      {std::make_shared<cone>(ZEQposition(), kZ, radius), Kind::Cone, {0, 2.7}},
      {std::make_shared<cone>(ZEQposition(), kZ, radius, 1, 0.6, 0.8), Kind::Cylinder, {0, 2.7}},
      {std::make_shared<sphere>(ZEQposition(), 5), Kind::Sphere, {0, 0.5}},
      {std::make_shared<torus>(ZEQposition(), kZ, 10, 3), Kind::Torus, {2.6, 2.7}},
      {std::make_shared<spline>(build::wave()), Kind::Plane, {}}};
}

// The squares have sides 10, 6 and 2 and nest in one another. Outline and hole leave 100 - 36 =
// 64, and the island becomes a face of 4.
TEST_F(RepairLoops, GivesAnIslandItsOwnFaceInAnyLoopOrder) {
  const build::Polygon squares[] = {rectangle(-5, -5, 5, 5), rectangle(-3, -3, 3, 3, kClockwise),
                                    rectangle(-1, -1, 1, 1)};
  // Must start sorted, since next_permutation stops at the last ordering and would otherwise miss
  // some of the six.
  std::vector<int> order{0, 1, 2};
  do {
    BODY* body = build::sheet({squares[order[0]], squares[order[1]], squares[order[2]]});
    const std::vector<LOOP*> loops = loopsOf(body);
    Qe_RepairLoops repair(tagOf(body));
    Qe_FaceRepairInput input;
    repair.classify(input);
    std::map<const LOOP*, int> depths;
    // Depths are read between classify and repair, while all three loops still share one face. A
    // square's index is also its nesting depth, so for the order 2, 0, 1 the loops must have
    // depths 2, 0 and 1.
    input.regions.at(tagOf(firstFace(body)))->walk([&](const Qe_LoopNode& node, int depth) {
      return depths.emplace(node.record.first.loop, depth).second;
    });
    EXPECT_EQ((std::vector{depths.at(loops[0]), depths.at(loops[1]), depths.at(loops[2])}), order);

    EXPECT_EQ(repair.repair(input).count(), 2);
    EXPECT_EQ(input.goodFaces.count(), 2);
    EXPECT_EQ(areasOf(body), (Areas{4, 64}));
  } while (std::ranges::next_permutation(order).found);
}

TEST_F(RepairLoops, TurnsClockwiseFacesEvenWhenTheyWereJustSplitOff) {
  BODY* lone = build::sheet({rectangle(0, 0, 3, 3, kClockwise)});
  repairLoops(lone);
  // With a single loop, turning the face is enough: its sense changes and the area stays 9.
  EXPECT_EQ(firstFace(lone)->sense(), REVERSED);
  EXPECT_EQ(areasOf(lone), Areas{9});

  // Two pierced squares share one face, 9 - 1 = 8 and 16 - 1 = 15. In the second pair both loops
  // run the wrong way, so its new face has to be turned after the split.
  BODY* two = build::sheet({rectangle(0, 0, 3, 3), rectangle(1, 1, 2, 2, kClockwise),
                            rectangle(5, 0, 9, 4, kClockwise), rectangle(6, 1, 7, 2)});
  EXPECT_EQ(repairLoops(two).goodFaces.count(), 2);
  EXPECT_EQ(areasOf(two), (Areas{8, 15}));
}

TEST_F(RepairLoops, ReversesAHoleTogetherWithItsPlug) {
  BODY* body = pluggedPlate();
  const std::vector<REVBIT> sound = sensesOf(body);
  // Turning the hole and the plug together keeps their shared edges balanced, so the body still
  // counts as repairable. The face senses are compared too, so turning the plug's face instead of
  // its loop would not pass.
  loopsOf(body)[1]->reverse();
  loopsOf(body)[2]->reverse();
  EXPECT_EQ(repairLoops(body).goodFaces.count(), 2);
  EXPECT_EQ(sensesOf(body), sound);
  EXPECT_TRUE(checksClean(body));
}

TEST_F(RepairLoops, RefusesUnbalancedEdgesAndPassesOverFacesWithoutSurface) {
  BODY* body = pluggedPlate();
  // With only the hole reversed, plate and plug run along their shared edges in the same
  // direction.
  loopsOf(body)[1]->reverse();
  EXPECT_FALSE(Qe_RepairLoops(tagOf(body)).canBeRepaired());

  // Reversing the plug as well restores the balance that repairLoops expects. The plug then fails
  // for want of a surface, without holding up the plate.
  loopsOf(body)[2]->reverse();
  facesOf(body)[1]->set_geometry(nullptr);
  const Qe_FaceRepairInput input = repairLoops(body);
  EXPECT_EQ(input.goodFaces.count(), 1);
  EXPECT_EQ(input.failedFaces.count(), 1);
}

TEST_F(RepairLoops, SeesEdgesThatLieOffTheFaceAndPutsTheirCurvesBack) {
  BODY* body = build::sheet({rectangle(0, 0, 10, 10), rectangle(4, 4, 6, 6)});
  // The plane now lies 0.01 above the edges, which stay at height 0. The inner square runs like an
  // outline and must become a hole: 100 - 4 = 96.
  firstFace(body)->set_geometry(make_surface(plane({0, 0, 0.01}, kZ)));
  const CURVE* own = edgesOf(body)[0]->geometry();
  repairLoops(body);
  EXPECT_EQ(areasOf(body), Areas{96});
  EXPECT_EQ(edgesOf(body)[0]->geometry(), own);
  // A count of 1 shows that the repair kept no further hold on the curve.
  EXPECT_EQ(own->use_count(), 1);
}

TEST_F(LoopRepair, BothRepairsMendPatchesOfEverySurface) {
  for (const auto& [equation, kind, shift] : curvedSurfaces()) {
    SCOPED_TRACE(equation->type_name());
    const auto patch = [&](const ZEQpar_box& outer, std::vector<ZEQpar_box> holes = {}) {
      for (ZEQpar_box& hole : holes) hole = hole + shift;
      return build::patch(*equation, outer + shift, holes);
    };
    const auto pierced = [&] { return patch(box(0, 0, 1, 1), {box(0.2, 0.2, 0.8, 0.8)}); };
    const ZEQpar_box island = box(0.4, 0.5, 0.6, 0.7);
    // Areas on curved surfaces are no round numbers, so they are measured on patches that are
    // built correctly.
    const double area = areasOf(pierced())[0], islandArea = areasOf(patch(island))[0];

    // A correct patch has to pass through both repairs, one after the other, with every sense
    // unchanged.
    BODY* sound = pierced();
    const std::vector<REVBIT> senses = sensesOf(sound);
    const Qe_FaceRepairInput input = repairLoops(sound);
    EXPECT_EQ(input.regions.at(tagOf(firstFace(sound)))->kind(), kind);
    EXPECT_EQ(input.goodFaces.count(), 1);
    KVORQelmLoopRepair(sound).RepairFaceLoops();
    EXPECT_EQ(sensesOf(sound), senses);

    // Loop 0 is the outline and loop 1 the hole, so these cases turn the outline, the hole, or
    // both.
    for (const std::vector<int>& wrong : {std::vector{0}, {1}, {0, 1}}) {
      BODY *byRegions = pierced(), *byFace = pierced();
      for (const int loop : wrong) {
        loopsOf(byRegions)[loop]->reverse();
        loopsOf(byFace)[loop]->reverse();
      }
      EXPECT_EQ(repairLoops(firstFace(byRegions)).goodFaces.count(), 1);
      EXPECT_EQ(areasOf(byRegions), Areas{area});
      KVORQelmLoopRepair(byFace).RepairFaceLoops();
      EXPECT_EQ(areasOf(byFace), Areas{area});
    }

    // The island comes first in the face, ahead of the outline and hole that enclose it, and has
    // to be split off.
    BODY* withIsland = patch(island);
    addLoops(withIsland, pierced());
    repairLoops(firstFace(withIsland));
    EXPECT_EQ(areasOf(withIsland), (Areas{islandArea, area}));
  }
}

TEST_F(RepairLoops, CutsASeamIntoBandsAndKeepsTheirShape) {
  for (BODY* body :
       {build::cylinder(5, 10, build::Seams::without), build::cone(5, 10, build::Seams::without)}) {
    // A cut along a seam adds edges but takes nothing away, so the areas must stay equal even
    // though the first face ends up with a single loop.
    const Areas areas = areasOf(body);
    repairLoops(body);
    EXPECT_EQ(loopsOf(*firstFace(body)).count(), 1);
    EXPECT_EQ(areasOf(body), areas);
    EXPECT_TRUE(checksClean(body));
  }
}

/// Fills the last loop of the body's face with a second face on the same surface.
void plugLastLoop(BODY* body) {
  FACE* face = firstFace(body);
  // Inserting at the front reverses the order while each sense is flipped: coedges a, b, c give c,
  // b, a, each running the other way. The new face has the same surface and sense, so its loop
  // must run against the one it fills.
  std::vector<COEDGE*> ring;
  for (const COEDGE* coedge : coedgesOf(*loopsOf(body).back()))
    ring.insert(ring.begin(), new COEDGE(coedge->edge(), opposite(coedge->sense())));
  auto* loop = new LOOP();
  set_coedges(*loop, ring);
  auto* plug = new FACE(nullptr, nullptr, face->geometry(), face->sense());
  set_loops(*plug, {loop});
  set_faces(*face->shell(), {face, plug});
}

TEST_F(RepairLoops, LeavesHolesInBandsAndInWholeSurfacesAlone) {
  const cone pipe({}, kZ, {5, 0, 0});
  BODY* band = build::band(pipe, 1, {0, 2});
  addLoops(band, build::patch(pipe, box(0.5, 0, 1, 1)), true);
  const torus ring({}, kZ, 10, 3);
  BODY* whole = build::patch(ring, box(0, 0, 1, 1));
  // Reversed, the lone loop bounds the whole torus except the patch, which makes it a hole with no
  // outline around it.
  loopsOf(whole)[0]->reverse();

  for (BODY* body : {band, whole}) {
    plugLastLoop(body);
    const std::vector<REVBIT> senses = sensesOf(body);
    // A faulty face elsewhere sets the agents going.
    Qe_FaceRepairInput input;
    Qe_RepairLoops(tagOf(build::sheet({rectangle(0, 0, 1, 1, kClockwise)}))).classify(input);
    Qe_RepairLoops repair(tagOf(body));
    repair.classify(input);
    repair.repair(input);
    EXPECT_EQ(sensesOf(body), senses);
  }
}

TEST_F(LoopRepairByFace, PutsTheOuterLoopFirstAndTurnsBoth) {
  BODY* body = build::sheet({rectangle(4, 4, 6, 6), rectangle(0, 0, 10, 10, kClockwise)});
  // Remembered by address, because the repair is expected to move this loop to the front of the
  // face.
  const LOOP* outer = loopsOf(body)[1];
  KVORQelmLoopRepair repair(body);
  EXPECT_TRUE(repair.RepairFaceLoops());
  EXPECT_EQ(firstFace(body)->loop(), outer);
  EXPECT_EQ(areasOf(body), Areas{96});
  EXPECT_TRUE(repair.GetNewBodies().empty());
}

// On a closed surface a lone loop bounds a small patch on one side and all the rest on the other.
// Both are valid faces, so the loop's direction gives no ground for turning it.
TEST_F(LoopRepairByFace, LeavesALoneLoopOnASphereOrATorusRunningAsItDoes) {
  const sphere ball({}, 5);
  const torus ring({}, kZ, 10, 3);
  for (const auto& [equation, cap] : {std::pair<const surface*, ZEQpar_box>{&ball, box(0, 0, 1, 1)},
                                      {&ring, box(2.6, 2.7, 3.6, 3.7)}}) {
    SCOPED_TRACE(equation->type_name());
    for (const bool pierced : {false, true}) {
      BODY* body = build::patch(*equation, cap);
      if (pierced) loopsOf(body)[0]->reverse();
      const Areas areas = areasOf(body);
      const std::vector<REVBIT> senses = sensesOf(body);
      KVORQelmLoopRepair(body).RepairFaceLoops();
      EXPECT_EQ(areasOf(body), areas);
      EXPECT_EQ(sensesOf(body), senses);
    }
  }
}

TEST_F(LoopRepairByFace, CutsLoopsThatLieSideBySideApart) {
  for (const bool clockwise : {false, true}) {
    BODY* body = build::sheet({rectangle(0, 0, 1, 1, clockwise), rectangle(3, 0, 5, 1, clockwise)});
    KVORQelmLoopRepair repair(body);
    repair.RepairFaceLoops();
    // Stops the test here if no body was split off, because the next lines read element 0. The
    // square of area 1 goes to the new body and the one of area 2 stays.
    ASSERT_EQ(repair.GetNewBodies().count(), 1);
    EXPECT_EQ(areasOf(entityOf(repair.GetNewBodies()[0])), Areas{1});
    EXPECT_EQ(areasOf(body), Areas{2});
    EXPECT_TRUE(checksClean(body));
    EXPECT_TRUE(checksClean(entityOf(repair.GetNewBodies()[0])));
  }

  BODY* several = pluggedPlate();
  FACE* plug = facesOf(several)[1];
  // Gives the plug a distant second loop. In a body of several faces, the part cut off becomes
  // another face of that same body, so no new body is expected.
  set_loops(*plug, {plug->loop(), firstFace(build::sheet({rectangle(20, 0, 21, 1)}))->loop()});
  KVORQelmLoopRepair repair(several);
  repair.RepairFaceLoops();
  EXPECT_TRUE(repair.GetNewBodies().empty());
  EXPECT_EQ(areasOf(several), (Areas{1, 4, 96}));
}

}  // namespace
