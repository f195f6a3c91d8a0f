/*
 * Heals sets of bodies with the job a system option selects and checks the bodies, events and
 * warnings that come out. The tests on the fixture go through its heal(), which sets the option,
 * wraps the bodies in a cocoon, runs postProcessHeal and returns its bodies in order. A bus
 * listener fills events_ and warnings_; heal() empties both first, so they speak of the latest
 * run. Those tests run without pool threads, where bodies are healed in place, and with four,
 * where copies are healed as a rule. Two plain tests call the point-set grouping and the pcurve
 * check.
 */
#include <gmock/gmock.h>

#include <functional>

#include "KVORIGESHuskAttrib.h"
#include "KVORQeRepairUtils.h"
#include "KVORStepQelmHealer.h"
#include "kernel/attributes/collection.h"
#include "kernel/attributes/named.h"
#include "kernel/edits/make.h"
#include "kernel/edits/split_edge.h"
#include "kernel/geometry/bs_surface.h"
#include "kernel/geometry/entities.h"
#include "kernel/queries/boxes.h"
#include "kernel/queries/measure.h"
#include "kernel/topology/delete.h"
#include "kernel/topology/walk.h"
#include "support/kernel/builders.h"
#include "support/kernel/checks.h"
#include "toolkit/base/thread_pool.h"
#include "toolkit/events/event_bus.h"
#include "toolkit/qelm/option_doc.h"

using testing::DoubleNear;
using testing::ElementsAre;
using testing::Not;

namespace {

using Bodies = std::vector<BODY*>;
using Options = Qe_OptionDoc;

// The second argument shifts the cube in y and z alike: cube(10, 10) spans 10 to 20 on the three
// axes and meets cube(0) in the single point (10, 10, 10).
BODY* cube(double x, double yz = 0) { return build::box({x, yz, yz}, {x + 10, yz + 10, yz + 10}); }

/// Moves the others into the first body: as lumps, or as shells of its lump.
BODY* joined(const Bodies& bodies, bool asShells = false) {
  // Needs at least one body, and takes from each its first lump, or that lump's first shell;
  // further ones would not be moved.
  std::vector<LUMP*> lumps;
  std::vector<SHELL*> shells;
  for (BODY* body : bodies) {
    lumps.push_back(body->lump());
    shells.push_back(body->lump()->shell());
    if (body == bodies[0]) continue;
    // Detached before its old owner is lost, so that the part which moves does not hang on a lost
    // body or lump.
    asShells ? body->lump()->set_shell(nullptr) : body->set_lump(nullptr);
    body->lose();
  }
  asShells ? set_shells(*lumps[0], shells) : set_lumps(*bodies[0], lumps);
  return bodies[0];
}

// Names bodies by the low x of their boxes, in list order. Rounding absorbs small slack in a box:
// a cone of radius 3 about the origin gives -3.
std::vector<int> lowXs(const Bodies& bodies) {
  std::vector<int> xs;
  for (const BODY* body : bodies)
    xs.push_back(static_cast<int>(std::lround(get_body_box(body).low().x)));
  return xs;
}

/// The parameter is the number of pool threads.
class HealingJobs : public testing::TestWithParam<int> {
 protected:
  // The pool is a singleton, so this count holds beyond the fixture until the destructor sets it
  // back to 0.
  HealingJobs() { KVORSingletonThreadPool::SetThreadCount(GetParam()); }
  ~HealingJobs() override {
    KVORSingletonThreadPool::SetThreadCount(0);
    // A body healed in place stands in owned_ twice, and an original replaced by its copy is lost
    // already. Lost entities are therefore freed after the loop, not within it.
    for (BODY* body : owned_) api_del_entity(body);
    free_lost_entities();
  }

  bool parallel() const { return GetParam() > 0; }

  /// Unless `faulty`, the model is one that every job must leave checking clean.
  Bodies heal(KVOROption& system, const Bodies& bodies, bool faulty = false) {
    // Switched on for this run alone, so a test can loop over systems; one that a test switches on
    // itself stays on beside it.
    const KVORScopedOption chosen(system, true);
    events_.clear();
    warnings_.clear();
    Qe_CocoonTag cocoon(tagsOf(bodies));
    KVORQeRepairUtils::postProcessHeal(&cocoon, nullptr);
    Bodies healed;
    for (Qe_BodyTag* body : cocoon.bodies()) {
      healed.push_back(entityOf(body));
      if (!faulty) {
        EXPECT_TRUE(checksClean(healed.back())) << system.GetName();
      }
    }
    // Both lists are kept: on the pool the results are other entities than the inputs, and a body
    // that the job drops is found among the inputs only.
    owned_.insert(owned_.end(), bodies.begin(), bodies.end());
    owned_.insert(owned_.end(), healed.begin(), healed.end());
    return healed;
  }

