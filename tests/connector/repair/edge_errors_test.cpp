/*
 * Opens gaps in boxes and cylinders by moving edge curves off their faces, runs the edge-error
 * pass, and checks what was replaced, recorded or refused. For most tests runInEveryMode builds a
 * fresh body per mode and hands it to run, which works in an API block and turns the report into
 * names, since addresses cannot be compared between copies. Serial and parallel passes must agree
 * in everything but warnings. The remaining tests call single steps directly to force a failure,
 * or go through the standard repair and listen for its warnings.
 */
#include <gmock/gmock.h>

#include <functional>
#include <map>
#include <string>

#include "kernel/geometry/bs_curve.h"
#include "kernel/geometry/entities.h"
#include "kernel/queries/gaps.h"
#include "kernel/state/algorithmic_versions.h"
#include "kernel/state/api_block.h"
#include "kernel/state/options.h"
#include "kernel/topology/delete.h"
#include "kernel/topology/walk.h"
#include "qe_bodytag.h"
#include "qe_standard_repair.h"
#include "support/connector/owned_bodies.h"
#include "support/kernel/builders.h"
#include "support/kernel/checks.h"
#include "toolkit/events/event_bus.h"

using testing::ElementsAre;
using testing::HasSubstr;

namespace {

/// Moves the edge's straight line `by` sideways, off both its faces.
void displace(EDGE* edge, double by) {
  // Takes the diagonal and removes its part along the edge. For an edge along x this leaves (0, 1,
  // 1), normalised, so the line moves by / sqrt(2) away from each of two axis-aligned faces: 0.001
  // opens a gap of about 0.000707. An edge along the diagonal itself would leave no direction to
  // move in.
  const ZEQvector along = edge->direction_at(edge->start_param());
  const ZEQvector away = normalise(ZEQvector(1, 1, 1) - dot(ZEQvector(1, 1, 1), along) * along);
  // Only the curve moves. The vertices keep their positions, so they end up off the line by the
  // full distance.
  edge->geometry()->equation_for_update() *= translate_transf(by * away);
}

/// Gives the edge the same line in more pieces than a measure takes on.
void makeUnmeasurable(EDGE* edge) {
  constexpr int kPieces = 40000;
  const ZEQposition from = edge->start()->position(), to = edge->end()->position();
  std::vector<ZEQposition> points;
  // A curve of degree 1 needs its end knots twice. The loop adds 0 to kPieces, and the extra knots
  // before and after it give 0, 0, 1, and so on up to kPieces, kPieces: 40003 knots for 40001
  // points.
  std::vector<double> knots{0};
  for (int i = 0; i <= kPieces; ++i) {
    points.push_back(from + (to - from) * (i / double(kPieces)));
    knots.push_back(i);
  }
  knots.push_back(kPieces);
  edge->set_geometry(make_curve(intcurve(bs3_curve_from_ctrlpts(1, points, {}, knots))));
  // The new curve runs from the edge's start to its end with the knots as parameters. The sense
  // and range the edge had belonged to its former curve, so both are set again.
  edge->set_sense(sense_of(true));
  edge->set_param_range(ZEQinterval(0, kPieces));
}

/// Names the entities of a body as they were before a pass, and those that it made.
class Names {
 public:
  explicit Names(const BODY* body) {
    // The right side is evaluated before the new entry is inserted, so the first edge is E0 and
    // the numbers match the indices into edgesOf. Vertices count on from the edges: a box with
    // edges E0 to E11 has vertices V12 to V19.
    for (const EDGE* edge : edgesOf(body)) names_[edge] = "E" + std::to_string(names_.size());
    for (const VERTEX* vertex : verticesOf(body))
      names_[vertex] = "V" + std::to_string(names_.size());
  }
  std::string operator()(const ENTITY* entity) const {
    // A known entity is found by its address alone and is not read, so one that the pass has
    // replaced can still be named.
    const auto known = names_.find(entity);
    if (known != names_.end()) return known->second;
    return is_TEDGE(entity) ? "new TEDGE" : is_TVERTEX(entity) ? "new TVERTEX" : "new";
  }

