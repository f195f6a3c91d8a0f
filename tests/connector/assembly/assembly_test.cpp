/*
 * Converts an `AssemblySource` into a Qelm document and checks the placed bodies, their attributes
 * and the result codes. With the `Assembly` fixture a test fills `top.components`, calls `import`
 * and picks its results from the document's root entities through `roots` and `collections`.
 * Options must be on the converter before `import`. Bodies and collections are expected in the
 * order of the instances, so the tests index them side by side.
 */
#include <gmock/gmock.h>

#include "KVORQelmGroupUtil.h"
#include "kernel/attributes/collection.h"
#include "kernel/queries/boxes.h"
#include "kernel/queries/measure.h"
#include "kernel/topology/walk.h"
#include "support/connector/assembly_source.h"
#include "support/connector/featured_source.h"
#include "support/kernel/checks.h"
#include "toolkit/qelm/attrib_transfer.h"
#include "toolkit/qelm/qelm_document.h"
#include "toolkit/translation/converter.h"

namespace {

using testing::ElementsAre;
using Attribs = Qe_AttribTransfer;
using GroupType = Attribs::KVORQelmGroupType;

/// The cube from the origin to (1, 1, 1) in `unit`.
FeaturedSource* unitCube(KVORUnit unit = KVORUnit::Millimeter) {
  auto* cube = new FeaturedSource(testModel("solids/unit-cube"));
  cube->SetUnit(unit);
  return cube;
}

/// A quarter turn about z, then a shift.
KVORAssemblyComponentTransform turnedAndShiftedBy(double x, double y) {
  // The first nine numbers are the images of the x, y and z axes, three for each, and the last
  // three are the shift: (5, 5, 5) goes to (x - 5, y + 5, 5).
  return {{0, 1, 0, -1, 0, 0, 0, 0, 1, x, y, 0}};
}

testing::AssertionResult isCubeAt(const ENTITY* body, const ZEQposition& centre, double side = 1) {
  const ZEQposition found = get_entity_box(body).mid();
  const double volume = ent_volume(body);
  // The volume is compared as a ratio, so the tolerance means the same for a side of 1 and of 10.
  // A body that still carries a transform is refused: the placement has to be worked into its
  // geometry.
  if (same_point(found, centre) && std::abs(volume / std::pow(side, 3) - 1) < 1e-9 &&
      !as<BODY>(body)->transform())
    return checksClean(body);
  return testing::AssertionFailure()
         << "volume " << volume << " at " << found.x << ' ' << found.y << ' ' << found.z;
}

class Assembly : public testing::Test {
 protected:
  KVORResult import() { return converter.Convert(source, document); }

  // The cast is unchecked, so `wanted` must accept only entities that are a `T`.
  template <class T = ENTITY>
  std::vector<T*> roots(const auto& wanted) {
    std::vector<T*> found;
    for (ENTITY* root : *document.GetNativeEntityList()) {
      if (wanted(root)) found.push_back(static_cast<T*>(root));
    }
    return found;
  }
  std::vector<ZEQCOLLECTION*> collections(GroupType type) {
    return roots<ZEQCOLLECTION>(
        [&](const ENTITY* root) { return Attribs::getGroupType(root) == type; });
  }

