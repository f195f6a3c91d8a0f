/*
 * Checks when a measured gap between a coedge or edge and its geometry may be given again and when
 * it must be measured anew. Each test builds a coedge with a shifted pcurve, opens a
 * remembered_gaps object, and compares the remembered figures with those of the plain
 * calculations. Since measuring again gives the same number while nothing has changed, the count
 * from measured() is what shows whether a figure was kept. The tests cover nested scopes, small
 * gaps, changes to the model, other threads and tolerances, and one covers the early stop of the
 * curve to surface measurement.
 */
#include "kernel/queries/remembered_gaps.h"

#include <functional>
#include <memory>
#include <thread>

#include "kernel/edits/tolerant.h"
#include "kernel/geometry/entities.h"
#include "kernel/geometry/intcurve.h"
#include "kernel/math/transf.h"
#include "kernel/queries/gaps.h"
#include "kernel/state/api_block.h"
#include "kernel/topology/face.h"
#include "kernel/topology/walk.h"
#include "support/kernel/builders.h"
#include "support/kernel/scratch.h"

namespace {

using RememberedGaps = ScratchEntities;

/// A face on a curved spline whose first coedge's gap is well above nothing: its pcurve is moved
/// along the surface, away from the edge.
COEDGE* coedgeOffItsFace() {
  BODY* patch = build::patch(build::wave(), {ZEQinterval(0.2, 0.6), ZEQinterval(0.3, 0.7)});
  COEDGE* coedge = build::firstFace(patch)->loop()->start();
  // The shift is made on a copy of the equation and put in a new PCURVE, so the one that the
  // builder made is not altered.
  coedge->set_geometry(new PCURVE(pcurve(coedge->geometry()->equation()) += ZEQpar_vec(0.02, 0)));
  return coedge;
}

// Adds to whatever shift is there already: 0.03 on a coedge from coedgeOffItsFace, moved by 0.02,
// leaves it 0.05 from where it was built.
void shiftPcurve(COEDGE& coedge, double by) {
  coedge.set_geometry(new PCURVE(pcurve(coedge.geometry()->equation()) += ZEQpar_vec(by, 0)));
}

TEST_F(RememberedGaps, AreMeasuredOnceWhileNothingChanges) {
  COEDGE* coedge = coedgeOffItsFace();
  const double gap = calculate_coedge_error(coedge);
  ASSERT_GT(gap, 0.01);

  const remembered_gaps gaps;
  EXPECT_EQ(remembered_coedge_error(coedge), gap);
  EXPECT_EQ(remembered_coedge_error(coedge), gap);
  // The edge's figure draws on the gaps of its coedges, and the one asked for above must not be
  // measured a second time for it.
  EXPECT_EQ(remembered_edge_error(coedge->edge()), calculate_edge_error(coedge->edge()));
  {
    // A scope opened within another must neither add to the outer one's count nor end it when it
    // closes.
    const remembered_gaps inner;
    EXPECT_EQ(remembered_coedge_error(coedge), gap);
  }
  // Each coedge of the edge once.
  EXPECT_EQ(gaps.measured(), coedgesOf(*coedge->edge()).count());
  const std::size_t taken = gaps.measured();
  // A change elsewhere in the model keeps what was measured here.
  build::box({0, 0, 0}, {1, 1, 1});
  EXPECT_EQ(remembered_coedge_error(coedge), gap);
  EXPECT_EQ(gaps.measured(), taken);
}

TEST_F(RememberedGaps, AtOrBelowTheirWorthAreMeasuredAfreshEachTime) {
  COEDGE* coedge = coedgeOffItsFace();
  const double gap = calculate_coedge_error(coedge);
  ASSERT_GT(gap, 0.01);
  for (const double worth : {gap, 2 * gap}) {
    // A gap has to be above the worth to be kept. With a worth equal to the gap, or twice it, two
    // requests take two measurements; with half the gap, below, they take one.
    const remembered_gaps gaps(worth);
    EXPECT_EQ(remembered_coedge_error(coedge), gap);
    EXPECT_EQ(remembered_coedge_error(coedge), gap);
    EXPECT_EQ(gaps.measured(), 2u) << worth;
  }
  const remembered_gaps gaps(gap / 2);
  remembered_coedge_error(coedge);
  EXPECT_EQ(remembered_coedge_error(coedge), gap);
  EXPECT_EQ(gaps.measured(), 1u);
}

TEST_F(RememberedGaps, AreMeasuredAfreshAfterAnyChangeToWhatTheyDependOn) {
  const struct {
    const char* name;
    std::function<void(COEDGE&)> change;
    /// Whether the gap is then what it was before.
    bool restored = false;
  } changes[] = {
      {"a new pcurve", [](COEDGE& c) { shiftPcurve(c, 0.03); }},
      {"the pcurve moved in place",
       [](COEDGE& c) { c.geometry()->equation_for_update() += ZEQpar_vec(0.03, 0); }},
      {"a pcurve that a failed block had moved in place, and measured there",
       [](COEDGE& c) {
         const outcome failed = apiBlock([&] {
           c.geometry()->equation_for_update() += ZEQpar_vec(0.03, 0);
           // Leaves a figure for the moved pcurve, which must not be given after the block has put
           // the old pcurve back.
           EXPECT_EQ(remembered_coedge_error(&c), calculate_coedge_error(&c));
           sys_error(API_FAILED);
         });
         ASSERT_FALSE(failed.ok());
       },
       true},
      {"the surface moved in place",
       [](COEDGE& c) {
         c.face()->geometry()->equation_for_update() *= translate_transf({0, 0, 0.05});
       }},
      {"a new surface",
       [](COEDGE& c) {
         // The copy is moved and the face gets a new surface entity, whereas the case before it
         // changes the equation within the same entity.
         const std::unique_ptr<surface> moved = c.face()->geometry()->equation().make_copy();
         *moved *= translate_transf({0, 0, 0.05});
         c.face()->set_geometry(make_surface(*moved));
       }},
      {"the curve moved in place",
       [](COEDGE& c) {
         c.edge()->geometry()->equation_for_update() *= translate_transf({0, 0, 0.05});
       }},
      {"a shorter range",
       [](COEDGE& c) {
         const ZEQinterval range = c.edge()->param_range();
         // The start stays and the new end lies 0.3 of the way along: a range from 0 to 1 would
         // become 0 to 0.3.
         c.edge()->set_param_range(ZEQinterval(range.start_pt(), range.interpolate(0.3)));
       }},
  };
  for (const auto& [name, change, restored] : changes) {
    SCOPED_TRACE(name);
    COEDGE* coedge = coedgeOffItsFace();
    const remembered_gaps gaps;
    const double before = remembered_coedge_error(coedge);
    // Asked for only so that the edge too has a figure from before the change, which could then
    // turn out stale.
    remembered_edge_error(coedge->edge());
    change(*coedge);
    const double fresh = calculate_coedge_error(coedge);
    EXPECT_EQ(remembered_coedge_error(coedge), fresh);
    EXPECT_EQ(remembered_edge_error(coedge->edge()), calculate_edge_error(coedge->edge()));
    // A stale figure would show.
    EXPECT_EQ(fresh == before, restored) << before << " then " << fresh;
  }
}

TEST_F(RememberedGaps, AreKeptOnlyOnTheThreadThatOpenedThem) {
  COEDGE* coedge = coedgeOffItsFace();
  const remembered_gaps gaps;
  remembered_coedge_error(coedge);
  // Starts at 1 so that the 0 expected below can only come from the thread.
  std::size_t elsewhere = 1;
  std::thread([&] {
    remembered_coedge_error(coedge);
    // A scope opened on this thread after the request has counted nothing, and the count of the
    // outer scope stays at its single measurement.
    elsewhere = remembered_gaps().measured();
  }).join();
  EXPECT_EQ(elsewhere, 0u);
  EXPECT_EQ(gaps.measured(), 1u);
}

TEST_F(RememberedGaps, CurveSurfaceGapStopsOnlyOnceItReachesWhatIsAsked) {
  COEDGE* coedge = coedgeOffItsFace();
  coedge->face()->geometry()->equation_for_update() *= translate_transf({0, 0, 0.05});
  const double gap = calculate_curve_surface_error(coedge);
  ASSERT_GT(gap, 0.01);
  // A limit of twice the gap is never reached, and one equal to it is reached only at the largest
  // distance, so both give the full gap. With half, the result may be any distance from there up:
  // for a gap of 0.05, between 0.025 and 0.05.
  EXPECT_EQ(calculate_curve_surface_error(coedge, 2 * gap), gap);
  EXPECT_EQ(calculate_curve_surface_error(coedge, gap), gap);
  const double early = calculate_curve_surface_error(coedge, gap / 2);
  EXPECT_GE(early, gap / 2);
  EXPECT_LE(early, gap);
}

}  // namespace