 private:
  std::map<const ENTITY*, std::string> names_;
};

/// What one edge-error pass did, told by name so that passes over copies compare.
struct Pass {
  // Entries of replaced read "E4 by new TEDGE", or "E4 itself" where the entity stands for itself,
  // in the order of the report.
  std::vector<std::string> replaced, problems, tooLarge;
  std::vector<double> gaps;
  /// Only the pool's measuring gives them, from version 12 on, so modes differ in them.
  std::vector<std::string> warnings;

  // Gaps are compared exactly, so every mode has to arrive at the same numbers and record them in
  // the same order.
  bool operator==(const Pass& other) const {
    return replaced == other.replaced && problems == other.problems && tooLarge == other.tooLarge &&
           gaps == other.gaps;
  }
  // GoogleTest finds this through the argument type and uses it to describe passes that differ.
  friend void PrintTo(const Pass& pass, std::ostream* out) {
    *out << testing::PrintToString(pass.replaced) << testing::PrintToString(pass.problems)
         << testing::PrintToString(pass.tooLarge);
  }
};

struct Mode {
  const char* name;
  // Zero in a parallel mode leaves the measuring to the calling thread.
  int threads;
  bool parallel;
  algorithmic_version version = kKernelAlgorithmicVersion;
};

// The first entry is the reference that runInEveryMode compares the others with. The last one
// stays below version 12, where the parallel pass is expected to give no warnings.
const Mode kModes[] = {{"serial", 0, false},
                       {"parallel, measured on the calling thread", 0, true},
                       {"parallel on 4 threads", 4, true},
                       {"parallel on 4 threads, older algorithms", 4, true, {11, 0, 0}}};

class EdgeErrors : public OwnedBodies {
 protected:
  /// Runs the pass over every edge of the body, as tolerizing runs it, in an API block of its own.
  Pass run(const Mode& mode, BODY* body, teo_data& data, gap_action action = gap_action::tolerize) {
    // The pool is shared, so each run sets the count it needs and does not rely on what the run
    // before it left.
    KVORSingletonThreadPool::SetThreadCount(mode.threads);
    const algorithmic_version_scope version(mode.version);
    // Has to be built before the pass; afterwards the replacements would be numbered like original
    // entities and no longer show up as new.
    const Names name(body);
    gap_report report;
    const outcome result = apiBlock([&] {
      KVORQelmEdgeErrorJob job(ZEQresabs, data, report, action);
      const ENTITY_LIST edges(edgesOf(body));
      mode.parallel ? CheckEdgeErrorsParallel(job, edges) : CheckEdgeErrorsSerial(job, edges);
    });
    EXPECT_TRUE(result.ok());
    Pass pass;
    // The two lists run in step: entry i of replacements is what now stands for entry i of found.
    for (int i = 0; i < report.found.count(); ++i) {
      const ENTITY *before = report.found[i], *after = report.replacements[i];
      pass.replaced.push_back(name(before) + (before == after ? " itself" : " by " + name(after)));
    }
    // Problems do not make the outcome fail, so they are read separately from ok(). Those with
    // error severity are compared between modes, and the others are kept apart as warnings.
    for (const error_info& problem : result.problems()) {
      auto& into = problem.severity == problem_error ? pass.problems : pass.warnings;
      into.push_back(name(problem.entity) + ": " + problem.text);
    }
    for (const uncovered_gap& gap : report.too_large) pass.tooLarge.push_back(name(gap.entity));
    pass.gaps = data.recorded_gaps();
    return pass;
  }

  /// The same pass in every mode, on a fresh body each time; they must agree.
  /// A pass may leave the body with a fault, that `sound` says is gone.
  Pass runInEveryMode(const std::function<BODY*()>& make,
                      const std::function<void(const Pass&, BODY*)>& check = {}, bool sound = true,
                      gap_action action = gap_action::tolerize) {
    std::optional<Pass> first;
    for (const Mode& mode : kModes) {
      SCOPED_TRACE(mode.name);
      BODY* body = own(make());
      // Recorded gaps gather in this object, so each mode gets a new one.
      teo_data data;
      const Pass pass = run(mode, body, data, action);
      if (sound) {
        EXPECT_TRUE(checksClean(body));
      }
      // Warnings are checked here against what this mode should give, because the comparison with
      // the first pass leaves them out.
      EXPECT_EQ(pass.warnings, warningsOnlyOnThePool(mode, pass));
      if (check) check(pass, body);
      if (first) {
        EXPECT_EQ(pass, *first);
      } else {
        first = pass;
      }
    }
    return *first;
  }