  // Must stay ahead of `top` and `root`: members are initialised in the order of declaration, and
  // both refer into `source`. Clearing `source.roots` ends `root`.
  AssemblySource source;
  AssemblySource::Definition& top = source.define("Top");
  AssemblySource::Component& root = source.roots.emplace_back(AssemblySource::Component{"", &top});
  KVORConverter converter;
  KVORQelmDocument document;
};

TEST_F(Assembly, APartIsTranslatedOnceAndPlacedForEachInstance) {
  auto& part = source.define("P", unitCube());
  // `c` is mirrored in x before its shift of 20, so its centre goes from 0.5 to 20 - 0.5 = 19.5.
  top.components = {{"a", &part},
                    {"b", &part, shiftedBy(10)},
                    {"c", &part, {{{-1, 0, 0, 0, 1, 0, 0, 0, 1, 20, 0, 0}}}}};
  ASSERT_EQ(import(), KVOR_RESULT_SUCCESS);

  EXPECT_EQ(part.timesFilled, 1);
  const auto bodies = roots(is_BODY);
  ASSERT_EQ(bodies.size(), 3U);
  EXPECT_TRUE(isCubeAt(bodies[0], {0.5, 0.5, 0.5}));
  EXPECT_TRUE(isCubeAt(bodies[1], {10.5, 0.5, 0.5}));
  EXPECT_TRUE(isCubeAt(bodies[2], {19.5, 0.5, 0.5}));
  // The root component has an empty name, so the path opens with the bare definition; each later
  // step is instance#definition.
  EXPECT_EQ(Attribs::getLabel(bodies[0]), "Top|a#P");
}

TEST(AssemblyPlacement, KeepsTheAssemblysUnitAndTheTransformsOwnScale) {
  struct Case {
    KVORUnit unit;
    KVORAssemblyComponentTransform placement;
    ZEQposition centre;
    double side;
  };
  // In centimetres both the cube and the shift grow: 10 * 10 + 5 = 105. In the second case the
  // scale of 2 applies to the cube but not to the shift, so x is 10 + 2 * 0.5 = 11.
  const Case cases[] = {
      {KVORUnit::Centimeter, shiftedBy(10), {105, 5, 5}, 10},
      {KVORUnit::Millimeter, {{1, 0, 0, 0, 1, 0, 0, 0, 1, 10, 0, 0}, 2}, {11, 1, 1}, 2},
  };
  for (const auto& [unit, placement, centre, side] : cases) {
    AssemblySource source;
    source.SetUnit(unit);
    auto& top = source.define("Top");
    source.roots.push_back({"", &top});
    top.components = {{"a", &source.define("P", unitCube(unit)), placement}};
    KVORQelmDocument document;
    ASSERT_EQ(KVORConverter().Convert(source, document), KVOR_RESULT_SUCCESS);
    const ENTITY_LIST& roots = *document.GetNativeEntityList();
    const auto body = std::ranges::find_if(roots, is_BODY);
    ASSERT_NE(body, roots.end());
    EXPECT_TRUE(isCubeAt(*body, centre, side));
  }
}

TEST_F(Assembly, ASubAssemblyUsedTwiceBringsItsColoursLayersAndFeatures) {
  for (const char* option :
       {"TranslateAttributes", "TranslateLayersAndFilters", "TranslateAssemblyFeatures"})
    converter.AddOption(option, true);
  // The part's unit differs from that of the assembly: the cube becomes 10 wide, while the shifts
  // of 100, 50 and 200 are taken as they stand.
  FeaturedSource* cube = unitCube(KVORUnit::Centimeter);
  cube->about(cube->body(0)) = {.material = "Steel", .layer = 5};
  auto& sub = source.define("Sub");
  sub.components = {{"p",
                     &source.define("P", cube),
                     turnedAndShiftedBy(100, 0),
                     {{1.2, -0.1, 0.5, 0}},
                     {{"ok", "True", KVORPropertyValueType::Bool}}}};
  auto& cut = source.define("Cut", unitCube());
  // Points into `sub.components`, so that list must be filled before this and not be changed
  // after.
  cut.cuts = {&sub.components[0]};
  sub.features = {&cut};
  top.components = {{"s1", &sub, shiftedBy(0, 0, 50)}, {"s2", &sub, turnedAndShiftedBy(0, 200)}};
  ASSERT_EQ(import(), KVOR_RESULT_SUCCESS);

  const auto bodies = roots(is_BODY);
  const auto features = collections(GroupType::Feature),
             materials = collections(GroupType::Material);
  ASSERT_EQ(bodies.size(), 2U);
  ASSERT_EQ(features.size(), 2U);
  ASSERT_EQ(materials.size(), 2U);
  // The part's centre (5, 5, 5) is turned by `p` to (95, 5, 5); `s1` lifts that to (95, 5, 55) and
  // `s2` turns it to (-5, 295, 5). The tool belongs to `sub` itself, so it takes the placement of
  // `s1` or `s2` but not that of `p`.
  const ZEQposition partAt[] = {{95, 5, 55}, {-5, 295, 5}},
                    toolAt[] = {{0.5, 0.5, 50.5}, {-0.5, 200.5, 0.5}};
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(isCubeAt(bodies[i], partAt[i], 10));
    // The source gave 1.2 and -0.1 for red and green: each is clamped to the range from 0 to 1.
    EXPECT_EQ(find_attrib<ATTRIB_RGB>(bodies[i])->color(), (rgb_color{1, 0, 0.5}));
    EXPECT_THAT(materials[i]->members().to_vector(), ElementsAre(bodies[i]));
    // Each instance has a material and a feature of its own, while both bodies are in the one
    // layer collection.
    EXPECT_THAT(collectionsOf(bodies[i]),
                testing::UnorderedElementsAre(collections(GroupType::Layer).at(0), materials[i],
                                              features[i]));
    const ENTITY* tool = features[i]->members().first();
    EXPECT_TRUE(KVORFlatQelmAssemblyAttribTransfer::IsAssemblyCutTool(tool));
    EXPECT_TRUE(isCubeAt(tool, toolAt[i]));
    EXPECT_EQ(Attribs::getLabel(collections(GroupType::Properties).at(i)->members().first()), "ok");
  }
  EXPECT_EQ(Attribs::getLabel(bodies[1]), "Top|s2#Sub|p#P");
  EXPECT_EQ(collections(GroupType::Layer).size(), 1U);
}