TEST_F(RememberedGaps, OutlastNewTolerancesWhereTheGapDoesNotTakeThem) {
  BODY* patch = build::patch(build::wave(), {ZEQinterval(0.2, 0.6), ZEQinterval(0.3, 0.7)});
  COEDGE* coedge = build::firstFace(patch)->loop()->start();
  shiftPcurve(*coedge, 0.001);
  TEDGE* tolerant = nullptr;
  ASSERT_TRUE(replace_edge_with_tedge(coedge->edge(), tolerant).ok());
  // The coedge is taken again from the new edge, since the edge it was reached by has been
  // replaced.
  coedge = tolerant->coedge();
  const remembered_gaps gaps;
  const double gap = remembered_coedge_error(coedge);
  const double alongPcurve = remembered_pcurve_error(coedge);
  ASSERT_GT(alongPcurve, 10 * ZEQresabs);
  const std::size_t taken = gaps.measured();

  // The gap from the face takes no tolerance; the one along the pcurve takes those of its ends.
  tolerant->set_tolerance(2 * tolerant->get_tolerance());
  EXPECT_EQ(remembered_coedge_error(coedge), gap);
  EXPECT_EQ(remembered_pcurve_error(coedge), alongPcurve);
  EXPECT_EQ(gaps.measured(), taken);
  auto* end = as<TVERTEX>(coedge->start());
  ASSERT_NE(end, nullptr);
  end->set_tolerance(end->get_tolerance() + 0.5);
  EXPECT_EQ(remembered_coedge_error(coedge), gap);
  // Compared with a fresh calculation and not with the earlier figure, which the new end tolerance
  // may have altered. The count rises by one because the gap from the face is still the kept one.
  EXPECT_EQ(remembered_pcurve_error(coedge), calculate_pcurve_error(coedge));
  EXPECT_EQ(gaps.measured(), taken + 1);
}
