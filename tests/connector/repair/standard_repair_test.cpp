/*
 * Damages small bodies in known ways, repairs them, and checks geometry, tolerances and reported
 * replacements. The first fixture takes a body or edge through the standard repair or one of its
 * helpers, and records bus events meanwhile. The second builds on it: three damaged cubes in a
 * cocoon are healed together, in place or as copies on the pool. There a callback follows one face
 * and groups follow bodies and edges, so that tests can tell whether references move to the
 * copies, stay put after an abort, or are reported lost.
 */
#include <gmock/gmock.h>

#include <array>
#include <atomic>

#include "KVORQeRepairUtils.h"
#include "KVORQelmDeepCopyWithLookup.h"
#include "KVORQelmParallelPostProcess.h"
#include "kernel/attributes/collection.h"
#include "kernel/edits/make.h"
#include "kernel/edits/reverse.h"
#include "kernel/geometry/bs_curve.h"
#include "kernel/geometry/entities.h"
#include "kernel/geometry/hermite.h"
#include "kernel/geometry/spl_sur.h"
#include "kernel/queries/measure.h"
#include "kernel/state/api_block.h"
#include "kernel/topology/copy.h"
#include "kernel/topology/delete.h"
#include "kernel/topology/walk.h"
#include "qe_bodytag.h"
#include "qe_bodytagUtils.h"
#include "qe_edgetag.h"
#include "qe_postprocessutil.h"
#include "qe_standard_repair.h"
#include "support/connector/owned_bodies.h"
#include "support/kernel/builders.h"
#include "support/kernel/checks.h"
#include "toolkit/base/exceptions.h"
#include "toolkit/events/event_bus.h"
#include "toolkit/qelm/entity_utils.h"
#include "toolkit/qelm/option_doc.h"

using testing::ElementsAre;
using testing::UnorderedElementsAreArray;

namespace {

using Replacement = std::pair<const void*, const void*>;

// Takes edges or vertices alike: for either kind just one of the two tests can hold.
template <class T>
int countTolerant(const std::vector<T*>& entities) {
  return static_cast<int>(
      std::ranges::count_if(entities, [](const T* e) { return is_TEDGE(e) || is_TVERTEX(e); }));
}

/// Moves the line of the box's first edge 0.001 sideways, off both its faces.
EDGE* displaceAnEdge(BODY* box) {
  EDGE* edge = edgesOf(box).front();
  const ZEQvector along = edge->direction_at(edge->start_param());
  // Takes out of (1, 1, 1) the part along the edge. For an edge along x this leaves (0, 1, 1) /
  // sqrt(2), so a shift of 0.001 puts the line about 0.00071 off each of the two faces. The
  // vertices stay where they were.
  const ZEQvector away = normalise(ZEQvector(1, 1, 1) - dot(ZEQvector(1, 1, 1), along) * along);
  edge->geometry()->equation_for_update() *= translate_transf(0.001 * away);
  return edge;
}

class StandardRepair : public OwnedBodies {
 protected:
  BODY* cube(double x = 0) { return own(build::box({x, 0, 0}, {x + 10, 10, 10})); }

