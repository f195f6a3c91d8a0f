/*
 * Writes kernel entities to text, loads them back and compares the copies with the originals, then
 * feeds the loader text that is cut short, altered or slightly inexact. The success cases go
 * through roundTrip, which chains saved and restored and also demands that a second save yields
 * the same text. The later tests call the restore functions directly, because there the error text
 * or the refusal itself is the result. The last test does the same with real paths on disk. All
 * tests share a fixture whose transaction takes back the entities they create.
 */
#include <gmock/gmock.h>
#include <unistd.h>

#include <functional>
#include <numbers>

#include "kernel/attributes/collection.h"
#include "kernel/attributes/named.h"
#include "kernel/attributes/standard.h"
#include "kernel/edits/tolerant.h"
#include "kernel/files/save_restore.h"
#include "kernel/geometry/bs_curve.h"
#include "kernel/geometry/entities.h"
#include "kernel/geometry/spl_sur.h"
#include "kernel/topology/delete.h"
#include "kernel/topology/walk.h"
#include "support/kernel/builders.h"
#include "support/kernel/checks.h"

using testing::ElementsAre;
using testing::HasSubstr;
namespace fs = std::filesystem;

namespace {

// A failed save is recorded with EXPECT, so the test goes on and the caller receives whatever text
// was produced.
std::string saved(const ENTITY_LIST& roots) {
  std::string text;
  const outcome result = api_save_entity_list(roots, {}, text);
  EXPECT_TRUE(result.ok()) << result.text();
  return text;
}

ENTITY_LIST restored(const std::string& text) {
  ENTITY_LIST roots;
  FileInfo info;
  const outcome result = api_restore_entity_list(text, roots, info);
  EXPECT_TRUE(result.ok()) << result.text();
  return roots;
}

// Comparing the second text with the first covers every value that is written, even those the
// calling test never looks at. It cannot notice something that both saves leave out, which is why
// callers also compare the entities themselves.
ENTITY_LIST roundTrip(const ENTITY_LIST& roots) {
  const std::string text = saved(roots);
  ENTITY_LIST copies = restored(text);
  EXPECT_EQ(saved(copies), text);
  return copies;
}

// A rational quadratic with a single span: three points of degree 2 need 3 + 2 + 1 = 6 knots.
// Values such as 0.1 and 0.7 have no exact binary form, so digits lost in the text would show in
// later comparisons. The control points stay inside the unit square.
bs2_curve diagonal() {
  const ZEQpar_pos points[] = {{0.1, 0.1}, {0.7, 0.2}, {0.9, 0.8}};
  const double weights[] = {1, 0.3, 1.7}, knots[] = {0, 0, 0, 1, 1, 1};
  return bs2_curve_from_ctrlpts(2, points, weights, knots);
}

/// Undoes all that a test has made.
class ModelFile : public testing::Test {
  // The test framework builds a new fixture for each test, so this opens before the test body and
  // closes after it.
  transaction scratch_;
};

TEST_F(ModelFile, EveryKindOfBodyComesBackSound) {
  const build::Placed placed;
  BODY* tolerant = build::cylinder(2, 5);
  TEDGE* tedge = nullptr;
  ASSERT_TRUE(api_replace_edge_with_tedge(edgesOf(tolerant)[0], tedge).ok());
  // One third of a thousandth has no finite decimal or binary form, so a tolerance written with
  // too few digits would fail the equality check on edges below.
  tedge->set_tolerance(1.0 / 3000);
  update_tolerance(tolerant);
  // A negative scale mirrors as well as resizes, so the transform that must survive is more than a
  // rotation and a shift.
  tolerant->set_transform(new TRANSFORM(build::generalPosition() * scale_transf(-25.4)));

  ENTITY_LIST bodies{
      tolerant, build::hollowBox({0, 0, 0}, {3, 4, 5}, 1),
      build::sheet({build::rectangle(0, 0, 9, 9), build::rectangle(1, 1, 2, 2, true)}),
      build::patch(build::wave(), {ZEQinterval(0, 1), ZEQinterval(0, 1)}),
      build::wire({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}})};
  // Each pass adds four bodies, which brings the list to 5 + 2 * 4 = 13.
  for (const auto seams : {build::Seams::with, build::Seams::without}) {
    bodies.add({build::cylinder(1, 2, seams), build::cone(1, 2, seams), build::sphere(1, seams),
                build::torus(3, 1, seams)});
  }

