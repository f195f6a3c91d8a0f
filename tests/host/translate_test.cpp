/*
 * Runs the host's translate entry point on model files and judges it by the exit status, the text
 * it prints and the file it exports. A fixture gives every test a scratch folder, one export path
 * and the text of the latest run, and each new run replaces that text. Many tests translate a
 * model, then feed the export back in as the next input, so a result has to be read before the
 * following run overwrites it. A second fixture repeats the healing tests for each healing system
 * that the host lists. Exports made on one thread and on the pool are compared byte for byte.
 */
#include "translate/translate.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "kernel/math/box.h"
#include "model/model_file.h"
#include "support/connector/featured_source.h"
#include "toolkit/base/thread_pool.h"
#include "toolkit/events/event_bus.h"
#include "translate/request.h"

namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;
using testing::Not;
using Words = std::vector<std::string>;

// The name carries its folder but no extension, as in "solids/box". Saved documents end in .qelm,
// so their paths are spelled out where they are used.
std::string pathOf(const std::string& name) { return QELM_TEST_MODELS "/" + name + ".model"; }

// The names come back in the form that pathOf takes. The extension is dropped unchecked, so a
// folder listed without a prefix should hold .model files alone; "damaged" has .qelm files too and
// is listed with the prefix "gaps-".
Words modelsUnder(const std::string& folder, const std::string& prefix = {}) {
  Words names;
  for (const fs::directory_entry& file : fs::directory_iterator(QELM_TEST_MODELS "/" + folder)) {
    const std::string name = file.path().stem();
    if (name.starts_with(prefix)) names.push_back(folder + '/' + name);
  }
  // A directory iterator gives files in no set order; sorting makes the runs come in the same
  // order on every machine.
  std::ranges::sort(names);
  return names;
}

// The left list is taken by value, so it can be extended and returned while the caller's own list
// stays as it was. It joins option lists as well as lists of names.
Words operator+(Words a, const Words& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Three lists, each sorted in itself, one after the other; the whole is not in sorted order.
Words soundModels() { return modelsUnder("solids") + modelsUnder("sheets") + modelsUnder("wires"); }
Words gappedModels() { return modelsUnder("damaged", "gaps-"); }

/// The kind of each face's surface, sorted.
std::vector<size_t> faceKinds(const model::Model& model) {
  std::vector<size_t> kinds;
  const model::Topology topology(model);
  // A face's record holds the index of its surface in the model's list, and index() gives the
  // number of the alternative that the surface holds. Two planes at different places therefore
  // count as the same kind.
  for (const auto& face : topology.faces())
    kinds.push_back(model.surfaces[face.record->surface].index());
  // Sorted, two lists compare equal when they hold the same kinds equally often, whatever order
  // the export lists its faces in.
  std::ranges::sort(kinds);
  return kinds;
}

// Counts lines, not occurrences: the comparison adds 0 or 1, so a line that holds the part twice
// still counts once.
size_t linesWith(const std::string& text, const std::string& part) {
  size_t count = 0;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) count += line.find(part) != line.npos;
  return count;
}

// GoogleTest builds this anew for each test, so the text and the files of one test are gone before
// the next starts. The process id in the folder's name keeps test processes that run side by side
// out of each other's files.
class Translate : public testing::Test {
 protected:
  Translate() { fs::create_directories(folder); }
  // The exports go with the folder, even after a failure; a test has to put whatever is needed to
  // explain a failure into its message.
  ~Translate() override { fs::remove_all(folder); }

  // Output and errors go into one stream, so a test can look for either in the same text. The text
  // of the run before is lost here, which is why tests cut out the figures they want to keep
  // before they run again.
  host::ExitStatus run(const Words& words) {
    std::ostringstream text;
    const host::ExitStatus status = host::translate(words, text, text);
    printed = text.str();
    return status;
  }

  /// The model checks, and so does its export when translated again, with the same options and
  /// with healing off.
  testing::AssertionResult comesThrough(const std::string& name, const Words& options) {
    // The three runs stop at the first that fails. Only the first is given an output path, so the
    // other two both read that first export, and callers find it still in place afterwards. The
    // last run drops the caller's options: a healed export has to pass on its own, without being
    // healed once more.
    if (run(Words{pathOf(name), "--check", "--out", out} + options) == host::kSucceeded &&
        run(Words{out, "--check"} + options) == host::kSucceeded &&
        run(Words{out, "--check", "--heal", "none"}) == host::kSucceeded) {
      return testing::AssertionSuccess();
    }
    // The text is that of the run that failed, since no later run took place.
    return testing::AssertionFailure() << name << ":\n" << printed;
  }

  /// The corner 5 off its edges' ends goes back where they meet, and nothing is left tolerant.
  void expectCornerWhereEdgesMeet(const char* healing) {
    SCOPED_TRACE(healing);
    // A fatal assertion leaves this helper but not the test that called it. Leaving here matters
    // because the export read next may not exist.
    ASSERT_TRUE(comesThrough("damaged/corner-off-box", {"--heal", healing}));
    const model::Model result = model::readFile(out);
    // The comparison is exact. A corner that was merely brought near (10, 20, 30) and covered by a
    // tolerance does not count.
    const auto atCorner = [](const model::Vertex& vertex) {
      return vertex.point.x == 10 && vertex.point.y == 20 && vertex.point.z == 30;
    };
    // A box has eight corners, so the moved one must have been neither doubled nor lost.
    EXPECT_EQ(result.vertices.size(), 8u);
    EXPECT_EQ(std::ranges::count_if(result.vertices, atCorner), 1);
    for (const model::Vertex& vertex : result.vertices) EXPECT_EQ(vertex.tolerance, 0);
    for (const model::Edge& edge : result.edges) EXPECT_EQ(edge.tolerance, 0);
  }

  /// No tolerance within a tenth of the cube's side joins an edge to the face a side away: the body
  /// keeps its gaps, the check names them, and the translation warns of each edge.
  void expectCrossedEdgesKeepTheirGaps(const char* healing) {
    SCOPED_TRACE(healing);
    // The failed check does not hold back the export: the file is written all the same and is read
    // below.
    EXPECT_EQ(
        run({pathOf("damaged/crossed-edges-cube"), "--heal", healing, "--check", "--out", out}),
        host::kFailed);
    EXPECT_THAT(printed, HasSubstr(": a gap is too large for a tolerance, 10\n"));
    EXPECT_THAT(printed, Not(HasSubstr("check passed")));
    for (const char* edge : {"(0, 0, 5)", "(0, 10, 5)"}) {
      EXPECT_THAT(printed, HasSubstr(std::string("warning: EDGE near ") + edge +
                                     " keeps a gap of 10: a gap is too large for a tolerance\n"));
    }
    const model::Model result = model::readFile(out);
    // The bound of 1 is a tenth of the side of 10. A tolerance of 10, which would cover the gap,
    // is thus ruled out in the export as well as in the messages.
    for (const model::Vertex& vertex : result.vertices) EXPECT_LE(vertex.tolerance, 1);
    for (const model::Edge& edge : result.edges) EXPECT_LE(edge.tolerance, 1);
  }