  // Old and new entity of each replacement reported on the bus. The pointers serve for comparison,
  // as the old entity may be lost by then.
  std::vector<Replacement> replacements_;
  std::vector<int> repairEvents_;
  std::vector<std::string> tasks_;
  int warnings_ = 0;
  KVORInternalOptionManager::Snapshot options_;
  // Comes after the members its callback fills, so that it is destroyed before them.
  ZEQCEventBus::Subscription listener_{[this](const KVOREvent& event) {
    using Kind = KVOREvent::Kind;
    if (event.kind == Kind::ProcessEntity)
      replacements_.emplace_back(event.source.GetNativeEntity(), event.target.GetNativeEntity());
    if (event.kind == Kind::Warning) ++warnings_;
    if (event.kind == Kind::StartTranslateRepair) repairEvents_.push_back(event.number);
    if (event.kind == Kind::StartTask || event.kind == Kind::EndTask) tasks_.push_back(event.name);
  }};
};

TEST_F(StandardRepair, LeavesSoundBodiesAsTheyAre) {
  const build::Placed placed;
  for (BODY* body : {cube(), own(build::cylinder(3, 7)), own(build::cone(3, 7)),
                     own(build::sphere(4)), own(build::torus(8, 2)),
                     own(build::patch(build::wave(), {ZEQinterval(0, 1), ZEQinterval(0, 1)}))}) {
    const double area = ent_area_prop(body);
    tagOf(body)->doStandardRepair();
    EXPECT_TRUE(checksClean(body));
    EXPECT_NEAR(ent_area_prop(body), area, 1e-6 * area);
    EXPECT_EQ(countTolerant(edgesOf(body)) + countTolerant(verticesOf(body)), 0);
  }
  // Checked after the loop, so it covers the six bodies: a sound body must not have a single
  // entity replaced.
  EXPECT_TRUE(replacements_.empty());
  EXPECT_EQ(tasks_.front(), "StandardRepairStart");
  EXPECT_EQ(tasks_.back(), "StandardRepairEnd");
}

TEST_F(StandardRepair, ADisplacedEdgeAloneBecomesTolerantAndEachReplacementIsReported) {
  // The same damage goes through the whole body's repair and through the edge's tag, with and
  // without asking for the new edge. The three ways must give the same result.
  const std::function<void(BODY*, EDGE*)> repairs[] = {
      [](BODY* body, EDGE*) { tagOf(body)->doStandardRepair(); },
      [](BODY*, EDGE* edge) { EXPECT_TRUE(tagOf(edge)->setTolerance(nullptr, false)); },
      [](BODY*, EDGE* edge) {
        EDGE* made = nullptr;
        EXPECT_TRUE(tagOf(edge)->setTolerance(&made, true));
        EXPECT_TRUE(is_TEDGE(made));
      }};
  for (const auto& repair : repairs) {
    BODY* body = cube();
    EDGE* edge = displaceAnEdge(body);
    // Taken before the repair, which replaces the edge and both its vertices.
    const VERTEX *start = edge->start(), *end = edge->end();
    replacements_.clear();
    repair(body, edge);

    EXPECT_TRUE(checksClean(body));
    EXPECT_EQ(countTolerant(edgesOf(body)), 1);
    EXPECT_EQ(countTolerant(verticesOf(body)), 2);
    const EDGE* made = edgesOf(body).front();
    // The line lies about 0.00071 from each face and 0.001 from its old place, so a tolerance
    // below 0.0007 could not cover the gap, and one above 0.003 would be needlessly wide.
    EXPECT_THAT(made->get_tolerance(), testing::AllOf(testing::Ge(0.0007), testing::Le(0.003)));
    EXPECT_THAT(replacements_, UnorderedElementsAreArray<Replacement>(
                                   {{edge, made}, {start, made->start()}, {end, made->end()}}));
  }
}

TEST_F(StandardRepair, ErrorsMeasuredOnThePoolGiveTheSameReplacements) {
  KVORSingletonThreadPool::SetThreadCount(2);
  BODY* body = cube();
  EDGE* edge = displaceAnEdge(body);
  gap_report replaced;
  teo_data limits;
  KVORQelmEdgeErrorJob job(ZEQresabs, limits, replaced);
  CheckEdgeErrorsParallel(job, ENTITY_LIST(edgesOf(body)));
  EXPECT_TRUE(checksClean(body));
  // The edge and its two vertices. An entity's index in found is also the index of its successor
  // in replacements.
  ASSERT_EQ(replaced.found.count(), 3);
  EXPECT_EQ(replaced.replacements[replaced.found.lookup(edge)], edgesOf(body).front());
}

TEST_F(StandardRepair, APCurveThatRunsBackwardsIsRebuiltSeriallyAndOnThePool) {
  KVORSingletonThreadPool::SetThreadCount(2);
  for (bool onPool : {false, true}) {
    BODY* body = own(build::patch(build::wave(), {ZEQinterval(0.1, 0.9), ZEQinterval(0.2, 0.7)}));
    const std::vector<COEDGE*> coedges = coedgesOf(body);
    for (COEDGE* coedge : {coedges[0], coedges[2]}) {
      EXPECT_FALSE(HasPCurveDirectionError(coedge));
      // Negating also mirrors the parameter range. Mapping it back to the coedge's range leaves
      // the direction as the one thing wrong.
      coedge->geometry()->equation_for_update().negate().reparam(coedge->param_range());
      EXPECT_TRUE(HasPCurveDirectionError(coedge));
    }
    const PCURVE* sound = coedges[1]->geometry();
    // On the pool the pcurve step runs by itself; serially it is reached through the whole
    // standard repair.
    onPool ? FixPCurveDirectionErrorsParallel(edgesOf(body)) : tagOf(body)->doStandardRepair();
    EXPECT_TRUE(checksClean(body));
    // The pcurves must be rebuilt, not covered up by making their edges tolerant. The sound pcurve
    // between the two damaged ones must stay the same object.
    EXPECT_EQ(countTolerant(edgesOf(body)), 0);
    EXPECT_EQ(coedges[1]->geometry(), sound);
  }
}

TEST_F(StandardRepair, TurnsAnInsideOutBodyWhenAskedAndAPlanarFaceAlways) {
  BODY* body = cube();
  api_reverse_body(body);
  tagOf(body)->doStandardRepair();
  // An inside-out cube has the volume -1000, and without the option the repair leaves it so.
  EXPECT_NEAR(ent_volume(body), -1000, 1e-6);

  Qe_OptionDoc::_checkAndFixReverseBody.SetValue(true);
  tagOf(body)->doStandardRepair();
  EXPECT_NEAR(ent_volume(body), 1000, 1e-6);

  FACE* face = build::firstFace(body);
  face->set_sense(opposite(face->sense()));
  // With the option off again, the single planar face still has to be turned back, since that step
  // does not depend on it.
  Qe_OptionDoc::_checkAndFixReverseBody.SetValue(false);
  tagOf(body)->doStandardRepair();
  EXPECT_TRUE(checksClean(body));
}

TEST_F(StandardRepair, AKernelErrorEndsTheStepsKeepingThoseDoneAndUndoingItsOwnAndSaysSo) {
  struct Case {
    const char* failingStep;
    int tolerant;
  };
  // The body is turned first, and the displaced edge made tolerant before the planar faces.
  for (const auto& [failingStep, tolerant] :
       {Case{"CorrectPlanarFaceSenseStart", 3}, Case{"TrimFacesStart", 0}}) {
    SCOPED_TRACE(failingStep);
    BODY* body = cube();
    api_reverse_body(body);
    const std::vector<EDGE*> edges = edgesOf(body);
    displaceAnEdge(body);
    Qe_OptionDoc::_checkAndFixReverseBody.SetValue(true);
    Qe_OptionDoc::TrimFace.SetValue(true);
    std::vector<std::string> warnings;
    std::vector<double> volumesAtTheError;
    const ZEQCEventBus::Subscription saboteur([&](const KVOREvent& event) {
      if (event.kind == KVOREvent::Kind::Warning) warnings.push_back(event.name);
      if (event.name != failingStep) return;
      // Measured at the moment of the error: 1000 shows that the body had been turned by then, and
      // the single entry that the step was started once. The margin of 0.1 allows for the
      // displaced edge.
      volumesAtTheError.push_back(ent_volume(body));
      sys_error(API_FAILED, "sabotage");
    });
    tagOf(body)->doStandardRepair();

    EXPECT_THAT(volumesAtTheError, ElementsAre(testing::DoubleNear(1000, 0.1)));
    EXPECT_NEAR(ent_volume(body), 1000, 0.1);
    EXPECT_EQ(countTolerant(edgesOf(body)) + countTolerant(verticesOf(body)), tolerant);
    if (tolerant > 0) {
      EXPECT_TRUE(checksClean(body));
    } else {
      // Without the edge repair the body keeps its edges, and the gap it came with.
      EXPECT_THAT(edgesOf(body), UnorderedElementsAreArray(edges));
    }
    EXPECT_THAT(warnings, ElementsAre(testing::AllOf(
                              testing::StartsWith("BODY near ("),
                              testing::EndsWith("): the standard repair stopped at a kernel error, "
                                                "keeping the steps that had finished: sabotage"))));
    // The end of the task is announced in spite of the error, so that start and end events stay
    // paired.
    EXPECT_EQ(tasks_.back(), "StandardRepairEnd");
  }
}

TEST_F(StandardRepair, ALoopThatRunsAgainstItsFaceIsReversed) {
  BODY* body = own(build::sheet({build::rectangle(0, 0, 2, 3, true)}));
  EXPECT_TRUE(Qe_PostProcessUtil(tagOf(body)).correctLoopSense(build::firstFace(body)));
  // The loop is built the wrong way round. Once reversed, it bounds the 2 by 3 area of the
  // rectangle and not its outside.
  EXPECT_NEAR(ent_area_prop(body), 6, 1e-9);
}

TEST_F(StandardRepair, CutsATolerantEdgeAtTheKinksInsideItWhicheverWayItRuns) {
  for (const bool edgeReversed : {false, true}) {
    for (const bool curveReversed : {false, true}) {
      SCOPED_TRACE(testing::Message() << edgeReversed << curveReversed);
      BODY* body = own(build::sheet({build::rectangle(0, 0, 9, 9)}));
      EDGE* edge = build::firstFace(body)->loop()->start()->edge();
      const ZEQposition from = edge->start()->position(), to = edge->end()->position();
      // The side is 9 long, so a step is 3. The lift takes one corner 0.001 off the plane of the
      // face, which is why the edge needs a tolerance.
      const ZEQvector step = (to - from) / 3, aside = 0.1 * cross(step, {0, 0, 1}),
                      lift(0, 0, 1e-3);

      // Kinks at 3 and 4 inside the edge, and at 1 and 2 beyond it and at its end.
      std::vector<ZEQposition> corners{from - 2 * step,
                                       from - step + aside,
                                       from,
                                       from + step + aside + lift,
                                       from + 2 * step - aside,
                                       to};
      // Six corners at the parameters 0 to 5. The edge starts at the third corner, parameter 2,
      // and ends at 5, so the curve reaches two steps beyond its start.
      std::vector<double> knots{0, 0, 1, 2, 3, 4, 5, 5};
      intcurve zigzag(bs3_curve_from_ctrlpts(1, corners, {}, knots));
      // Keeps the edge running between the same ends in the four cases: the spline is reversed
      // when exactly one of the other two turns applies.
      if (edgeReversed != curveReversed) bs3_curve_reverse(zigzag.cur());
      if (curveReversed) zigzag.negate();
      edge->set_geometry(make_curve(zigzag));
      edge->set_sense(sense_of(!edgeReversed));
      TEDGE* tolerant = nullptr;
      ASSERT_TRUE(api_replace_edge_with_tedge(edge, tolerant).ok());

      ENTITY_LIST pieces;
      EXPECT_TRUE(FixTolerantEdgeAtCoedge(tolerant->coedge(), &pieces));
      // Cuts at 3 and 4 divide the range 2 to 5 into three pieces of parameter length 1. The kinks
      // at 1 and 2 must cause no cut.
      EXPECT_EQ(pieces.count(), 3);
      EXPECT_TRUE(checksClean(body));
      for (const EDGE* piece : pieces.to_vector<EDGE>()) {
        // The curve of a piece is trimmed to the piece, so the kinks beyond it are no longer part
        // of its geometry.
        EXPECT_EQ(piece->geometry()->equation().param_range(), piece->curve_range());
        EXPECT_NEAR(piece->param_range().length(), 1, 1e-9);
      }
    }
  }
}

TEST_F(StandardRepair, AWireEdgeWhoseCurveRunsBackwardsIsFlipped) {
  BODY* body = own(build::wire({{0, 0, 0}, {4, 0, 0}, {4, 3, 0}}));
  EDGE* edge = edgesOf(body).front();
  const ZEQinterval range = edge->param_range();
  // The new line starts at the edge's end, (4, 0, 0), and runs back to the origin over the range 0
  // to 4. Both vertices are thus on the curve but at the wrong ends.
  edge->set_geometry(make_curve(straight({4, 0, 0}, {-1, 0, 0})));
  edge->set_param_range(ZEQinterval(0, range.length()));
  tagOf(body)->doStandardRepair();
  EXPECT_TRUE(checksClean(body));
  // Turning the curve is enough. Bridging the gap with tolerances would need vertices as wide as
  // the edge is long.
  EXPECT_EQ(countTolerant(verticesOf(body)), 0);
}

TEST_F(StandardRepair, SplitsAPeriodicSplineFaceAndReplacesItsProceduralSurface) {
  // A slanted line turned about the z axis: a tube closed in one direction, which splitting cuts
  // into two faces.
  const spline tube(std::make_shared<rot_spl_sur>(straight({3, 0, 0}, {0.2, 0, 1}), ZEQposition(),
                                                  ZEQunit_vector(0, 0, 1), ZEQinterval(0, 5)));
  BODY* body = own(build::patch(tube, tube.param_range()));
  const double area = ent_area_prop(body);
  SplitPeriodicSplineFacesOfBody(body);
  EXPECT_EQ(facesOf(body).size(), 2u);
  EXPECT_TRUE(checksClean(body));

  tagOf(body)->replaceInexactSurf();
  for (const FACE* face : facesOf(body))
    EXPECT_TRUE(SUR_is_exact_spline(face->geometry()->equation()));
  // The new splines only approximate the surface of revolution, hence the looser margin of one in
  // a thousand.
  EXPECT_NEAR(ent_area_prop(body), area, 1e-3 * area);
}

TEST_F(StandardRepair, ADeepCopyIsLookedUpBothWays) {
  BODY *body = cube(), *other = cube(20);
  KVORQelmDeepCopyWithLookup copier;
  copier.Add(body);
  ASSERT_TRUE(copier.DeepCopy().ok());
  BODY* copy = own(as<BODY>(copier.GetCopy(body)));
  EXPECT_NE(copy, body);
  // The copy lists its edges, faces and vertices in the same order as the body, which is why equal
  // indices name a pair.
  EXPECT_EQ(copier.GetCopy(edgesOf(body)[5]), edgesOf(copy)[5]);
  EXPECT_EQ(copier.GetOriginal(facesOf(copy)[2]), facesOf(body)[2]);
  EXPECT_EQ(copier.GetOriginal(verticesOf(copy)[7]), verticesOf(body)[7]);
  // An entity that was not copied is its own answer in both directions, so callers need no test
  // for null.
  EXPECT_EQ(copier.GetCopy(other), other);
  EXPECT_EQ(copier.GetOriginal(other), other);

  // Every ring of coedges closes within the copy, as it does within the body.
  const std::vector<COEDGE*> copied = coedgesOf(copy);
  for (EDGE* edge : edgesOf(copy)) {
    const std::vector<COEDGE*> ring = coedgesOf(*edge).to_vector();
    // A cube's edge lies between two faces, so its ring has two coedges. Finding each once among
    // the copy's own coedges shows that no link leads back into the source.
    EXPECT_EQ(ring.size(), 2u);
    for (const COEDGE* coedge : ring) {
      EXPECT_EQ(coedge->edge(), edge);
      EXPECT_EQ(std::ranges::count(copied, coedge), 1);
    }
  }
  for (const COEDGE* coedge : coedgesOf(body)) EXPECT_EQ(coedge->partner()->partner(), coedge);

  // A face copied alone keeps only its own half of each ring, whichever half its edge named.
  for (FACE* face : facesOf(body)) {
    FACE* alone = nullptr;
    ASSERT_TRUE(api_copy_entity(face, alone).ok());
    for (COEDGE* coedge : coedgesOf(alone)) {
      EXPECT_EQ(coedge->partner(), nullptr);
      EXPECT_EQ(coedge->edge()->coedge(), coedge);
    }
    api_del_entity(alone);
  }
}

/// Follows one entity as a document would.
struct Follower : KVOROldToNewMapping::EntityReplacementCallback_t {
  void* entity = nullptr;
  std::atomic<bool> lost = false;