TEST_F(Assembly, AComponentThatFailsDoesNotStopTheOthers) {
  auto& part = source.define("P", unitCube());
  auto& broken = source.define("Broken", unitCube());
  broken.fillResult = KVOR_RESULT_FAILURE;
  // Of the five only `doubled` can be placed. `itself` would recurse without end, `flat` sends x
  // and y to the same direction, and `sheared` leaves its axes at an angle that is not right. The
  // uniform factor of 2 in the matrix of `doubled` counts as a scale.
  top.components = {{"unfilled", &broken},
                    {"itself", &top},
                    {"flat", &part, {{{1, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0}}}},
                    {"doubled", &part, {{{2, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0}}}},
                    {"sheared", &part, {{{1, 0, 0, 1, 1, 0, 0, 0, 1, 0, 0, 0}}}}};
  ASSERT_EQ(import(), KVOR_RESULT_SUCCESS);

  const auto bodies = roots(is_BODY);
  ASSERT_EQ(bodies.size(), 1U);
  EXPECT_TRUE(isCubeAt(bodies[0], {1, 1, 1}, 2));
}

TEST_F(Assembly, NothingPlacedAndAnotherKindOfSourceHaveTheirCodes) {
  auto& broken = source.define("Broken", unitCube());
  broken.fillResult = KVOR_RESULT_FAILURE;
  top.components = {
      {"unfilled", &broken},
      {"flat", &source.define("P", unitCube()), {{{1, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0}}}}};
  // Success needs at least one placed part: here one definition cannot be filled and the other's
  // transform is singular.
  EXPECT_EQ(import(), KVOR_RESULT_NOTHING_TRANSLATED);
  EXPECT_TRUE(roots(is_BODY).empty());

  source.roots.clear();
  EXPECT_EQ(import(), KVOR_RESULT_NOTHING_TRANSLATED);

  // The handle keeps the cube alive during the call. Its exporter is a BRep one, which breaks the
  // assembly importer's condition that the source be of its own type.
  const KVORDocumentHandle part = unitCube();
  EXPECT_EQ(
      document.GetImportRep(kKVORRepTypeAssembly)->Import(part->GetExportRep(kKVORRepTypeBRep)),
      KVOR_RESULT_INVALID_IDENTIFIER);
}

}  // namespace