  const ENTITY_LIST copies = roundTrip(bodies);
  // This must stop the test on a mismatch, since the loop indexes both lists with the same i. The
  // edge counts are asserted below for the same reason.
  ASSERT_EQ(copies.count(), bodies.count());
  for (int i = 0; i < bodies.count(); ++i) {
    EXPECT_TRUE(checksClean(copies[i])) << i;
    EXPECT_EQ(get_owner_transf(copies[i]), get_owner_transf(bodies[i]));
    const auto edges = edgesOf(bodies[i]), copiedEdges = edgesOf(copies[i]);
    ASSERT_EQ(copiedEdges.size(), edges.size());
    for (size_t e = 0; e < edges.size(); ++e) {
      EXPECT_EQ(copiedEdges[e]->mid_pos(), edges[e]->mid_pos());
      EXPECT_EQ(copiedEdges[e]->get_tolerance(), edges[e]->get_tolerance());
    }
  }
}

TEST_F(ModelFile, ProceduralGeometryEvaluatesBitForBitAndStaysShared) {
  spline wave = build::wave();
  const intcurve image(wave, diagonal());
  intcurve fitted(bs3_curve_copy(image.cur()), 1e-3, &wave, nullptr, diagonal());
  // Reversing changes the sign of the parameter, so the stretch from 0.1 to 0.9 is now addressed
  // as -0.9 to -0.1.
  fitted.negate().limit({-0.9, -0.1});
  ellipse opened({1, 2, 3}, {0, 0, 1}, {2, 0, 0}, 0.5);
  opened.split(1);
  const straight line({0, 0, 0}, {1, 2, 3});
  const ZEQinterval unit(0, 1);
  // The curves above are built from wave before it is reversed and limited, while moved and the
  // surfaces below are built from it afterwards. Moving this line would change what they are
  // tested with.
  wave.negate().limit_u({0.2, 0.8});
  pcurve moved(diagonal(), 1e-4, wave);
  moved.negate() += {0.01, 0.02};

  // The order matters: entry 0, the surface of wave, and entry 9, the pcurve of moved, are fetched
  // by index after the loop.
  const ENTITY_LIST originals{
      make_surface(wave),
      make_surface(spline(std::make_shared<off_spl_sur>(wave, 0.1))),
      make_surface(spline(
          std::make_shared<rot_spl_sur>(image, ZEQposition(-1, 0, 0), ZEQunit_vector(0, 1, 0)))),
      make_surface(spline(std::make_shared<sum_spl_sur>(image, opened, unit, ZEQinterval(1, 2)))),
      make_surface(spline(std::make_shared<sweep_spl_sur>(
          image, line, vector_law({0, 0, 1}), constant_law(0), vector_law({1, 1, 1}), unit, unit))),
      make_curve(image),
      make_curve(fitted),
      make_curve(opened),
      make_curve(degenerate_curve({1, 2, 3})),
      new PCURVE(moved),
      new PCURVE,
      new WCS(build::generalPosition())};
  const ENTITY_LIST copies = roundTrip(originals);

  // The pcurves and the coordinate system match neither branch. Entry 9 is checked after the loop,
  // and the other two rest on the text comparison in roundTrip.
  for (int i = 0; i < originals.count(); ++i) {
    SCOPED_TRACE(i);
    if (is_SURFACE(originals[i])) {
      const surface &a = as<SURFACE>(originals[i])->equation(),
                    &b = as<SURFACE>(copies[i])->equation();
      EXPECT_EQ(a.eval_position({0.3, 0.6}), b.eval_position({0.3, 0.6}));
      EXPECT_EQ(a.eval_normal({0.3, 0.6}), b.eval_normal({0.3, 0.6}));
      EXPECT_EQ(a.param_range_u(), b.param_range_u());
    } else if (is_CURVE(originals[i])) {
      const curve &a = as<CURVE>(originals[i])->equation(), &b = as<CURVE>(copies[i])->equation();
      // The curves have different ranges, so 0.4 is first brought into the range at hand. For
      // fitted, which ends at -0.1, the point is taken at -0.1.
      const double t = a.param_range().clamp(0.4);
      EXPECT_EQ(a.eval_position(t), b.eval_position(t));
      EXPECT_EQ(a.param_range(), b.param_range());
      EXPECT_EQ(a.periodic(), b.periodic());
    }
  }
  const pcurve& copied = as<PCURVE>(copies[9])->equation();
  // The parameter is negative because moved was reversed; -0.3 corresponds to 0.3 on the curve
  // from diagonal.
  EXPECT_EQ(copied.eval_position(-0.3), moved.eval_position(-0.3));
  // The pcurve and the first surface were made from the same spline, and after loading they must
  // still agree on one definition.
  EXPECT_EQ(static_cast<const spline&>(copied.surf()).definition(),
            as<SPLINE>(copies[0])->equation().definition());
}