  void Find(const KVOROldToNewMapping& mapping, KVOROldToNewMapping::Replacements& found) override {
    if (void* copy = mapping.Get(entity)) found.push_back({this, copy});
  }
  void ReplaceItem(const KVOROldToNewMapping::ReplacementData_t& item) override {
    entity = item.data;
  }
  void RetrieveLossCallbackEntities(KVOROldToNewMapping::LossRecords& records) override {
    records.push_back({.entity = entity, .callback = this, .typeName = "ENTITY"});
  }
  void EntityLost(const KVOROldToNewMapping::LossCallbackData_t&) override { lost = true; }
  void FinalizeFindReplaceData() override {}
  void FinalizeLossCallback() override {}
};

/// The default job, with steps of the test's after the repair of each item and after all repairs.
struct ScriptedJob : KVORQelmParallelPostProcessDefault {
  using KVORQelmParallelPostProcessDefault::KVORQelmParallelPostProcessDefault;
  std::function<void(KVORQelmHealItem&)> afterItem;
  std::function<void()> afterRepair;

  void RepairItem(KVORQelmHealItem& item) override {
    KVORQelmParallelPostProcessDefault::RepairItem(item);
    afterItem(item);
  }
  void AfterRepair() override {
    if (afterRepair) afterRepair();
  }
};

/// Three cubes in a group, each with a displaced edge; the callback follows a face of the second.
class Healing : public StandardRepair {
 protected:
  // The followed face belongs to the second body, so what a test does to that body decides what
  // the callback sees.
  Healing() {
    for (double x : {0, 20, 40}) {
      sources_.push_back(cube(x));
      edgeGroup_->add_ent(displaceAnEdge(sources_.back()));
      group_->add_ent(sources_.back());
      cocoon_.insertSolids(tagOf(sources_.back()));
    }
    follower_.entity = build::firstFace(sources_[1]);
  }
  ~Healing() override {
    // On the pool these are copies that nobody else owns; after healing in place they are the
    // sources once more.
    for (Qe_BodyTag* body : cocoon_.bodies()) own(entityOf(body));
    group_->lose();
    edgeGroup_->lose();
  }