  /// The export, or nothing when the healed model fails its check.
  std::string healedExport(const std::string& input, const char* healing, const char* threads) {
    // The thread count is passed as text because it is one of the command's words; "0" heals
    // serially.
    if (run({input, "--heal", healing, "--check", "--threads", threads, "--out", out}) !=
        host::kSucceeded) {
      // The failure is recorded here because the caller compares two results of this method, and
      // two empty strings would compare equal.
      ADD_FAILURE() << printed;
      return {};
    }
    // Read as binary, so that the comparison is of the bytes on disk, with no line ends
    // translated.
    std::ifstream in(out, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  /// A fillet's band and a rounded corner, each with its sense turned, heal to just the sound
  /// solids that they were made from, serially and on the pool: held against the figures measured
  /// on those, exported as those are, and so read back unhealed.
  void expectTurnedClosedFacesTurnedBack(const char* healing) {
    for (const auto& [name, sound] : kTurnedClosedFaces) {
      SCOPED_TRACE(std::string(name) + " healed by " + healing);
      model::Model turned = testModel(name);
      // The damaged model is given the sound one's expect records, so the check measures the
      // healed solid against the sound figures. The export keeps such records too, so they must
      // agree for the two files to be equal.
      turned.expected = testModel(sound).expected;
      const std::string input = (folder / "turned.model").string();
      model::writeFile(turned, input);
      // The sound model goes through the same healing, so that both exports have had the same
      // treatment. The bytes are held in a string because the runs below write to the same path.
      const std::string wanted = healedExport(pathOf(sound), healing, "0");
      for (const char* threads : {"0", "4"}) {
        EXPECT_EQ(healedExport(input, healing, threads), wanted);
        // This reads the export that healedExport has just written, with healing off, so that no
        // second repair can hide a face that is still turned.
        EXPECT_EQ(run({out, "--heal", "none", "--check"}), host::kSucceeded) << printed;
      }
    }
  }

  /// An edge whose curve leaves out 6.4 of its length, and a wire whose curve jumps as far, are
  /// never passed whole: the check fails, naming the jump or the gap that it leaves, or the wire
  /// comes apart into its two pieces (or is left out, by a source that takes no wires).
  void expectJumpsNotPassed(const char* healing) {
    SCOPED_TRACE(healing);
    EXPECT_EQ(run({pathOf("damaged/jumping-edge-box"), "--heal", healing, "--check"}),
              host::kFailed);
    // The line end is part of the text, so 6.4 must be the last figure on its line; 6.41 would not
    // match.
    EXPECT_THAT(printed, HasSubstr("6.4\n"));
    EXPECT_THAT(printed, Not(HasSubstr("check passed")));
    // Healing systems may differ here. Success is accepted when the wire was cut at the jump,
    // which gives two bodies; otherwise the text must name the gap or say that wires were left
    // out.
    if (run({pathOf("damaged/jumping-wire"), "--heal", healing, "--check", "--out", out}) ==
        host::kSucceeded) {
      EXPECT_EQ(model::readFile(out).bodies.size(), 2u);
    } else {
      EXPECT_THAT(printed,
                  testing::AnyOf(HasSubstr("6.4\n"), HasSubstr("wire body[ies] left out")));
    }
  }

  // Each damaged model stands beside the sound one that it must heal to.
  static constexpr std::pair<const char*, const char*> kTurnedClosedFaces[] = {
      {"damaged/turned-fillet-band", "solids/rounded-boss"},
      {"damaged/turned-rounded-corner", "solids/rounded-block"},
  };

  // These members are initialised in the order in which they are declared, and before the
  // constructor's body runs. The folder must therefore stay above the export path that is built
  // from it.
  const fs::path folder = testing::TempDir() + "translate-" + std::to_string(getpid());
  const std::string out = folder / "out.model";
  // The output and errors of the latest run, and of no run before it.
  std::string printed;
};

TEST_F(Translate, SurfacesThatTheKernelHoldsInAnotherFormKeepTheirShape) {
  for (const std::string& name : modelsUnder("recast")) {
    // Both systems matter: with healing off the export has to be right as it was made, and with
    // the default system the healing must not spoil it.
    for (const char* system : {"none", "default"})
      EXPECT_TRUE(comesThrough(name, {"--heal", system}));
  }
}

TEST_F(Translate, AFaceBoundedOnlyByItsTwoApexesIsNotSplitByItsLoops) {
  EXPECT_TRUE(comesThrough("recast/lemon-seamless", {"--heal", "Iges"}));
}

TEST_F(Translate, SoundModelsKeepTheirFacesAndGeometryAndGainNoTolerance) {
  for (const char* healing : {"none", "default"}) {
    for (const std::string& name : soundModels()) {
      SCOPED_TRACE(name + " healed by " + healing);
      // Fatal, because the next line reads the export that this call leaves behind.
      ASSERT_TRUE(comesThrough(name, {"--heal", healing}));
      const model::Model source = testModel(name), result = model::readFile(out);
      EXPECT_EQ(faceKinds(result), faceKinds(source));
      const auto isTolerant = [](const model::Edge& edge) { return edge.tolerance > 0; };
      // The count is held against the source's and not against zero, since a sound model may
      // declare tolerances of its own, as the cube with admitted gaps does.
      EXPECT_LE(std::ranges::count_if(result.edges, isTolerant),
                std::ranges::count_if(source.edges, isTolerant));
    }
  }
}

// Each model is translated twice, with and without the option, and the kinds of its faces must
// agree. Healing is off, so that a repair cannot make up for a difference between the two.
TEST_F(Translate, TheDefaultGeometryImporterTakesEveryKindOfSurface) {
  const Words plainRoad = {"--option", "UseDefaultGeomImporter=true"};
  for (const std::string& name : soundModels() + modelsUnder("recast")) {
    SCOPED_TRACE(name);
    ASSERT_EQ(run({pathOf(name), "--heal", "none", "--out", out}), host::kSucceeded);
    // Taken before the next run, which writes its export to the same path.
    const std::vector<size_t> fullRoad = faceKinds(model::readFile(out));
    ASSERT_EQ(run(Words{pathOf(name), "--heal", "none", "--check", "--out", out} + plainRoad),
              host::kSucceeded)
        << printed;
    // The exit status alone would not show a surface that was taken with a warning, so the
    // warnings are counted as well.
    EXPECT_EQ(linesWith(printed, "warning: "), 0u) << printed;
    EXPECT_EQ(faceKinds(model::readFile(out)), fullRoad);
  }
  // Loops that run the wrong way round are repaired as on the other road.
  EXPECT_TRUE(comesThrough("damaged/turned-holes", Words{"--heal", "Step"} + plainRoad));
}

/// The tolerances of the model's edges and of its vertices, each sorted.
std::pair<std::vector<double>, std::vector<double>> tolerancesOf(const model::Model& model) {
  // Both lists are in ascending order, so back() is the largest tolerance; a caller that uses it
  // needs a model with at least one edge or vertex.
  std::pair<std::vector<double>, std::vector<double>> found;
  for (const model::Edge& edge : model.edges) found.first.push_back(edge.tolerance);
  for (const model::Vertex& vertex : model.vertices) found.second.push_back(vertex.tolerance);
  std::ranges::sort(found.first);
  std::ranges::sort(found.second);
  return found;
}

TEST_F(Translate, TheGapsThatTheSourceAdmitsArriveWithTheirTolerances) {
  // In inches, what the source admits is 25.4 times as much in the document's millimetres.
  const model::Model source = testModel("solids/admitted-gaps-cube");
  // The same numbers are read once as millimetres and once as inches. A tolerance of 0.0001 should
  // arrive as 0.0001 in the first case and as 0.00254 in the second.
  for (const auto& [unit, scale] : {std::pair{"mm", 1.0}, {"inch", 25.4}}) {
    SCOPED_TRACE(unit);
    std::ifstream in(pathOf("solids/admitted-gaps-cube"));
    std::string text(std::istreambuf_iterator<char>(in), {});
    // The 7 is the length of "unit mm". If the text were missing, find would give npos and replace
    // would throw, so the test cannot go on with an unchanged unit.
    text.replace(text.find("unit mm"), 7, std::string("unit ") + unit);
    const std::string input = (folder / "admitted.model").string();
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before the run reads it.
    std::ofstream(input) << text;

    ASSERT_EQ(run({input, "--heal", "none", "--check", "--out", out}), host::kSucceeded) << printed;
    // Fetched from the source again on each pass, so that the factor of one unit is not applied on
    // top of the last one's.
    auto [edges, vertices] = tolerancesOf(source);
    for (double& tolerance : edges) tolerance *= scale;
    for (double& tolerance : vertices) tolerance *= scale;
    const auto [exportedEdges, exportedVertices] = tolerancesOf(model::readFile(out));
    // Pointwise asks for equal lengths as well as equal values, so a tolerance gained or lost
    // fails too. DoubleEq leaves room for the rounding of the multiplication by 25.4.
    EXPECT_THAT(exportedEdges, testing::Pointwise(testing::DoubleEq(), edges));
    EXPECT_THAT(exportedVertices, testing::Pointwise(testing::DoubleEq(), vertices));
    EXPECT_EQ(run({out, "--heal", "none", "--check"}), host::kSucceeded) << printed;
  }
  // Where the source admits nothing, the same gaps are faults.
  std::ifstream in(pathOf("solids/admitted-gaps-cube"));
  std::string text(std::istreambuf_iterator<char>(in), {});
  // Each match is 8 characters, with the space before the number and the line end after it, so
  // only a value that closes its record is changed. The new text no longer matches, and so the
  // loop comes to an end.
  for (size_t at; (at = text.find(" 0.0001\n")) != text.npos;) text.replace(at, 8, " 0\n");
  const std::string input = (folder / "unadmitted.model").string();
  std::ofstream(input) << text;
  EXPECT_EQ(run({input, "--heal", "none", "--check"}), host::kFailed);
  EXPECT_EQ(linesWith(printed, "fault: "), 6u) << printed;
}

TEST_F(Translate, AConversionBeforeExportWidensTheTolerancesThatItInvalidates) {
  // Fitting B-splines to the revolved side leaves its edges about 5e-4 off; the fit allows 1e-3.
  for (const char* healing : {"none", "default", "Ps"}) {
    SCOPED_TRACE(healing);
    ASSERT_TRUE(comesThrough("solids/vase", {"--heal", healing, "--option", "ConvertSpline=true"}));
    const auto [edges, vertices] = tolerancesOf(model::readFile(out));
    // The lower bound shows that the tolerance was widened at all, the upper one that it did not
    // go past what the fit allows. The expected 5e-4 lies between them.
    EXPECT_GT(edges.back(), 1e-4);
    EXPECT_LT(edges.back(), 1e-3);
  }
  // Its holes become rational splines, and read back their tolerant vertices stay where they were
  // exported, for the seams that meet them there.
  EXPECT_TRUE(comesThrough("damaged/gaps-drilled-block", {"--option", "ConvertSpline=true"}));
}

// One entity with a tolerance above zero is enough. The lambda is generic because edges and
// vertices are different types that both have a tolerance.
bool admitsGaps(const model::Model& model) {
  const auto tolerant = [](const auto& entity) { return entity.tolerance > 0; };
  return std::ranges::any_of(model.edges, tolerant) ||
         std::ranges::any_of(model.vertices, tolerant);
}

TEST_F(Translate, GapsFailTheCheckUntilTheyAreHealedOrTheSourceAdmitsThem) {
  for (const std::string& name : gappedModels()) {
    // With healing off, the outcome depends on the source: where it declares tolerances its gaps
    // are admitted and the check passes, otherwise the same check must fail.
    const host::ExitStatus unhealed =
        admitsGaps(testModel(name)) ? host::kSucceeded : host::kFailed;
    EXPECT_EQ(run({pathOf(name), "--heal", "none", "--check"}), unhealed) << name << printed;
    EXPECT_TRUE(comesThrough(name, {}));
  }
}

TEST_F(Translate, ASolidThatEnclosesNoRoomFailsTheCheckHealedOrNot) {
  // The figures are matched as the beginning of what is printed, so "-33.5" also accepts a volume
  // printed with more digits.
  const std::pair<const char*, const char*> cases[] = {
      {"damaged/inward-offset-sphere", "fault: lump encloses no volume: -33.5"},
      {"damaged/out-and-back-face", "fault: face bounds no area: 0"},
  };
  for (const auto& [name, fault] : cases) {
    for (const char* healing : {"none", "default"}) {
      EXPECT_EQ(run({pathOf(name), "--heal", healing, "--check"}), host::kFailed) << name;
      EXPECT_THAT(printed, HasSubstr(fault)) << name << " healed by " << healing;
    }
  }
}

TEST_F(Translate, AClosedFaceWhoseSenseIsTurnedFailsTheCheckUntilHealed) {
  for (const auto& [name, sound] : kTurnedClosedFaces) {
    EXPECT_EQ(run({pathOf(name), "--heal", "none", "--check"}), host::kFailed) << name;
    // The count is exact: one turned face gives one fault line, not one for every edge or face
    // around it.
    EXPECT_EQ(linesWith(printed, "fault: face has a sense that turns its lump inside out"), 1u)
        << printed;
  }
  expectTurnedClosedFacesTurnedBack("default");
}

TEST_F(Translate, ACurveThatJumpsAtAKnotFailsTheCheckHealedOrNot) {
  for (const char* name : {"damaged/jumping-edge-box", "damaged/jumping-wire"}) {
    EXPECT_EQ(run({pathOf(name), "--heal", "none", "--check"}), host::kFailed) << name;
    // With healing off, the message has to name the jump itself. After healing,
    // expectJumpsNotPassed also takes a message about the gap that the jump leaves.
    EXPECT_THAT(printed, HasSubstr("fault: edge has a curve that jumps by 6.4\n"));
  }
  expectJumpsNotPassed("default");
}

TEST_F(Translate, ASeamBetweenTolerantVerticesIsNotDoubledWhenItsFaceIsSplit) {
  for (const std::string& name : gappedModels()) {
    // comesThrough gives these options to the second run too, so faces already split once go
    // through the splitting again.
    EXPECT_TRUE(comesThrough(
        name, {"--option", "PreprocessBodyPreProcessStep=true", "--option", "SplitPeriodic=true"}));
  }
}

// The parameter is the name of a healing system, passed on as the word after --heal. The helpers
// are inherited, so a TEST_F can run the same expectations for "default".
class Healing : public Translate, public testing::WithParamInterface<const char*> {};

/// The largest tolerance in the model, and the diagonal of the box of its vertices.
std::pair<double, double> largestToleranceAndSize(const model::Model& model) {
  // The size is that of the box round the vertices, so a curved face that bulges past them adds
  // nothing. Vertices that span 10 by 20 by 30 give a diagonal of 37.4, of which a hundredth is
  // 0.374.
  double largest = 0;
  ZEQbox box;
  for (const model::Vertex& vertex : model.vertices) {
    largest = std::max(largest, vertex.tolerance);
    box |= ZEQbox(ZEQposition(vertex.point.x, vertex.point.y, vertex.point.z));
  }
  for (const model::Edge& edge : model.edges) largest = std::max(largest, edge.tolerance);
  return {largest, box.diagonal().len()};
}

TEST_P(Healing, AGapBeyondAHundredthOfThePartStaysAndFailsTheCheck) {
  // None of these carries expect records: the checker's verdict alone decides.
  const std::pair<const char*, const char*> cases[] = {
      {"damaged/lifted-top-box", "edge: a gap is too large for a tolerance, 2\n"},
      {"damaged/hole-circle-off-cylinder", "edge: a gap is too large for a tolerance, 1\n"},
      {"damaged/cap-circle-radius-4", "vertex: a gap is too large for a tolerance, 1\n"},
      {"damaged/cap-circle-radius-10", "vertex: a gap is too large for a tolerance, 5\n"},
      {"damaged/far-apex-cone", "edge: a gap is too large for a tolerance, 999988\n"},
      {"damaged/point-loop-off-plane", "edge: a gap is too large for a tolerance, 5\n"},
      {"damaged/lifted-offset-wave", "edge: a gap is too large for a tolerance, 1.35618\n"},
  };
  for (const auto& [name, fault] : cases) {
    // "0" heals serially and "4" on the pool. Both have to come to the same verdict, with the same
    // figure.
    for (const char* threads : {"0", "4"}) {
      SCOPED_TRACE(std::string(name) + " on " + threads + " threads");
      EXPECT_EQ(
          run({pathOf(name), "--heal", GetParam(), "--check", "--threads", threads, "--out", out}),
          host::kFailed);
      // Each expected text ends in a line end, so the gap's figure must match to its last digit:
      // "2\n" does not accept 2.5.
      EXPECT_THAT(printed, HasSubstr(std::string("fault: ") + fault));
      // The warning comes from the translation and the fault from the check; a gap that stays has
      // to be reported by both.
      EXPECT_THAT(printed, HasSubstr("warning: "));
      EXPECT_THAT(printed, Not(HasSubstr("check passed")));
      // Whatever is written claims no tolerance that would hide the gap.
      const auto [largest, size] = largestToleranceAndSize(model::readFile(out));
      // A tolerance wide enough to cover the gap would let the export pass when it is read again.
      // The hundredth is taken of the box of the exported vertices.
      EXPECT_LE(largest, 0.01 * size);
    }
  }
}

TEST_P(Healing, ADeclaredToleranceDoesNotKeepACornerFromWhereItsEdgesMeet) {
  for (const char* threads : {"0", "4"}) {
    SCOPED_TRACE(threads);
    ASSERT_TRUE(
        comesThrough("damaged/declared-corner-box", {"--heal", GetParam(), "--threads", threads}));
    const model::Model result = model::readFile(out);
    const auto atCorner = [](const model::Vertex& vertex) {
      // The place is compared exactly, while the tolerances below may be up to 1e-6. The corner
      // itself has to move; a tolerance that reaches to where the edges meet is not enough.
      return vertex.point.x == 10 && vertex.point.y == 20 && vertex.point.z == 30;
    };
    EXPECT_EQ(std::ranges::count_if(result.vertices, atCorner), 1);
    for (const model::Vertex& vertex : result.vertices) EXPECT_LE(vertex.tolerance, 1e-6);
    for (const model::Edge& edge : result.edges) EXPECT_LE(edge.tolerance, 1e-6);
  }
}

TEST_P(Healing, EveryFacedModelComesThrough) {
  for (const std::string& name : modelsUnder("solids") + modelsUnder("sheets") + gappedModels()) {
    EXPECT_TRUE(comesThrough(name, {"--heal", GetParam()}));
  }
}

TEST_P(Healing, AVertexOffWhereItsEdgesMeetGoesThere) { expectCornerWhereEdgesMeet(GetParam()); }

TEST_P(Healing, AGapThatNoSmallToleranceCoversIsKeptAndNamed) {
  expectCrossedEdgesKeepTheirGaps(GetParam());
}

TEST_P(Healing, AClosedFaceWhoseSenseIsTurnedIsTurnedBack) {
  expectTurnedClosedFacesTurnedBack(GetParam());
}

TEST_P(Healing, ACurveThatJumpsAtAKnotIsNeverPassedWhole) { expectJumpsNotPassed(GetParam()); }

TEST_F(Translate, TheDefaultJobMovesAVertexAndKeepsAGapAsTheOthersDo) {
  expectCornerWhereEdgesMeet("default");
  expectCrossedEdgesKeepTheirGaps("default");
}

TEST_P(Healing, SeveralBodiesComeThroughOnThePool) {
  // One model of several bodies and two of loose sheets, so that the pool has more than one body
  // to work on.
  for (const char* name :
       {"solids/three-bodies-inch", "sheets/loose-drilled-block", "sheets/loose-drilled-loft"}) {
    EXPECT_TRUE(comesThrough(name, {"--heal", GetParam(), "--threads", "4"}));
  }
}

/// Sheets of their own that share edges and corners stay one body, whole, on one thread and on the
/// pool, which export the same.
TEST_P(Healing, SheetsThatShareEdgesComeThroughAsOneBody) {
  std::string serial;
  for (const char* threads : {"0", "4"}) {
    ASSERT_TRUE(
        comesThrough("damaged/sheets-sharing-edges", {"--heal", GetParam(), "--threads", threads}));
    const model::Model result = model::readFile(out);
    EXPECT_EQ(result.bodies.size(), 1u);
    // The count of faces shows that the single body is whole, and not what is left after some of
    // the sheets were dropped.
    EXPECT_EQ(model::Topology(result).faces().size(), 5u);
    std::ifstream in(out, std::ios::binary);
    const std::string bytes(std::istreambuf_iterator<char>(in), {});
    // The serial pass comes first and sets the text that the pool's export is held against. On
    // that first pass the comparison is of the text with itself.
    if (serial.empty()) serial = bytes;
    EXPECT_EQ(bytes, serial) << threads;
  }
}

/// Damage that healing leaves ends in a clear failure, never a crash, and nothing that a body does
/// not hold is written: a face that lists its loop twice fails the check or is dropped; faces
/// that run out and back along an edge that two bodies of a saved file share, and one whose edge
/// runs round its curve a hundred times, fail it and have no finite box to export.
TEST_P(Healing, DamageThatHealingLeavesFailsClearly) {
  // The direction, u or v, is added for each case, since the message names the parameter that has
  // no bound.
  const std::string unbounded = "translate: body 0, face 0: nothing bounds it in ";
  const std::pair<std::string, std::vector<std::string>> cases[] = {
      // Healing that drops the face leaves nothing to export.
      {pathOf("damaged/loop-listed-twice"), {"check failed", "translate: the export made nothing"}},
      {QELM_TEST_MODELS "/damaged/bodies-sharing-an-edge.qelm", {unbounded + "u"}},
      {pathOf("damaged/hundred-turns-cylinder"), {unbounded + "v"}},
  };
  for (const auto& [model, outcomes] : cases) {
    for (const char* threads : {"0", "4"}) {
      // Puts a known text at the export path before each run, so that what is found there
      // afterwards shows whether the run wrote to it.
      std::ofstream(out) << "old";
      EXPECT_EQ(run({model, "--heal", GetParam(), "--check", "--threads", threads, "--out", out}),
                host::kFailed)
          << model;
      // The listed texts are alternatives, and one of them is enough, since healing systems may
      // end differently on the same damage.
      std::vector<testing::Matcher<const std::string&>> told;
      for (const std::string& text : outcomes) told.push_back(HasSubstr(text));
      // Whichever text is printed, the status above must be a failure, so a run that ends in a
      // different way altogether is caught by one or the other.
      EXPECT_THAT(printed, testing::AnyOfArray(told)) << model << " on " << threads;
      // An export that fails leaves the old file.
      if (printed.find("translate: ") == printed.npos) continue;
      std::ifstream file(out);
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), "old") << model;
    }
  }
}