TEST_F(ModelFile, KeepsAttributesAndTheOrderOfNestedGroups) {
  BODY* body = build::box({0, 0, 0}, {1, 1, 1});
  // Spaces and line breaks also separate words in the file, and quotes, a percent sequence and a
  // two-byte UTF-8 letter are further characters that an encoding could mangle. If something
  // decoded %41 as an escape, it would come back as A.
  const std::string awkward = "a \"b\"\n%41 \xc3\xa9";
  api_add_generic_named_attribute(body, "text", awkward, {.split = SplitLose});
  // The second character needs more than 16 bits, so it would be damaged by narrowing to 16-bit
  // units.
  api_add_generic_named_attribute(body, "wide", std::wstring(L"\u00e9\U0001F600"));
  api_add_generic_named_attribute(body, "real", std::numbers::pi);
  // Neither this integer nor the colour below is read back by name; the text comparison in
  // roundTrip covers them.
  api_add_generic_named_attribute(body, "", -7);
  new ATTRIB_RGB(body, {0.1, 0.2, 0.3});
  const auto faces = facesOf(body);
  auto *outer = new ZEQGROUP, *inner = new ZEQGROUP;
  outer->add_ent(inner);
  // The order 4, 0, 2 neither rises nor falls, so a group that came back sorted or reversed would
  // be noticed.
  for (const int i : {4, 0, 2}) inner->add_ent(faces[i]);

  const ENTITY_LIST copies = roundTrip({body, outer});
  EXPECT_EQ(*named_value_of<ATTRIB_GEN_STRING>(copies[0], "text"), awkward);
  EXPECT_EQ(copies[0]->attrib()->actions().split, SplitLose);
  EXPECT_EQ(*named_value_of<ATTRIB_GEN_WSTRING>(copies[0], "wide"), L"\u00e9\U0001F600");
  EXPECT_EQ(*named_value_of<ATTRIB_GEN_REAL>(copies[0], "real"), std::numbers::pi);
  const auto copiedFaces = facesOf(copies[0]);
  auto* copiedInner = as<ZEQGROUP>(as<ZEQGROUP>(copies[1])->members().first());
  // Adding to the loaded group shows that its member list can still grow, with the new face
  // landing after the three restored ones.
  copiedInner->add_ent(copiedFaces[1]);
  EXPECT_THAT(copiedInner->members().to_vector<FACE>(),
              ElementsAre(copiedFaces[4], copiedFaces[0], copiedFaces[2], copiedFaces[1]));
}