  std::vector<BODY*> results() const {
    std::vector<BODY*> bodies;
    for (Qe_BodyTag* body : cocoon_.bodies()) bodies.push_back(entityOf(body));
    return bodies;
  }

  void runScripted(std::function<void(KVORQelmHealItem&)> afterItem,
                   std::function<void()> afterRepair = {}) {
    KVORSingletonThreadPool::SetThreadCount(2);
    // Runs the job directly and not through postProcessHeal, which would choose a job of its own.
    // Both pointers refer to members of the fixture that outlive the job.
    ScriptedJob job(&cocoon_, &follower_);
    job.afterItem = std::move(afterItem);
    job.afterRepair = std::move(afterRepair);
    job.RunPostProcess();
  }

  ZEQGROUP* group_ = new ZEQGROUP;
  ZEQGROUP* edgeGroup_ = new ZEQGROUP;
  std::vector<BODY*> sources_;
  Qe_CocoonTag cocoon_;
  Follower follower_;
};

TEST_F(Healing, OnThePoolHealedCopiesTakeThePlacesOfTheirSources) {
  KVORSingletonThreadPool::SetThreadCount(2);
  KVORQeRepairUtils::postProcessHeal(&cocoon_, &follower_);

  EXPECT_THAT(repairEvents_, ElementsAre(1, 2, 3));
  const std::vector<BODY*> healed = results();
  ASSERT_EQ(healed.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(sources_[i]->is_lost());
    EXPECT_TRUE(checksClean(healed[i]));
    // The cube at 20 * i spans x from 20 * i to 20 * i + 10, so a vertex within 5.1 of its middle
    // shows that the copy is in the right place of the list.
    EXPECT_NEAR(verticesOf(healed[i]).front()->position().x, 20 * i + 5, 5.1);
    EXPECT_THAT(collectionsOf(healed[i]), ElementsAre(group_));
  }
  EXPECT_EQ(group_->members().to_vector<BODY>(), healed);
  // The edges in this group were replaced twice over, by the copying and by the repair; the group
  // must hold the tolerant successors.
  EXPECT_EQ(countTolerant(edgeGroup_->members().to_vector<EDGE>()), 3);
  EXPECT_EQ(follower_.entity, build::firstFace(healed[1]));
  // Whatever marks the face during the run has to be taken off the copy again.
  EXPECT_EQ(build::firstFace(healed[1])->attrib(), nullptr);
  EXPECT_FALSE(follower_.lost);
}

TEST_F(Healing, WithoutThreadsOrWithADominantBodyItIsDoneInPlace) {
  KVORQeRepairUtils::postProcessHeal(&cocoon_, &follower_);
  EXPECT_EQ(results(), sources_);
  for (const BODY* body : sources_) EXPECT_TRUE(checksClean(body));

  KVORSingletonThreadPool::SetThreadCount(2);
  const auto strip = [&](int faces) {
    std::vector<ZEQposition> points;
    std::vector<build::Facet> facets;
    for (int i = 0; i <= faces; ++i)
      points.insert(points.end(), {ZEQposition(i, 0, i % 2), ZEQposition(i, 1, i % 2)});
    for (int i = 0; i < faces; ++i) facets.push_back({{2 * i, 2 * i + 2, 2 * i + 3, 2 * i + 1}});
    return own(build::polyhedron(points, facets));
  };
  for (int faces : {20, 19}) {
    BODY* large = strip(faces);
    Qe_CocoonTag pair({tagOf(large), tagOf(strip(2))});
    KVORQeRepairUtils::postProcessHeal(&pair, nullptr);
    // Against a partner of 2 faces, 20 are ten times as many and the body is healed in place,
    // keeping its tag. With 19 the work goes to the pool and a new body stands there.
    EXPECT_EQ(pair.bodies()[0] == tagOf(large), faces == 20);
    for (Qe_BodyTag* body : pair.bodies()) own(entityOf(body));
  }
}

TEST_F(Healing, ABodyWithAMissingLinkKeepsItsPlaceUnhealedWithAWarning) {
  VERTEX* corner = verticesOf(sources_[1]).back();
  const ZEQposition place = corner->position();
  corner->set_geometry(nullptr);
  KVORQeRepairUtils::postProcessHeal(&cocoon_, &follower_);
  // Put back so that the later checks and the deletion meet a complete body again.
  corner->set_geometry(new APOINT(place));

  EXPECT_EQ(warnings_, 1);
  EXPECT_EQ(results(), sources_);
  // The second body's displaced edge is as it was, not tolerant, while its neighbours are
  // repaired.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(countTolerant(edgesOf(sources_[i])), i == 1 ? 0 : 1);
}

TEST_F(Healing, AKernelErrorLeavesThatBodyUnrepairedAndADeletedBodyIsReported) {
  // The first body is deleted and then fails, the second is just deleted, the third is left to the
  // default repair.
  runScripted([](KVORQelmHealItem& item) {
    if (item.index == 2) return;
    api_del_entity(entityOf(std::exchange(item.body, nullptr)));
    if (item.index == 0) sys_error(API_FAILED);
  });
  const std::vector<BODY*> kept = results();
  ASSERT_EQ(kept.size(), 2u);
  // The error undoes the first deletion along with the repair, so the body is back without its
  // tolerant edge. The second deletion stands, which leaves two bodies and reports the followed
  // face as lost.
  EXPECT_EQ(countTolerant(edgesOf(kept[0])), 0);
  EXPECT_EQ(countTolerant(edgesOf(kept[1])), 1);
  EXPECT_EQ(group_->members().to_vector<BODY>(), kept);
  EXPECT_TRUE(follower_.lost);
}

TEST_F(Healing, AnAbortLeavesEverythingAsItWas) {
  group_->set_collection_copy_behavior(CollectionLeft);
  std::array<std::atomic<BODY*>, 3> copies{};
  // Unlike a kernel error, which costs one body its repair, an abort leaves the whole run and
  // reaches the caller.
  EXPECT_THROW(runScripted([&](KVORQelmHealItem& item) {
                 copies.at(item.index) = entityOf(item.body);
                 if (item.index == 1) throw KVORAbortException();
               }),
               KVORAbortException);
  EXPECT_EQ(results(), sources_);
  // Whatever was done to them, also on the calling thread, was undone before their making.
  for (const std::atomic<BODY*>& copy : copies) {
    // An item may not have been started when the abort came; its entry is then still null.
    if (copy) {
      EXPECT_TRUE(copy.load()->is_lost());
    }
  }
  EXPECT_EQ(group_->get_collection_copy_behavior(), CollectionLeft);
  EXPECT_EQ(group_->members().to_vector<BODY>(), sources_);
  EXPECT_EQ(follower_.entity, build::firstFace(sources_[1]));
  // The run leaves by an exception, so this mode must be ended on that way out too, or later
  // events would be handled as if from a parallel run.
  EXPECT_FALSE(KVORMTEventBus::IsParallelMode());
  EXPECT_EQ(find_option("check_level")->count(), 20);
}

TEST_F(Healing, EachCollectionKeepsItsCopyBehaviourThoughAnotherCannotBeChanged) {
  // The first body is also in a collection that was lost without letting go of it, as a faulty
  // edit may leave one; the collection after it must not suffer for it.
  auto* stuck = new ZEQCOLLECTION;
  stuck->set_collection_copy_behavior(CollectionLeft);
  stuck->add_ent(sources_[0]);
  // The qualified call goes past the collection's own lose(), so the body keeps its link to a lost
  // collection.
  stuck->ENTITY::lose();
  auto* after = new ZEQCOLLECTION;
  after->add_ent(sources_[0]);
  after->set_collection_copy_behavior(CollectionLeft);
  group_->set_collection_copy_behavior(CollectionJoined);

  runScripted([](KVORQelmHealItem&) {},
              // Lets go of the lost collection before the run's block ends.
              [&] {
                for (ATTRIB_ZEQCOLLECTION* a : attribsOf<ATTRIB_ZEQCOLLECTION>(sources_[0])) {
                  if (a->collection() == stuck) a->lose();
                }
              });

  const std::vector<BODY*> healed = results();
  ASSERT_EQ(healed.size(), 3u);
  EXPECT_EQ(group_->members().to_vector<BODY>(), healed);
  EXPECT_EQ(after->members().to_vector<BODY>(), std::vector{healed[0]});
  EXPECT_EQ(group_->get_collection_copy_behavior(), CollectionJoined);
  // The two collections start with different behaviours, so a run that put back one value for both
  // would show up here.
  EXPECT_EQ(after->get_collection_copy_behavior(), CollectionLeft);
  after->lose();
}

}  // namespace