/// Loose faces joined amiss heal to one answer, however many threads heal them: one a crash
/// before, the other other faults on the pool than serially.
TEST_P(Healing, LooseFacesJoinedAmissEndAlikeSeriallyAndOnThePool) {
  // The exit status comes back through the reference, so that a caller can compare both the bytes
  // and the status of two runs.
  const auto exported = [&](const std::string& model, const char* threads, int& status) {
    const std::string file = (folder / (std::string(threads) + ".model")).string();
    // The file for a thread count is used again for the next model. Resetting it to "none" makes a
    // run that writes nothing return that word, not the export of the model before.
    std::ofstream(file) << "none";
    status = run({model, "--heal", GetParam(), "--check", "--threads", threads, "--out", file});
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  for (const char* name : {"damaged/misjoined-loose-block", "damaged/misjoined-loose-loft"}) {
    int serialStatus = -1;
    const std::string serial = exported(pathOf(name), "0", serialStatus);
    // Which of the two it is may depend on the healing system. What is ruled out is any other
    // status, such as bad input.
    EXPECT_THAT(serialStatus, testing::AnyOf(host::kSucceeded, host::kFailed)) << name;
    for (const char* threads : {"2", "4"}) {
      int status = -1;
      // This call also sets the status that the next line compares, so the two lines must stay in
      // this order.
      EXPECT_EQ(exported(pathOf(name), threads, status), serial) << name << " on " << threads;
      EXPECT_EQ(status, serialStatus) << name << " on " << threads;
    }
  }
}

/// The pool heals copies of the bodies and retires the originals, yet the result is the same.
TEST_F(Translate, HealedOnThePoolAModelExportsAsOnOneThread) {
  // Healing is fixed to one system here, and each run must succeed, unlike the runs on misjoined
  // faces, which may fail as long as they fail alike.
  const auto exported = [&](const std::string& model, const char* threads) {
    const std::string file = (folder / (std::string(threads) + ".model")).string();
    EXPECT_EQ(run({model, "--heal", "Step", "--check", "--threads", threads, "--out", file}),
              host::kSucceeded)
        << printed;
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  for (const char* name :
       {"solids/three-bodies-inch", "sheets/loose-drilled-block", "sheets/loose-drilled-loft"}) {
    const std::string model = pathOf(name);
    const std::string serial = exported(model, "0");
    // Guards the comparison below, which two empty files would pass.
    EXPECT_FALSE(serial.empty());
    EXPECT_EQ(exported(model, "8"), serial) << name;
  }
}

// Begin and end come from two separate calls, so healingSystems() has to give the same range each
// time. The last argument makes the system's name the end of the test's name; GoogleTest wants
// such names unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Systems, Healing,
                         testing::ValuesIn(host::healingSystems().begin(),
                                           host::healingSystems().end()),
                         [](const auto& system) { return std::string(system.param); });

/// The lines of the text that start with `prefix`.
Words linesStartingWith(const std::string& text, const std::string& prefix) {
  // The lines keep the order in which they were printed, so comparing two of these lists also
  // compares the order of the messages.
  Words found;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with(prefix)) found.push_back(line);
  }
  return found;
}