TEST_F(ModelFile, ADamagedFileIsRefusedWithItsLine) {
  const std::string header = "qelm-model 1600 units 1 roots 1 records 2\n";
  const std::string point = "2 point 0 0 0 ( )\nend\n";
  // The text breaks off after the thousandth level, so the loader has to refuse the depth before
  // it runs out of input.
  std::string nested = "1 spline-surface ";
  for (int i = 0; i < 1000; ++i) nested += "spline 0 offset ";
  // Most rows break one thing in an otherwise plausible file. 2000000000 still fits a 32-bit
  // integer, so those rows reach the checks on counts and links. A link of 0 leads nowhere, which
  // leaves record 2 unreached. -1e308 is finite yet too far out, and 1e308 overflows when squared.
  // The ellipse axis (2, 0, 1e-3) leans by 5e-4, which is refused, while the next test expects a
  // lean of 4e-6 to be accepted.
  const std::pair<std::string, const char*> cases[] = {
      {"", "line 1: the file ends too soon"},
      {"solid cube", "line 1: expected 'qelm-model', found 'solid'"},
      {"qelm-model 9900", "newer version"},
      {"qelm-model 1600 units 1 roots 1 records 2000000000\n",
       "line 1: the file ends too soon for a count"},
      {header + "1 vertex ( 2 0 )\n2 point 0 0", "line 3: the file ends too soon"},
      {header + "1 vertex ( 7 0 )\n" + point, "line 2: a link leads to record 7"},
      {header + "1 vertex ( 1 0 )\n" + point,
       "line 2: a link leads to the wrong kind of entity: vertex"},
      {header + "1 vertex ( 2 2000000000 )\n" + point, "line 2: too few links"},
      {header + "1 coedge 0 ( 0 0 0 0 1 0 )\n" + point, "line 2: a link leads to the wrong kind"},
      {header + "1 vertex ( 0 0 )\n" + point, "line 3: no root leads to this record"},
      {header + "1 body ( 2 0 )\n2 lump ( 0 0 0 )\nend\n",
       "line 2: it lists an entity that has another owner"},
      {header + "1 gizmo ( )\n" + point, "line 2: expected a known kind of record, found 'gizmo'"},
      {header + "1 point 0 nan 0 ( )\n" + point, "line 2: a number is not finite"},
      {header + "1 point 0 -1e308 0 ( )\n" + point, "line 2: a point lies beyond reach"},
      {header + "1 pcurve 1 0 4 0 1 0 1 0", "line 2: the knots do not ascend"},
      {header + "1 intcurve-curve intcurve 0 ref 0 ( )\n" + point, "line 2: expected an integer"},
      {header + nested, "line 2: the geometry is nested too deeply"},
      {header + "1 straight-curve straight 0 0 0 0 0 2 1 ( )\n" + point,
       "line 2: a direction is not of length 1"},
      {header + "1 straight-curve straight 0 0 0 0 1e308 0 1 ( )\n" + point,
       "line 2: a direction is not of length 1"},
      {header + "1 torus-surface torus 0 0 0 0 0 1 10 3 0.6 0 0.8 0 ( )\n" + point,
       "line 2: the axes are not at right angles"},
      {header + "1 ellipse-curve ellipse 0 0 0 0 0 1 2 0 1e-3 1 ( )\n" + point,
       "line 2: the axes are not at right angles"},
  };
  for (const auto& [text, message] : cases) {
    ENTITY_LIST roots;
    FileInfo info;
    EXPECT_THAT(api_restore_entity_list(text, roots, info).text(), HasSubstr(message));
    // A refused file must not leave part of a model in the caller's list.
    EXPECT_TRUE(roots.empty());
  }
}

TEST_F(ModelFile, AFrameNearlySquareIsSquaredOnTheWayIn) {
  const std::string header = "qelm-model 1600 units 1 roots 1 records 1\n1 ";
  // Each second axis is 4e-6 off square with the first, which stays as it is.
  const std::string off = " 0.999999999992 0 4e-06 ", stretchedOff = " 2 0 8e-06 ";
  // Each row pairs a record with a function that returns the axis expected to stay first and the
  // one expected to be corrected second.
  const std::pair<std::string, std::function<std::pair<ZEQvector, ZEQvector>(const ENTITY*)>>
      cases[] = {
          {"plane-surface plane 0 0 0 0 0 1" + stretchedOff + "0 ( )",
           [](const ENTITY* e) {
             const auto& s = static_cast<const plane&>(as<SURFACE>(e)->equation());
             return std::pair<ZEQvector, ZEQvector>(s.normal, s.u_deriv);
           }},
          {"ellipse-curve ellipse 1 2 3 0 0 1" + stretchedOff + "0.5 ( )",
           [](const ENTITY* e) {
             const auto& c = static_cast<const ellipse&>(as<CURVE>(e)->equation());
             return std::pair<ZEQvector, ZEQvector>(c.normal, c.major_axis);
           }},
          {"cone-surface cone 0 0 0 0 0 1" + stretchedOff + "1 0.6 0.8 0 0 ( )",
           [](const ENTITY* e) {
             const auto& s = static_cast<const cone&>(as<SURFACE>(e)->equation());
             return std::pair<ZEQvector, ZEQvector>(s.base.normal, s.base.major_axis);
           }},
          {"sphere-surface sphere 0 0 0 5 0 0 1" + off + "0 ( )",
           [](const ENTITY* e) {
             // For the sphere the axis that stays is uv_oridir and the corrected one is pole_dir,
             // whereas for the torus uv_oridir is the corrected one.
             const auto& s = static_cast<const sphere&>(as<SURFACE>(e)->equation());
             return std::pair<ZEQvector, ZEQvector>(s.uv_oridir, s.pole_dir);
           }},
          {"torus-surface torus 0 0 0 0 0 1 10 3" + off + "0 ( )",
           [](const ENTITY* e) {
             const auto& s = static_cast<const torus&>(as<SURFACE>(e)->equation());
             return std::pair<ZEQvector, ZEQvector>(s.normal, s.uv_oridir);
           }},
      };
  for (const auto& [record, axes] : cases) {
    SCOPED_TRACE(record);
    const ENTITY_LIST roots = restored(header + record + "\nend\n");
    ASSERT_EQ(roots.count(), 1);
    const auto [first, second] = axes(roots.first());
    EXPECT_EQ(first, ZEQvector(0, 0, 1));
    EXPECT_NEAR(dot(first, second), 0, 1e-15);
    // Length equals x only if the axis lies along positive x, whether it is 1 or 2 long. Left
    // uncorrected, (2, 0, 8e-6) would differ by about 1.6e-11, far above the limit.
    EXPECT_NEAR(second.len(), second.x, 1e-15);
    // What it saves, it loads.
    EXPECT_EQ(roundTrip(roots).count(), 1);
  }
}