  /// The pool's measuring warns of each edge that it could not measure or whose gap stays too
  /// large, from version 12 on; the kernel's own check warns of none.
  static std::vector<std::string> warningsOnlyOnThePool(const Mode& mode, const Pass& pass) {
    if (!mode.parallel || mode.version < algorithmic_version{12, 0, 0}) return {};
    // Each of these edges is an error as well, so the warnings must repeat the problems word for
    // word and in the same order.
    return pass.problems;
  }
};

TEST_F(EdgeErrors, AnEdgeThatCannotBeMeasuredIsOneProblemInEdgeOrderAndIsNotReplaced) {
  const Pass pass = runInEveryMode(
      [] {
        BODY* box = build::box({0, 0, 0}, {10, 10, 10});
        const std::vector<EDGE*> edges = edgesOf(box);
        // Edge 7 is spoiled before edge 2, so the expected order E2, E7 can only come from the
        // order of the edges in the body.
        makeUnmeasurable(edges[7]);
        makeUnmeasurable(edges[2]);
        // An ordinary gap between the two shows that edges which cannot be measured do not stop
        // the others from being replaced.
        displace(edges[4], 0.001);
        return box;
      },
      [](const Pass&, BODY* body) {
        const std::vector<EDGE*> edges = edgesOf(body);
        EXPECT_FALSE(is_TEDGE(edges[2]) || is_TEDGE(edges[7]));
      },
      false);
  const std::string unmeasurable = ": the edge is too intricate to measure";
  EXPECT_THAT(pass.problems, ElementsAre("E2" + unmeasurable, "E7" + unmeasurable));
  ASSERT_FALSE(pass.replaced.empty());
  EXPECT_EQ(pass.replaced.front(), "E4 by new TEDGE");
  EXPECT_TRUE(pass.tooLarge.empty());
}

TEST_F(EdgeErrors, ATolerantEdgeBelowItsGapIsWidenedInPlaceAndOneThatCoversItStays) {
  const auto tolerantBox = [](double gap) {
    BODY* box = build::box({0, 0, 0}, {10, 10, 10});
    TEDGE* tolerant = nullptr;
    // The edge becomes tolerant while it still fits its faces, and is moved only afterwards, so
    // its tolerance knows nothing of the new gap.
    EXPECT_TRUE(api_replace_edge_with_tedge(edgesOf(box)[3], tolerant).ok());
    displace(tolerant, gap);
    return box;
  };
  const Pass widened =
      runInEveryMode([&] { return tolerantBox(0.001); },
                     [](const Pass&, BODY* body) {
                       const EDGE* tolerant = edgesOf(body)[3];
                       EXPECT_GE(tolerant->get_tolerance(), calculate_edge_error(tolerant));
                     });
  ASSERT_FALSE(widened.replaced.empty());
  // A widened edge remains the same entity, so the report names it as its own replacement.
  EXPECT_EQ(widened.replaced.front(), "E3 itself");
  ASSERT_FALSE(widened.gaps.empty());
  // Displaced along the diagonal between its two faces.
  EXPECT_NEAR(widened.gaps.front(), 0.001 / std::sqrt(2), 1e-6);

  // Moving by 0 leaves the edge within the tolerance it has, so nothing is reported.
  EXPECT_TRUE(runInEveryMode([&] { return tolerantBox(0); }).replaced.empty());

  // Left alone altogether when the pass ignores tolerant edges.
  BODY* body = own(tolerantBox(0.001));
  teo_data ignoring;
  ignoring.set_ignore_Tentities(true);
  EXPECT_TRUE(run(kModes[2], body, ignoring).replaced.empty());
  EXPECT_LT(edgesOf(body)[3]->get_tolerance(), 0.001);
}

TEST_F(EdgeErrors, AClosedEdgeAddsItsVertexOnce) {
  const Pass pass = runInEveryMode([] {
    // Each circle closes on a single vertex, which is the edge's start and its end. Handling the
    // two ends separately would list that vertex twice and give three entries where two are
    // expected.
    BODY* cylinder = build::cylinder(3, 7, build::Seams::without);
    for (EDGE* edge : edgesOf(cylinder)) {
      // The top circle rises off its cap, and stays on the side.
      if (edge->closed() && edge->start()->position().z > 1)
        edge->geometry()->equation_for_update() *= translate_transf({0, 0, 0.001});
    }
    return cylinder;
  });
  ASSERT_EQ(pass.replaced.size(), 2u);
  EXPECT_THAT(pass.replaced[0], HasSubstr("by new TEDGE"));
  EXPECT_THAT(pass.replaced[1], HasSubstr("by new TVERTEX"));
  // The edge's gap, and its vertex's as it was.
  ASSERT_EQ(pass.gaps.size(), 2u);
  // The circle moves straight away from the cap, so the gap is the full 0.001 and is not divided
  // by sqrt(2) as on a box edge.
  EXPECT_NEAR(pass.gaps[0], 0.001, 1e-5);
  EXPECT_NEAR(pass.gaps[1], 0.001, 1e-5);
}

/// The least continuity of the B-spline at its inner knots: 2 or more is curvature-continuous.
int leastContinuity(bs2_curve_view bs) {
  // Counts how often each inner knot occurs; continuity there is the degree less that count. A
  // cubic with a double knot has 3 - 2 = 1, tangent-continuous only, and with single knots 3 - 1 =
  // 2. Repeats count together only if their values are exactly equal.
  std::map<double, int> inner;
  const ZEQinterval range = bs2_curve_range(bs);
  for (double knot : bs2_curve_knots(bs)) {
    // The end knots are repeated to clamp the curve and say nothing of its smoothness. Counted in,
    // four equal end knots of a cubic would give -1.
    if (knot > range.start_pt() + 1e-9 && knot < range.end_pt() - 1e-9) ++inner[knot];
  }
  // Without inner knots the curve is a single piece, and the degree is returned.
  int least = bs2_curve_degree(bs);
  for (const auto& [knot, multiplicity] : inner)
    least = std::min(least, bs2_curve_degree(bs) - multiplicity);
  return least;
}

TEST_F(EdgeErrors, TheNewPCurvesAreCurvatureContinuousWhenAskedFor) {
  for (const bool asked : {false, true}) {
    // Lives for one turn of the loop, so the option holds during the pass in every mode and the
    // next turn sets its own value.
    const pushed_option smooth("tqh_c2_pcurve", asked ? 1 : 0);
    runInEveryMode(
        [] {
          BODY* cylinder = build::cylinder(3, 7, build::Seams::without);
          for (EDGE* edge : edgesOf(cylinder)) {
            if (edge->closed() && edge->start()->position().z > 1)
              edge->geometry()->equation_for_update() *= translate_transf({0, 0, 0.001});
          }
          return cylinder;
        },
        [&](const Pass& pass, BODY* body) {
          EXPECT_TRUE(pass.problems.empty());
          int fitted = 0;
          for (const EDGE* edge : edgesOf(body)) {
            if (!is_TEDGE(edge)) continue;
            EXPECT_LE(calculate_edge_error(edge), edge->get_tolerance());
            for (const COEDGE* coedge : coedgesOf(*edge)) {
              const bs2_curve_view bs = coedge->geometry()->equation().cur();
              // On the side of the cylinder the circle is a straight line in the parameters, so
              // its curve has a low degree and no fit to judge.
              if (bs2_curve_degree(bs) < 3) continue;
              ++fitted;
              // The circle on the cap is fitted: tangent-continuous unless asked for more.
              EXPECT_EQ(leastContinuity(bs) >= 2, asked);
            }
          }
          // Makes sure that the check above was reached, and just once; with no fitted curve the
          // loop would pass without testing anything.
          EXPECT_EQ(fitted, 1);
        });
  }
}

TEST_F(EdgeErrors, AVertexMadeTolerantForAnEarlierEdgeIsNotAddedAgain) {
  const Pass pass = runInEveryMode([] {
    BODY* box = build::box({0, 0, 0}, {10, 10, 10});
    EDGE* first = edgesOf(box)[0];
    displace(first, 0.001);
    for (EDGE* other : edgesOf(box)) {
      // Chooses one neighbour that begins where the first edge ends, so the pair shares a vertex.
      // Were that vertex added again for the second edge, the report would have six entries.
      if (other != first && other->start() == first->end()) {
        displace(other, 0.001);
        break;
      }
    }
    return box;
  });
  // Two edges with three vertices between them.
  ASSERT_EQ(pass.replaced.size(), 5u);
  EXPECT_EQ(std::ranges::count_if(pass.replaced,
                                  [](const std::string& r) { return r.ends_with("TVERTEX"); }),
            3);
  EXPECT_EQ(pass.gaps.size(), 5u);
}

TEST_F(EdgeErrors, AVertexThatComesThroughUnchangedStandsForItself) {
  const Pass pass = runInEveryMode([] {
    BODY* box = build::box({0, 0, 0}, {10, 10, 10});
    EDGE* edge = edgesOf(box)[0];
    TVERTEX* tolerant = nullptr;
    // Done before run names the entities, so this tolerant vertex is known by a number and does
    // not appear as a new TVERTEX.
    EXPECT_TRUE(api_replace_vertex_with_tvertex(edge->start(), tolerant).ok());
    displace(edge, 0.001);
    return box;
  });
  // The tolerant start vertex stays; the edge and its end vertex are replaced. Each is recorded
  // with its gap, in that order.
  ASSERT_EQ(pass.replaced.size(), 3u);
  EXPECT_EQ(pass.replaced[0], "E0 by new TEDGE");
  EXPECT_THAT(pass.replaced[1], testing::EndsWith(" itself"));
  EXPECT_THAT(pass.replaced[2], testing::EndsWith(" by new TVERTEX"));
  EXPECT_EQ(pass.gaps.size(), 3u);
}

TEST_F(EdgeErrors, AFailedReplacementStandsForItselfWithItsEndsUntilTheyAreReplaced) {
  BODY* box = own(build::box({0, 0, 0}, {10, 10, 10}));
  EDGE* edge = edgesOf(box)[0];
  // The vertex check further down replaces both ends. These pointers are only compared with the
  // report's entries after that, not read through.
  VERTEX *const start = edge->start(), *const end = edge->end();
  displace(edge, 0.001);
  gap_report report;
  teo_data data;
  const outcome result = apiBlock([&] {
    // The replacement step is passed in, so a refusal can be forced for an edge whose gap could
    // otherwise be mended.
    tolerize_edge_error(edge, calculate_edge_error(edge), report, ZEQresabs, data,
                        [](EDGE&, double, TEDGE*&) { return outcome(API_FAILED, "refused"); });
  });
  ASSERT_EQ(result.problems().size(), 1u);
  EXPECT_EQ(result.problems()[0].entity, edge);
  EXPECT_EQ(result.problems()[0].text, "refused");
  ASSERT_EQ(report.found.count(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(report.found[i], report.replacements[i]);
  EXPECT_EQ(report.found[1], start);
  EXPECT_EQ(report.found[2], end);

  // The ends lie off the displaced line: the vertex check replaces them, in their places.
  check_vertex_error(ENTITY_LIST(verticesOf(box)), report, gap_action::tolerize, ZEQresabs, data);
  // The vertex check fills in the entries already present for the ends and adds no second ones, so
  // the lists stay in step and positions 1 and 2 still belong to start and end.
  ASSERT_EQ(report.found.count(), report.replacements.count());
  EXPECT_EQ(report.found[1], start);
  EXPECT_TRUE(is_TVERTEX(report.replacements[1]));
  EXPECT_EQ(report.found[2], end);
  EXPECT_TRUE(is_TVERTEX(report.replacements[2]));
}

TEST_F(EdgeErrors, AReplacementThatFailsInsideTheJobIsTheEdgesProblemAndIsUndone) {
  BODY* box = own(build::box({0, 0, 0}, {10, 10, 10}));
  EDGE* edge = edgesOf(box)[5];
  displace(edge, 2);
  gap_report report;
  teo_data data;
  // Starts as a failure, so a good outcome afterwards proves that the block ran and ReplaceEdge
  // returned it.
  outcome replaced(API_FAILED);
  TEDGE* made = nullptr;
  const outcome result = apiBlock([&] {
    const KVORQelmEdgeErrorJob job(ZEQresabs, data, report);
    replaced = job.ReplaceEdge(*edge, calculate_edge_error(edge), made);
  });
  // The refusal does not come back through the outcome: that is good, made stays null, and the
  // error is found among the problems of the block.
  EXPECT_TRUE(replaced.ok());
  EXPECT_EQ(made, nullptr);
  EXPECT_EQ(edgesOf(box)[5], edge);
  EXPECT_FALSE(is_TEDGE(edge));
  // The ends must not be left tolerant either, or the body would keep half of a replacement that
  // was undone.
  EXPECT_TRUE(std::ranges::none_of(verticesOf(box), [](const VERTEX* v) { return is_TVERTEX(v); }));
  ASSERT_EQ(result.problems().size(), 1u);
  EXPECT_EQ(result.problems()[0].entity, edge);
  EXPECT_EQ(result.problems()[0].error, TOL_GAP_TOO_LARGE);
  EXPECT_EQ(result.problems()[0].severity, problem_error);
}

TEST_F(EdgeErrors, APassThatIsOnlyToListChangesNothing) {
  const Pass pass = runInEveryMode(
      [] {
        BODY* box = build::box({0, 0, 0}, {10, 10, 10});
        displace(edgesOf(box)[4], 0.001);
        return box;
      },
      [](const Pass&, BODY* body) {
        EXPECT_TRUE(std::ranges::none_of(edgesOf(body), [](const EDGE* e) { return is_TEDGE(e); }));
        EXPECT_TRUE(
            std::ranges::none_of(verticesOf(body), [](const VERTEX* v) { return is_TVERTEX(v); }));
      },
      false, gap_action::list);
  // When only listing, the edge is entered alone, without the end vertices that follow a replaced
  // edge.
  EXPECT_THAT(pass.replaced, ElementsAre("E4 itself"));
  EXPECT_TRUE(pass.problems.empty());
}

TEST_F(EdgeErrors, AGapBeyondTheLimitIsRefusedAndIsAProblem) {
  const Pass pass = runInEveryMode(
      [] {
        BODY* box = build::box({0, 0, 0}, {10, 10, 10});
        displace(edgesOf(box)[5], 2);
        return box;
      },
      [](const Pass&, BODY* body) { EXPECT_FALSE(is_TEDGE(edgesOf(body)[5])); }, false);
  // Moving by 2 leaves a gap of about 1.414 to each face. The edge is then listed as too large and
  // as a problem, once in each.
  EXPECT_THAT(pass.tooLarge, ElementsAre("E5"));
  EXPECT_THAT(pass.problems, ElementsAre("E5: " + find_err_mess(TOL_GAP_TOO_LARGE)));
  // The edge must be missing from the replacements altogether, not even standing for itself. Its
  // ends may still appear there.
  for (const std::string& replaced : pass.replaced)
    EXPECT_THAT(replaced, testing::Not(HasSubstr("E5")));
}

TEST_F(EdgeErrors, TheStandardRepairWarnsOfEachProblemOnce) {
  std::vector<std::string> warnings;
  // The callback writes to warnings by reference, so the vector is declared first and outlives the
  // subscription.
  const ZEQCEventBus::Subscription listener{[&](const KVOREvent& event) {
    if (event.kind == KVOREvent::Kind::Warning) warnings.push_back(event.name);
  }};
  BODY* body = own(build::box({0, 0, 0}, {10, 10, 10}));
  makeUnmeasurable(edgesOf(body)[1]);
  displace(edgesOf(body)[5], 2);
  tagOf(body)->doStandardRepair();
  // The far edge's ends keep their gaps too; the edge is warned of once, with its gap.
  std::vector<std::string> ofEdges;
  std::ranges::copy_if(warnings, std::back_inserter(ofEdges),
                       [](const std::string& warning) { return warning.starts_with("EDGE"); });
  // The two warnings may come in either order. The gap is that of the edge, 2 / sqrt(2) = 1.41421,
  // and not the distance of 2 by which its line was moved.
  EXPECT_THAT(ofEdges, testing::UnorderedElementsAre(
                           HasSubstr("keeps a gap of 1.41421"),
                           HasSubstr("met a kernel error: the edge is too intricate to measure")));
}

}  // namespace