TEST_F(Translate, WarningsOfBodiesHealedOnThePoolComeInTheOrderOfTheBodies) {
  // Five sheets, two of whose coedges have moved or turned: gaps that no tolerance may cover.
  std::ifstream file(pathOf("sheets/loose-drilled-loft"));
  // The extra parentheses round the first iterator keep the line from being read as the
  // declaration of a function.
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  for (const auto& [from, to] :
       {std::pair{"coedge 5 + 5\n", "coedge 3 + 5\n"}, {"coedge 11 - 9\n", "coedge 11 + 9\n"}}) {
    // Without this check, a change to the model file could leave the text as it was, and the test
    // would lose the gaps that it needs.
    ASSERT_NE(text.find(from), text.npos);
    text.replace(text.find(from), std::string(from).size(), to);
  }
  const std::string model = folder / "crossed-loft.model";
  std::ofstream(model) << text;

  // The repairs that start first on the pool end last.
  std::atomic<int> started = 0;
  // The counter is atomic because pool threads may call this at the same time. The subscription is
  // declared after the counter that it refers to, so it is destroyed first.
  const ZEQCEventBus::Subscription slower([&](const KVOREvent& event) {
    // Only the start of a repair is slowed. An event raised under thread id 0 returns at once,
    // without waiting and without adding to the counter.
    if (event.kind != KVOREvent::Kind::StartTask || event.name != "StandardRepairStart" ||
        KVORSingletonThreadPool::GetCurrentThreadID() == 0) {
      return;
    }
    // The waits shrink with each repair that starts: 100 ms for the first, then 80, 60, 40 and 20,
    // and none from the sixth on. Messages printed as the repairs finish would then come out in
    // another order than the bodies.
    std::this_thread::sleep_for(std::chrono::milliseconds(20 * std::max(0, 5 - started++)));
  });
  // The status is left unchecked because only the warnings and their order matter here.
  run({model, "--heal", "ProE", "--check"});
  const Words serial = linesStartingWith(printed, "warning: ");
  // With fewer than two warnings there would be no order to compare.
  EXPECT_GE(serial.size(), 2U) << printed;
  // Which repairs start first is up to the pool.
  for (int again = 0; again < 3; ++again) {
    // Without the reset, the counter would already be past five on later passes and no repair
    // would be held back.
    started = 0;
    run({model, "--heal", "ProE", "--check", "--threads", "4"});
    EXPECT_EQ(linesStartingWith(printed, "warning: "), serial);
  }
}