TEST_F(ModelFile, SurvivesAnyOneWordBeingWrong) {
  BODY* body = build::patch(build::wave(), {ZEQinterval(0, 1), ZEQinterval(0, 1)});
  (new ZEQGROUP)->add_ent(body);
  const std::string text = saved({body});
  // Walks the words between separators: start is the first character of a word and end the
  // separator after it. For "a b" and a line break, the pairs are 0, 1 and 2, 3.
  for (size_t start = 0, end; (end = text.find_first_of(" \n", start)) != text.npos;
       start = end + 1) {
    ENTITY_LIST roots;
    FileInfo info;
    // Cutting the text before any word, the last one included, must make the load fail.
    ASSERT_FALSE(api_restore_entity_list(text.substr(0, start), roots, info).ok());
    // A changed word may still give a valid file, so either result is accepted. What loads must
    // then survive deletion, which has to work through the model's links. The last value is the
    // largest 32-bit signed integer.
    for (const char* word : {"0", "1", "9", "-1", "2147483647"}) {
      // Closes at the end of each attempt, so entities from one load do not pile up. The list
      // outlives it and is therefore cleared before the next load.
      const transaction undone;
      roots.clear();
      if (api_restore_entity_list(text.substr(0, start) + word + text.substr(end), roots, info)
              .ok())
        api_del_entity(roots.first());
    }
  }
}

TEST_F(ModelFile, AFailedSaveLeavesTheOldFileWhole) {
  // The process id keeps test runs that go on at the same time out of each other's folder.
  const fs::path folder = fs::path(testing::TempDir()) / ("qelm-files-" + std::to_string(getpid()));
  fs::create_directories(folder);
  FileInfo info;
  info.set_units(25.4);
  ASSERT_TRUE(api_save_file({new APOINT({1, 2, 3})}, info, folder / "part").ok());

  // Aimed at the file just written, so that the load further down can prove the earlier content is
  // still there.
  EXPECT_THAT(api_save_file({new APOINT({NAN, 0, 0})}, {}, folder / "part").text(),
              HasSubstr("cannot save a point"));
  EXPECT_EQ(api_save_file({}, {}, folder / "absent" / "part").text(),
            (folder / "absent" / "part").string() + ": No such file or directory");
  EXPECT_EQ(api_save_file({}, {}, folder).text(), folder.string() + ": Is a directory");

  ENTITY_LIST roots;
  // Drops the 25.4 set above, so the check on units below can pass only with the value read from
  // the file.
  info = {};
  EXPECT_EQ(api_restore_file(folder / "absent", roots, info).text(),
            (folder / "absent").string() + ": No such file or directory");
  ASSERT_TRUE(api_restore_file(folder / "part", roots, info).ok());
  EXPECT_EQ(as<APOINT>(roots.first())->coords(), ZEQposition(1, 2, 3));
  EXPECT_EQ(info.units(), 25.4);
  // The count includes the folder itself, so 2 means the folder and part; a leftover file would
  // make it 3.
  EXPECT_EQ(fs::remove_all(folder), 2u) << "no temporary file stays";
}

}  // namespace