  Bodies owned_;
  std::vector<int> events_;
  std::vector<std::string> warnings_;
  KVORInternalOptionManager::Snapshot options_;
  // Declared last, so that it is made after the two lists its callback writes to and is gone
  // before they are.
  ZEQCEventBus::Subscription listener_{[this](const KVOREvent& event) {
    if (event.kind == KVOREvent::Kind::StartTranslateRepair) events_.push_back(event.number);
    if (event.kind == KVOREvent::Kind::Warning) warnings_.push_back(event.name);
  }};
};

INSTANTIATE_TEST_SUITE_P(Threads, HealingJobs, testing::Values(0, 4));

TEST_P(HealingJobs, EachJobKeepsSoundBodiesInOrderAndAnnouncesThemItsOwnWay) {
  const std::vector<int> each{1, 2, 3}, none;
  // Repair event numbers without a pool: Ug goes through the three bodies twice, Vda counts from
  // 2, and five systems announce nothing.
  const std::pair<KVOROption*, std::vector<int>> serialEvents[] = {
      {&Options::HealBodyPostProcessProE, each},
      {&Options::HealBodyPostProcessY4, each},
      {&Options::HealBodyPostProcessY5, each},
      {&Options::HealBodyPostProcessUg, {1, 2, 3, 1, 2, 3}},
      {&Options::HealBodyPostProcessUgDirect, each},
      {&Options::HealBodyPostProcessSolidEdge, each},
      {&Options::HealBodyPostProcessSolidEdgeDirect, none},
      {&Options::HealBodyPostProcessTXDirect, none},
      {&Options::HealBodyPostProcessPs, each},
      {&Options::HealBodyPostProcessVda, {2, 3, 4}},
      {&Options::HealBodyPostProcessStep, each},
      {&Options::HealBodyPostProcessIges, each},
      {&Options::HealBodyPostProcessInventor, none},
      {&Options::HealBodyPostProcessJT, none},
      {&Options::HealBodyPostProcessPSDirect, none}};
  for (const auto& [system, events] : serialEvents) {
    SCOPED_TRACE(system->GetName());
    // The low ends 40, -3, 20 are in neither rising nor falling order, so a job that sorted its
    // results would be noticed.
    const Bodies healed =
        heal(*system, {cube(40), build::cone(3, 6, build::Seams::without), cube(20)});
    ASSERT_EQ(lowXs(healed), (std::vector{40, -3, 20}));
    // A cone of radius 3 and height 6 holds 9 * pi * 6 / 3.
    EXPECT_NEAR(ent_volume(healed[1]), 18 * std::numbers::pi, 1e-5);
    if (parallel() && system == &Options::HealBodyPostProcessVda) std::ranges::sort(events_);
    // On the pool even the silent systems announce 1, 2, 3, and so does Vda, whose events are
    // sorted above because their order is not fixed there. The six events of Ug stay the same in
    // both modes, hence the test on the size.
    EXPECT_EQ(events_, parallel() && events.size() != 6 ? each : events);
    // A job that needs this option has to put it back before it ends.
    EXPECT_FALSE(Options::TrimSurfsWithoutErr.IsOn());
  }
}

TEST_P(HealingJobs, AKernelErrorInOneBodyCostsNoBody) {
  for (KVOROption* system :
       {&Options::HealBodyPostProcessProE, &Options::HealBodyPostProcessY4,
        &Options::HealBodyPostProcessY5, &Options::HealBodyPostProcessUg,
        &Options::HealBodyPostProcessUgDirect, &Options::HealBodyPostProcessPSDirect,
        &Options::HealBodyPostProcessVda, &Options::HealBodyPostProcessStep,
        &Options::HealBodyPostProcessIges, &Options::HealBodyPostProcessJT}) {
    SCOPED_TRACE(system->GetName());
    std::atomic<int> repairs = 0;
    // The callback throws out of the second repair to start, so the error arises inside the
    // healing of one body. The counter is atomic because on the pool repairs start on several
    // threads.
    const ZEQCEventBus::Subscription saboteur([&](const KVOREvent& event) {
      if (event.name == "StandardRepairStart" && ++repairs == 2) sys_error(API_FAILED);
    });
    EXPECT_THAT(lowXs(heal(*system, {cube(0), cube(20), cube(40)})), ElementsAre(0, 20, 40));
    // The third repair still takes place and the failed one is not tried again. Ug too repairs a
    // body once, though it announces it twice.
    EXPECT_EQ(repairs, 3);
    // On the pool the second repair to start need not be that of the second body.
    EXPECT_THAT(
        warnings_,
        ElementsAre(testing::MatchesRegex("BODY near \\([0-9]+, 5, 5\\) left unhealed: .+")));
    // In serial order the second body is cube(20). It spans 20 to 30, and the warning names the
    // middle of its box, 25.
    if (!parallel()) {
      EXPECT_THAT(warnings_,
                  ElementsAre(testing::StartsWith("BODY near (25, 5, 5) left unhealed")));
    }
  }
}

TEST_P(HealingJobs, ABodyWhoseAttributesCannotBeCopiedIsHealedInPlace) {
  const Bodies bodies{cube(0), cube(20)};
  new ATTRIB_DRUV_IGES_LABEL(build::firstFace(bodies[1]), 0, "TOP");
  const Bodies healed = heal(Options::HealBodyPostProcessStep, bodies);
  // With threads the first body comes back as a copy, without them as itself. The labelled second
  // one is the same entity in both modes, yet keeps its place beside the copy.
  EXPECT_EQ(healed.at(0) != bodies[0], parallel());
  EXPECT_EQ(healed.at(1), bodies[1]);
}

TEST(PointSets, ABodyThatIsMoreThanItsPointStays) {
  const transaction scratch;
  BODY* point = nullptr;
  ASSERT_TRUE(api_make_ewire({make_point_edge({5, 5, 5})}, point).ok());
  // The body now has two lumps, the point and a line. Its PSET attribute alone must not let
  // groupPSET treat it as a point, or the line would be lost.
  joined({point, build::wire({{0, 0, 0}, {1, 0, 0}})});
  api_add_generic_named_attribute(point, "PSET", std::string("A"));

  ENTITY_LIST entities{point};
  KVORQeRepairUtils::groupPSET(entities);
  EXPECT_THAT(entities.to_vector(), ElementsAre(point));
}

TEST_P(HealingJobs, InventorDropsWiresUnlessAnEarlierSystemIsChosenToo) {
  const auto model = [] { return Bodies{cube(0), build::wire({{20, 0, 0}, {30, 0, 0}})}; };
  EXPECT_THAT(lowXs(heal(Options::HealBodyPostProcessInventor, model())), ElementsAre(0));
  EXPECT_THAT(warnings_, ElementsAre("1 wire body[ies] left out: wires come from this source "
                                     "only with all states translated"));
  // Set by hand and not through heal(), so that it is still on while the next run switches
  // Inventor on as well.
  Options::HealBodyPostProcessIges.SetValue(true);
  EXPECT_THAT(lowXs(heal(Options::HealBodyPostProcessInventor, model())), ElementsAre(0, 20));
  EXPECT_THAT(warnings_, testing::IsEmpty());
}

TEST_P(HealingJobs, AFaceOfTwoSeparateSquaresBecomesTwoBodies) {
  for (KVOROption* system : {&Options::HealBodyPostProcessIges, &Options::HealBodyPostProcessVda}) {
    const Bodies healed =
        heal(*system, {build::sheet({build::rectangle(0, 0, 1, 1), build::rectangle(3, 0, 4, 1)}),
                       build::sheet({build::rectangle(7, 0, 8, 1)})});
    ASSERT_THAT(lowXs(healed), testing::UnorderedElementsAre(0, 3, 7));
    // The body made for the split-off square goes behind the bodies of the input, so the sheet at
    // 7 stays second. Which square is split off is left open here.
    EXPECT_EQ(lowXs(healed)[1], 7);
    EXPECT_THAT(warnings_, ElementsAre("1 new body[ies] created in loop repair"));
  }
}

TEST_P(HealingJobs, CollectionsKeepTheirCopyBehaviourAndTheirBodiesAlsoThoseHealedInALaterPass) {
  // Loop repair gives one square of the first sheet a new body, healed in a pass of its own after
  // the rest; the sheet's body keeps the other square.
  for (const collection_copy_behavior behavior : {CollectionJoined, CollectionLeft}) {
    SCOPED_TRACE(behavior);
    const Bodies bodies{build::sheet({build::rectangle(0, 0, 1, 1), build::rectangle(3, 0, 4, 1)}),
                        build::sheet({build::rectangle(7, 0, 8, 1)})};
    auto* collection = new ZEQCOLLECTION;
    collection->add_ent(bodies[0]);
    collection->set_collection_copy_behavior(behavior);
    // Its body's source leaves it only once the copy has joined.
    collection->set_collection_empty_behavior(CollectionLostEmpty);
    const Bodies healed = heal(Options::HealBodyPostProcessIges, bodies);
    ASSERT_FALSE(collection->is_lost());
    ASSERT_THAT(lowXs(healed), testing::UnorderedElementsAre(0, 3, 7));
    const Bodies members = collection->members().to_vector<BODY>();
    // The sheet's body keeps the square at 3 and its membership; the new body with the square at 0
    // does not join the collection.
    ASSERT_THAT(lowXs(members), ElementsAre(3));
    EXPECT_THAT(healed, testing::Contains(members[0]));
    EXPECT_EQ(collection->get_collection_copy_behavior(), behavior);
    // The collection is not in owned_, so the test has to lose it itself.
    collection->lose();
  }
}

TEST_P(HealingJobs, VdaDropsAWireWithoutLengthAndUgABodyWithoutSurfaces) {
  // The first wire is 9e-7 long, just short of 1e-6, and goes; the one of length 1 stays.
  EXPECT_THAT(
      lowXs(heal(Options::HealBodyPostProcessVda, {build::wire({{5, 0, 0}, {5 + 9e-7, 0, 0}}),
                                                   build::wire({{0, 0, 0}, {1, 0, 0}})})),
      ElementsAre(0));
  BODY* bare = build::sheet({build::rectangle(5, 0, 6, 1)});
  build::firstFace(bare)->set_geometry(nullptr);
  EXPECT_THAT(warnings_, ElementsAre("BODY near (5, 0, 0) removed in healing: it is a wire of no "
                                     "length"));
  EXPECT_THAT(lowXs(heal(Options::HealBodyPostProcessUg,
                         {bare, build::sheet({build::rectangle(0, 0, 1, 1)})})),
              ElementsAre(0));
  // The losses are told in the order they happen: first the face without a surface, then the body
  // that has nothing left once the face is gone.
  EXPECT_THAT(warnings_,
              ElementsAre("FACE near (5.5, 0.5, 0) removed in healing: it has no surface",
                          "BODY near (5.5, 0.5, 0) removed in healing: no face or wire of it is "
                          "left"));
}

TEST_P(HealingJobs, NoJobLosesAFaceOrABodyWithoutSayingWhere) {
  KVOROption* const systems[] = {&Options::HealBodyPostProcessProE,
                                 &Options::HealBodyPostProcessY4,
                                 &Options::HealBodyPostProcessY5,
                                 &Options::HealBodyPostProcessUg,
                                 &Options::HealBodyPostProcessUgDirect,
                                 &Options::HealBodyPostProcessSolidEdge,
                                 &Options::HealBodyPostProcessSolidEdgeDirect,
                                 &Options::HealBodyPostProcessTXDirect,
                                 &Options::HealBodyPostProcessPs,
                                 &Options::HealBodyPostProcessVda,
                                 &Options::HealBodyPostProcessStep,
                                 &Options::HealBodyPostProcessIges,
                                 &Options::HealBodyPostProcessInventor,
                                 &Options::HealBodyPostProcessJT,
                                 &Options::HealBodyPostProcessPSDirect};
  struct Case {
    const char* what;
    std::function<BODY*()> make;
    /// What a job that loses the faces must say.
    testing::Matcher<std::string> warning;
  };
  const Case cases[] = {
      {"a face that runs out along a line and back again",
       [] {
         // Two corners make a loop from x = 20 to 30 and back, which encloses no area. The middle
         // of its box is (25, 0, 0).
         return build::sheet({{{20, 0, 0}, {30, 0, 0}}});
       },
       testing::Eq("BODY near (25, 0, 0) removed in healing: no face or wire of it is left")},
      {"a box smaller than the kernel's resolution",
       [] {
         return build::box({20, 0, 0}, {20 + 1e-6, 2e-6, 3e-6});
       },
       testing::HasSubstr("of the BODY near (20, 1e-06, 1.5e-06) removed in healing")},
  };
  for (const Case& faulty : cases) {
    for (KVOROption* system : systems) {
      SCOPED_TRACE(testing::Message() << faulty.what << ", " << system->GetName());
      BODY* middle = faulty.make();
      // Counted before healing, which may delete the body. The 12 are the six faces of each of the
      // two cubes.
      const int facesIn = 12 + static_cast<int>(facesOf(middle).size());
      const Bodies healed = heal(*system, {cube(0), middle, cube(40)}, true);
      int facesOut = 0;
      for (const BODY* body : healed) {
        EXPECT_FALSE(facesOf(body).empty() && wiresOf(body).empty()) << "an empty body passes";
        facesOut += static_cast<int>(facesOf(body).size());
      }
      EXPECT_THAT(lowXs(healed), testing::IsSupersetOf({0, 40}));
      // A job may keep the faulty body as it is; the warning is due once faces are missing. For
      // the tiny box that means fewer than 18 faces come out.
      if (facesOut < facesIn) {
        EXPECT_THAT(warnings_, testing::Contains(faulty.warning));
      }
    }
  }
}

TEST_P(HealingJobs, ARemovalUndoneWithItsBlockIsNotTold) {
  // The standard repair of the job removes faces of the box as slivers; a later step fails.
  const auto tinyBox = [] { return build::box({20, 0, 0}, {20 + 1e-6, 2e-6, 3e-6}); };
  heal(Options::HealBodyPostProcessStep, {tinyBox()}, true);
  // Makes sure that without an error the repair does remove faces. Otherwise the missing warning
  // below would prove nothing.
  ASSERT_THAT(warnings_, testing::Contains(testing::HasSubstr("removed in healing")));

  const ZEQCEventBus::Subscription saboteur([](const KVOREvent& event) {
    if (event.name == "RemDuplVerticesByChangeVertGeomStart") sys_error(API_FAILED);
  });
  const Bodies healed = heal(Options::HealBodyPostProcessStep, {tinyBox()}, true);
  ASSERT_THAT(healed, testing::SizeIs(1));
  // The error rolls the body back to its six faces, so warnings of removals gathered on the way
  // must be dropped with them.
  EXPECT_THAT(facesOf(healed[0]), testing::SizeIs(6));
  EXPECT_THAT(warnings_, Not(testing::Contains(testing::HasSubstr("removed in healing"))));
  EXPECT_THAT(
      warnings_,
      testing::Contains(testing::StartsWith("BODY near (20, 1e-06, 1.5e-06) left unhealed: ")));
}

TEST_P(HealingJobs, ProEAndY4GiveEachLumpABody) {
  const auto model = [] { return Bodies{joined({cube(0), cube(20), cube(40)}), cube(60)}; };
  EXPECT_THAT(lowXs(heal(Options::HealBodyPostProcessProE, model())), ElementsAre(0, 20, 40, 60));
  // ProE numbers the bodies after splitting, so the three pieces and cube(60) make four events.
  EXPECT_THAT(events_, ElementsAre(1, 2, 3, 4));
  // On either path the pieces follow their body.
  EXPECT_THAT(lowXs(heal(Options::HealBodyPostProcessY4, model())), ElementsAre(0, 20, 40, 60));
  // Y4 announces two bodies in both modes. On the pool they are numbered 1 and 2; without it the
  // count has moved on to 3 and 4.
  EXPECT_EQ(events_, (parallel() ? std::vector{1, 2} : std::vector{3, 4}));
  // The inner wall of a hollow box is a second shell of the same lump, so it gets no body of its
  // own.
  EXPECT_EQ(
      heal(Options::HealBodyPostProcessProE, {build::hollowBox({0, 0, 0}, {9, 9, 9}, 1)}).size(),
      1u);
}

TEST_P(HealingJobs, PiecesSplitOffMembersJoinTheirCollectionInTheOrderOfTheirBodies) {
  // Each body splits into pieces that join the collection of the body; the first has the more,
  // so that on the pool its pieces come in last. The bodies join the collection in either order.
  for (const bool reversed : {false, true}) {
    // Thread timing differs from run to run, so the same case is tried several times.
    for (int repeat = 0; repeat < 3; ++repeat) {
      const Bodies bodies{joined({cube(0), cube(20), cube(40), cube(60)}),
                          joined({cube(100), cube(120)})};
      auto* collection = new ZEQCOLLECTION();
      for (BODY* body : bodies) collection->add_ent(body);
      if (reversed) {
        // Leaving and joining again moves the first body behind the second in the member list.
        collection->remove_ent(bodies[0]);
        collection->add_ent(bodies[0]);
      }
      heal(Options::HealBodyPostProcessY4, bodies);
      // Sources keep the order in which they joined. The pieces follow in the order of the bodies
      // in the cocoon, so 20, 40, 60 come before 120 even when 100 joined before 0.
      EXPECT_EQ(
          lowXs(collection->members().to_vector<BODY>()),
          (reversed ? std::vector{100, 0, 20, 40, 60, 120} : std::vector{0, 100, 20, 40, 60, 120}));
      collection->lose();
    }
  }
}

TEST_P(HealingJobs, PiecesThatTouchAreSeparated) {
  EXPECT_THAT(lowXs(heal(Options::HealBodyPostProcessJT, {joined({cube(0), cube(10, 10)}, true)})),
              ElementsAre(0, 10));
  // Cubes that are 1 apart on the three axes do not touch, so Y5 leaves both lumps in one body:
  // two bodies come out.
  EXPECT_EQ(
      heal(Options::HealBodyPostProcessY5, {joined({cube(0), cube(11, 11)}), cube(60)}).size(), 2u);

  const Bodies healed =
      heal(Options::HealBodyPostProcessY5, {joined({cube(0), cube(10, 10)}), cube(60)});
  // The piece cut off at the shared corner goes to the end, behind cube(60), and a new collection
  // ties it to the body it came from.
  ASSERT_THAT(lowXs(healed), ElementsAre(0, 60, 10));
  ASSERT_EQ(collectionsOf(healed[0]).size(), 1u);
  ZEQCOLLECTION* group = collectionsOf(healed[0])[0];
  EXPECT_THAT(group->members().to_vector<BODY>(), ElementsAre(healed[0], healed[2]));
  EXPECT_EQ(find_attrib<ATTRIB_GEN_INTEGER>(group)->name(), "ATTRIB_XQELM_SEPARATED_BODIES");
  group->lose();
}

TEST_P(HealingJobs, Y5MergesCollinearEdgesWhenAsked) {
  Options::RemoveSliverFaceTolerance.SetValue(0.0);
  for (bool merge : {false, true}) {
    Options::MergeC1Edges.SetValue(merge);
    BODY* body = cube(0);
    EDGE* edge = edgesOf(body).front();
    // A halved edge gives the cube 13 edges in place of 12; merging has to bring back the 12.
    split_edge_at(*edge, {edge->param_range().mid_pt()});
    EXPECT_EQ(edgesOf(heal(Options::HealBodyPostProcessY5, {body, cube(20)})[0]).size(),
              merge ? 12u : 13u);
  }
}

TEST_P(HealingJobs, StepStoresWhatHealingLeavesAndDeletesNothing) {
  BODY* empty = new BODY;
  const Bodies healed = heal(Options::HealBodyPostProcessStep, {cube(0), empty, cube(20)});
  EXPECT_THAT(lowXs(healed), ElementsAre(0, 20));
  // The pool heals copies, and retires every original.
  if (!parallel()) {
    EXPECT_FALSE(empty->is_lost());
  }
}

TEST(StepChecks, APCurveThatRunsBackOrLeavesItsEdgeIsWrong) {
  BODY* body = build::patch(build::wave(), build::wave().param_range());
  const FACE* face = build::firstFace(body);
  COEDGE* coedge = face->loop()->start();
  ASSERT_TRUE(coedge->geometry());
  EXPECT_FALSE(KVORStepQelmHealer::hasPCurveErrors(coedge, face));
  // Without a face the check still accepts a sound pcurve.
  EXPECT_FALSE(KVORStepQelmHealer::hasPCurveErrors(coedge, nullptr));

  const pcurve right = coedge->geometry()->equation();
  coedge->geometry()->equation_for_update().negate();
  EXPECT_TRUE(KVORStepQelmHealer::hasPCurveErrors(coedge, face));

  // The sound pcurve is put back first, so that the next finding is due to the moved surface
  // alone.
  coedge->geometry()->set_def(right);
  // Raises a copy of the surface by 0.001 in z. The pcurve, mapped through the raised surface,
  // then misses its edge by that much.
  std::unique_ptr<surface> lifted = face->geometry()->equation().make_copy();
  *lifted *= translate_transf({0, 0, 1e-3});
  build::firstFace(body)->set_geometry(make_surface(*lifted));
  EXPECT_TRUE(KVORStepQelmHealer::hasPCurveErrors(coedge, face));
  api_del_entity(body);
}

TEST_P(HealingJobs, StepSplitsARoofAtItsRidgeWhenAsked) {
  const ZEQposition net[] = {{0, 0, 0}, {0, 4, 0}, {1, 0, 1}, {1, 4, 1}, {2, 0, 0}, {2, 4, 0}};
  const double across[] = {0, 0, 0.5, 1, 1}, along[] = {0, 0, 1, 1};
  // Of degree 1 both ways: z climbs from 0 at x = 0 to 1 at x = 1 and falls to 0 at x = 2, with
  // the ridge at the inner knot 0.5.
  const spline roof(bs3_surface_from_ctrlpts({1, 3, across}, {1, 2, along}, net, {}));
  for (bool split : {false, true}) {
    Options::SplitAllNonG1ContinuousFaces.SetValue(split);
    const Bodies healed =
        heal(Options::HealBodyPostProcessStep,
             {build::patch(roof, roof.param_range()), build::patch(roof, roof.param_range())});
    ASSERT_EQ(healed.size(), 2u);
    EXPECT_EQ(facesOf(healed[1]).size(), split ? 2u : 1u);
    // Two slopes, each sqrt(2) wide and 4 long; splitting must not change the sum.
    EXPECT_NEAR(ent_area_prop(healed[1]), 8 * std::sqrt(2), 1e-6);
  }
}

TEST_P(HealingJobs, StepCutsAKinkedEdgeWhicheverWayItRuns) {
  for (const bool edgeReversed : {false, true}) {
    for (const bool curveReversed : {false, true}) {
      SCOPED_TRACE(testing::Message() << edgeReversed << curveReversed);
      BODY* body = build::sheet({build::rectangle(0, 0, 4, 3)});
      EDGE* edge = build::firstFace(body)->loop()->start()->edge();
      ASSERT_EQ(edge->end()->position(), ZEQposition(4, 0, 0));
      const ZEQposition corners[] = {{0, 0, 0}, {1, 1, 0}, {3, 1, 0}, {4, 0, 0}};
      const double knots[] = {1, 1, 2, 4, 7, 7};
      intcurve polyline(bs3_curve_from_ctrlpts(1, corners, {}, knots));
      // Negating the curve and reversing the edge each turn the direction of travel. Reversing the
      // spline data when just one of them applies makes the number of turns even, so the edge
      // still runs from (0, 0, 0) to (4, 0, 0).
      if (edgeReversed != curveReversed) bs3_curve_reverse(polyline.cur());
      if (curveReversed) polyline.negate();
      edge->set_geometry(make_curve(polyline));
      edge->set_sense(sense_of(!edgeReversed));

      std::vector<double> lengths;
      for (const EDGE* piece : edgesOf(heal(Options::HealBodyPostProcessStep, {body})[0])) {
        // The other three sides of the rectangle are straight lines and are passed over.
        if (!is_INTCURVE(piece->geometry())) continue;
        lengths.push_back(piece->length());
        EXPECT_EQ(piece->geometry()->equation().param_range(), piece->curve_range());
      }
      // The inner knots 2 and 4 are the kinks, so the pieces have the lengths of the three legs:
      // (0, 0) to (1, 1), on to (3, 1), and down to (4, 0).
      EXPECT_THAT(lengths, ElementsAre(DoubleNear(std::sqrt(2), 1e-9), DoubleNear(2, 1e-9),
                                       DoubleNear(std::sqrt(2), 1e-9)));
    }
  }
}

TEST_P(HealingJobs, StepTurnsAFaceWhoseSurfaceOpposesItsLoops) {
  BODY* body = build::cylinder(2, 5, build::Seams::without);
  build::firstFace(body)->geometry()->equation_for_update().negate();
  // Radius 2 and height 5 give 4 * pi * 5; a face left inside out would spoil the volume.
  EXPECT_NEAR(ent_volume(heal(Options::HealBodyPostProcessStep, {body})[0]), 20 * std::numbers::pi,
              1e-5);
}

}  // namespace