TEST_F(Translate, ASavedDocumentLoadsAndExportsInMillimetres) {
  const std::string saved = folder / "saved.qelm";
  ASSERT_EQ(run({pathOf("solids/three-bodies-inch"), "--check", "--save", saved}),
            host::kSucceeded);
  EXPECT_THAT(printed, HasSubstr("Solid Bodies: 3\n"));
  // The figures run from the word "measured" to the end of its line. They are copied now because
  // the next run replaces the text; if the word were missing, substr would throw.
  const size_t start = printed.find("measured");
  const std::string figures = printed.substr(start, printed.find('\n', start) - start);

  ASSERT_EQ(run({saved, "--check", "--out", out}), host::kSucceeded);
  // The saved document, loaded again, must measure the same to every printed digit.
  EXPECT_THAT(printed, HasSubstr(figures));
  // The source is in inches, so this shows that the export gives the document's unit and not the
  // source's.
  EXPECT_EQ(model::readFile(out).unit, KVORUnit::Millimeter);
}

/// The model's text with the x axis of every frame turned 4e-6 towards its normal, and without its
/// expect records; also the number of frames turned.
std::pair<std::string, int> withFramesOffSquare(const std::string& name) {
  // With an x axis of (1, 0, 0) and a normal of (0, 0, 1), the axis becomes (1, 0, 4e-6). Its
  // length grows by about 8e-12, so in effect the angle alone is off.
  constexpr double kOff = 4e-6;
  // The kinds of surface and curve whose records hold a frame; other records are passed on
  // unchanged.
  constexpr std::string_view kFramed[] = {"plane", "cylinder", "cone",   "sphere",
                                          "torus", "circle",   "ellipse"};
  std::ifstream file(pathOf(name));
  std::string text;
  int turned = 0;
  for (std::string line; std::getline(file, line);) {
    std::istringstream in(line);
    Words words{std::istream_iterator<std::string>(in), std::istream_iterator<std::string>()};
    if (!words.empty() && words[0] == "expect") continue;
    // The words of such a record are its type, its id, its kind, three for a point, three for the
    // x axis (6 to 8) and three for the normal (9 to 11). More than 11 words are therefore needed
    // before these can be read.
    if (words.size() > 11 && (words[0] == "surface" || words[0] == "curve") &&
        std::ranges::count(kFramed, words[2]) > 0) {
      for (int i = 0; i < 3; ++i) {
        std::ostringstream x;
        // Seventeen digits carry a double through text unchanged. The default of six would round
        // the other axes by about as much as the turn itself.
        x.precision(17);
        x << std::stod(words[6 + i]) + kOff * std::stod(words[9 + i]);
        words[6 + i] = x.str();
      }
      ++turned;
      line.clear();
      // The record is put together again with single spaces, which is enough because its words are
      // separated by white space.
      for (const std::string& word : words) line += (line.empty() ? "" : " ") + word;
    }
    text += line + '\n';
  }
  return {text, turned};
}

TEST_F(Translate, FramesNearlySquareAreSquaredSoThatTheSavedFileLoadsAsTheModelWas) {
  for (const char* name : {"solids/box", "solids/cylinder", "solids/cone", "solids/sphere",
                           "solids/torus", "solids/slanted-cut", "solids/drilled-block"}) {
    SCOPED_TRACE(name);
    const auto [text, turned] = withFramesOffSquare(name);
    // If no frame had been turned, the rest of the test would compare the model with itself.
    EXPECT_GT(turned, 0);
    const std::string model = folder / "off-square.model", saved = folder / "off-square.qelm";
    std::ofstream(model) << text;
    ASSERT_EQ(run({model, "--check", "--save", saved}), host::kSucceeded) << printed;
    const size_t start = printed.find("measured");
    const std::string figures = printed.substr(start, printed.find('\n', start) - start);
    // The untouched model is measured too, and must print the very figures that the turned one
    // gave.
    ASSERT_EQ(run({pathOf(name), "--check"}), host::kSucceeded);
    EXPECT_THAT(printed, HasSubstr(figures));

    EXPECT_EQ(run({saved, "--check", "--out", out}), host::kSucceeded) << printed;
    EXPECT_THAT(printed, HasSubstr(figures));
  }
}

TEST_F(Translate, AWrongFigureOrAnEmptySourceIsAFailure) {
  model::Model box = testModel("solids/box");
  // An error of one part in a thousand in the expected volume must be enough to fail the check.
  box.expected["volume"] *= 1.001;
  model::writeFile(box, out);
  EXPECT_EQ(run({out, "--check"}), host::kFailed);
  EXPECT_THAT(printed, HasSubstr("fault: volume is"));

  // An empty model is a file that can be read, so the status is a failure of the translation and
  // not bad input.
  model::writeFile({}, out);
  EXPECT_EQ(run({out}), host::kFailed);
}

TEST_F(Translate, ABodyLostToAFaceWhoseSurfaceIsRefusedFailsTheTranslation) {
  model::Model boxes = repeated(testModel("solids/box"), 2);
  // The reference points into the bodies, so it stays valid while the loop below adds to the list
  // of surfaces.
  model::Face& top = boxes.bodies[1].lumps[0].shells[0].faces[5];
  // Each pass wraps the face's surface in one more offset of distance 0, so the shape stays the
  // same and only the nesting grows. Seventeen levels are one more than the 16 that are accepted.
  for (int level = 0; level < 17; ++level) {
    boxes.surfaces.push_back(model::Offset{0, top.surface});
    // This must come after the push, which still needs the old index as the base of the new
    // offset.
    top.surface = static_cast<int>(boxes.surfaces.size()) - 1;
  }
  model::writeFile(boxes, out);
  // The first box is left as it was, yet losing the second is enough to fail the whole
  // translation.
  EXPECT_EQ(run({out}), host::kFailed);
  EXPECT_THAT(printed, HasSubstr("warning: Offset SURFACE refused: its offsets nest more than 16 "
                                 "deep or go round.\nwarning: FACE 5 of the body could not be made "
                                 "from its source, removing the body.\n"));
  EXPECT_THAT(printed, HasSubstr("translate: the import failed"));
}

TEST_F(Translate, TheCheckHoldsEveryExpectRecordAndTheExportKeepsThem) {
  model::Model box = testModel("solids/box");
  // The count itself is right and the record wrong, so the message has to give both numbers.
  box.expected["faces"] = 99;
  model::writeFile(box, out);
  EXPECT_EQ(run({out, "--check"}), host::kFailed);
  EXPECT_THAT(printed, HasSubstr("fault: faces is 6, expected 99"));

  const std::string again = folder / "again.model";
  ASSERT_EQ(run({pathOf("solids/box"), "--check", "--out", again}), host::kSucceeded) << printed;
  const model::Model source = testModel("solids/box"), exported = model::readFile(again);
  for (const auto& [key, value] : source.expected) {
    // Fatal, so that at() below is not called for a missing key, where it would throw.
    ASSERT_TRUE(exported.expected.contains(key)) << key;
    // The margin is relative to the value, so an expected value of 0 has to come back as exactly
    // 0.
    EXPECT_NEAR(exported.expected.at(key), value, 1e-9 * std::abs(value)) << key;
  }
}

TEST_F(Translate, AFaceThatNothingBoundsFailsItsExportAndLeavesTheOldFile) {
  std::ofstream(out) << "old";
  EXPECT_EQ(run({pathOf("damaged/unbounded-side"), "--heal", "none", "--out", out}), host::kFailed);
  EXPECT_THAT(printed, HasSubstr("translate: body 0, face 0: nothing bounds it in v, so its "
                                 "parameter box is not finite\n"));
  std::ifstream file(out);
  // The old text shows that the output file was not opened for writing before the export was known
  // to succeed.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), "old");
}

TEST_F(Translate, AModelFileIsWrittenWholeThroughATemporaryFileOfItsOwn) {
  // A file that happens to have the export's name with .tmp added belongs to the user, and a write
  // must not take that name for its own temporary file.
  const std::string users = out + ".tmp";
  std::ofstream(users) << "the user's own";
  model::Model box = testModel("solids/box");
  model::writeFile(box, out);
  // Both models are compared as formatted text, which covers every record in one comparison.
  EXPECT_EQ(model::format(model::readFile(out)), model::format(box));
  std::ifstream file(users);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), "the user's own");

  // A number that no reader takes fails the write, and the old file stays.
  box.vertices[0].point[1] = -INFINITY;
  // A try block is used because the message is checked as well as the type. The message quotes the
  // record as far as the number that failed.
  try {
    model::writeFile(box, out);
    ADD_FAILURE() << "the write succeeded";
  } catch (const model::FileError& error) {
    EXPECT_THAT(error.what(), HasSubstr(out + ": a number is not finite: vertex 0 0 -inf"));
  }
  EXPECT_NO_THROW(model::readFile(out));
  // The two files are the export and the user's .tmp file. A third would be a temporary file left
  // behind by the write that failed.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), {}), 2) << "no temporary file stays";
}

TEST_F(Translate, ASavedDirectionOfAnotherLengthIsRefusedWithItsLine) {
  const std::string fixture = QELM_TEST_MODELS "/damaged/torus-long-normal.qelm";
  // Refused while the file is read, hence bad input and not a failed translation. The comparison
  // below is of the whole text, so nothing else may be printed.
  EXPECT_EQ(run({fixture, "--check"}), host::kBadInput);
  EXPECT_EQ(printed, fixture + ":8: a direction is not of length 1\n");
}

TEST_F(Translate, FaultsAreNamedInOneStyleBeforeAnyWork) {
  const std::string box = pathOf("solids/box"), saved = folder / "box.qelm";
  // A good saved document is needed for the last case, where the path to save to must be the one
  // thing at fault.
  ASSERT_EQ(run({box, "--save", saved}), host::kSucceeded);
  std::ofstream(folder / "cut.qelm") << "qelm-model 1600\nunits";
  const std::string missing = folder / "missing", cut = folder / "cut.qelm";
  const std::pair<Words, std::string> cases[] = {
      {{missing + ".model"}, missing + ".model: No such file or directory"},
      {{missing + ".qelm"}, missing + ".qelm: No such file or directory"},
      {{folder}, folder.string() + ": Is a directory"},
      {{cut}, cut + ":2: the file ends too soon"},
      {{box, "--save", folder}, folder.string() + ": Is a directory"},
      {{box, "--out", folder}, folder.string() + ": Is a directory"},
      {{box, "--out", missing + "/out.model"}, missing + "/out.model: No such file or directory"},
      {{saved, "--save", missing + "/box.qelm"}, missing + "/box.qelm: No such file or directory"},
  };
  for (const auto& [words, fault] : cases) {
    EXPECT_EQ(run(words), host::kBadInput);
    // The whole text is compared, which shows that the fault was found before the translation had
    // printed anything.
    EXPECT_EQ(printed, fault + '\n');
  }
}

TEST_F(Translate, NothingThatIsReadIsEchoedRawAndARefusalSaysWhy) {
  // The unit holds an escape sequence and a bell character, which would act on a terminal if
  // printed as they are. Each control character is shown as a question mark, while the printable
  // "[2J" between them stays.
  std::ofstream(out) << "brep-model 1\nunit \x1b[2J\x07mm\nend\n";
  EXPECT_EQ(run({out}), host::kBadInput);
  EXPECT_EQ(printed, out + ":2: unknown unit \"?[2J?mm\"\n");
  EXPECT_EQ(run({out, "--option", "Heal\x1b[2J=1"}), host::kBadInput);
  EXPECT_THAT(printed, HasSubstr("--option Heal?[2J=1: "));

  // The names of healing systems are matched by case: "Step" is in the list, and "step" is
  // refused.
  EXPECT_EQ(run({out, "--heal", "step"}), host::kBadInput);
  EXPECT_THAT(printed, HasSubstr("--heal takes none, default, ProE, Y4, Y5,"));
  EXPECT_THAT(printed, HasSubstr(", Step, Iges, Inventor, JT, PSDirect; not step"));

  model::Model box = testModel("solids/box");
  // The number is finite, so the file can be written and read, but its square is beyond the
  // largest double. The fault has to be found when the body is made, not by the reader.
  box.vertices[3].point[2] = 1e300;
  model::writeFile(box, out);
  EXPECT_EQ(run({out, "--check"}), host::kFailed);
  EXPECT_THAT(printed, HasSubstr("warning: VERTEX at ("));
  EXPECT_THAT(printed,
              HasSubstr("1e+300) lies beyond the reach of measurement, removing the body."));
  EXPECT_THAT(printed, HasSubstr("translate: the import made nothing"));
}

TEST_F(Translate, BadUsageIsOneLine) {
  const std::string box = pathOf("solids/box");
  // The first case has no words at all. The others have a second input, a value that is wrong or
  // missing, an unknown switch, a missing file and a folder as input.
  for (const Words& words : std::vector<Words>{{},
                                               {box, box},
                                               {box, "--heal", "Nobody"},
                                               {box, "--threads", "-1"},
                                               {box, "--option", "x"},
                                               {box, "--option", "Nobody=true"},
                                               {box, "--out"},
                                               {box, "--what"},
                                               {"missing.model"},
                                               {folder}}) {
    EXPECT_EQ(run(words), host::kBadInput) << printed;
    // One line end in all, so a refusal brings no usage text with it.
    EXPECT_EQ(std::ranges::count(printed, '\n'), 1) << printed;
  }
}

TEST_F(Translate, AnOptionThatNoConnectorKnowsOrAValueThatItCannotTakeIsNamed) {
  const std::string box = pathOf("solids/box");
  // Some options set another one, as Healing sets HealBody, and the refusal then names the option
  // that takes the value. A name that begins with a slash is a path to one connector's option.
  const std::pair<const char*, const char*> refused[] = {
      {"Nobody=true", "--option Nobody=true: no connector has an option of that name"},
      {"/XIges/JAMAFlavor=1", "--option /XIges/JAMAFlavor=1: no connector has an option at that"},
      {"Healing=maybe", "--option Healing=maybe: it sets HealBody, which takes true or false"},
      {"RemoveSliverFaceTolerance=abc",
       "--option RemoveSliverFaceTolerance=abc: the option takes a number"},
      {"/XQelm/HealBody=no", "--option /XQelm/HealBody=no: the option takes true or false"},
      {"CheckAndFixReverseBody=on", "CheckAndFixReverseBody=on: the option takes true or false"},
      {"TranslateFreePoints=2.5", "it sets Import_Mode_Solid_Point, which takes true or false"},
      {"TranslateSolidAsSheets=maybe", "the option takes true, false or a number"},
  };
  for (const auto& [option, fault] : refused) {
    EXPECT_EQ(run({box, "--option", option}), host::kBadInput) << option;
    EXPECT_THAT(printed, HasSubstr(fault));
    EXPECT_EQ(std::ranges::count(printed, '\n'), 1) << printed;
  }
  // A user option, an internal one by name or path, and options that only the exporter or the
  // assembly importer reads.
  for (const char* option :
       {"Healing=false", "HealBody=0", "/XQelm/HealBody=true", "RemoveSliverFaceTolerance=1e-4",
        "ConvertSpline=true", "TranslateAssemblyFeatures=true", "TranslateWorkPlanes=false"}) {
    // The box is sound, so it passes its check even with healing switched off, and a failure here
    // points to the option.
    EXPECT_EQ(run({box, "--check", "--option", option}), host::kSucceeded) << printed;
  }
}

TEST_F(Translate, ABadFileIsNamedWithItsLineAndFault) {
  const std::pair<const char*, const char*> cases[] = {
      {"vertex 1 0 0 0 0", "ids do not count up from 0"},
      {"vertex 0 0 nan 0 0", "a number is not finite"},
      {"vertex 0 0 0 0", "the record ends too early"},
      {"curve 0 line 0 0 0 0 0 0", "a direction is not a unit vector"},
      {"surface 0 torus 0 0 0 1 0 0 0 0 1e308 10 3", "a direction is not a unit vector"},
      {"curve 0 nurbs 1 0 2000000000 0 0 0 1", "a count does not fit the record"},
      {"curve 0 nurbs 1 0 2 0 0 0 1 1 0 0 1 2 1 2 0 2", "the knots do not ascend"},
      // A control point's fault, where the point is read in one go and where one at a time.
      {"curve 0 nurbs 1 0 2 0 0 0 1 1 0 x 1 0 2 1 2", "\"x\" is not a number"},
      {"curve 0 nurbs 1 0 2 0 0 0 1 1 0 0,5 1 0 2 1 2", "\"0,5\" is not a number"},
      {"curve 0 nurbs 1 0 2 0 0 0 1 1 inf 0 1 0 2 1 2", "a number is not finite"},
      {"curve 0 nurbs 1 0 2 0 0 0 1 1 0 0 0 0 2 1 2", "a radius or weight is not above zero"},
      {"curve 0 nurbs 1 0 1 0 0 0          ", "the record ends too early"},
      {"curve 0 nurbs 1 0 2 0 0 0 1 1 0 0", "the record ends too early"},
      {"surface 0 offset 1 0", "there is no surface 0"},
      {"loop", "the record belongs to no face"},
      {"cube", "unknown record \"cube\""},
      {"body", "the file stops before \"end\""},
  };
  for (const auto& [record, fault] : cases) {
    std::ofstream(out) << "brep-model 1\n" << record << '\n';
    EXPECT_EQ(run({out}), host::kBadInput);
    EXPECT_EQ(printed, out + ":2: " + fault + '\n');
  }
}

}  // namespace
