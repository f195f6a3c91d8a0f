/*
 * Checks the attribute classes that connectors hang on kernel entities: their class tree and named
 * methods, saving and restoring, what happens to them on split, copy, merge and delete, and their
 * conversion to named attributes. The `AttributeClasses` tests start from a sheet with one square
 * face, attach attributes by constructing them on an owner, run a kernel operation and look at
 * what the entities carry afterwards. `saved` and `restoredFace` pass the model through text. The
 * last test does the same kind of round trip with a whole document on disk.
 */
#include <gmock/gmock.h>
#include <unistd.h>

#include "KVORIGESHuskAttrib.h"
#include "KVORQelmBRepAttribTransfer.h"
#include "KVORRepLinkerTrackerAttrib.h"
#include "KVORVDAHuskAttrib.h"
#include "kernel/attributes/named.h"
#include "kernel/edits/split_edge.h"
#include "kernel/edits/split_face.h"
#include "kernel/files/save_restore.h"
#include "kernel/geometry/entities.h"
#include "kernel/topology/copy.h"
#include "kernel/topology/delete.h"
#include "kernel/topology/walk.h"
#include "qe_attmark.h"
#include "qe_attsrf.h"
#include "support/kernel/builders.h"
#include "toolkit/qelm/qelm_document.h"

using testing::ElementsAre;
using testing::HasSubstr;
using Transfer = KVORQelmBRepAttribTransfer;

namespace {

class AttributeClasses : public testing::Test {
  // Declared ahead of `body`, so that it is constructed before any entity is built and destroyed
  // after the other members.
  transaction scratch_;

 protected:
  BODY* body = build::sheet({build::rectangle(0, 0, 4, 4)});
  FACE* face = build::firstFace(body);

  // Uses `EXPECT_TRUE`, as gtest's fatal assertions need a function that returns void. After a
  // failure the test goes on with whatever text there is.
  std::string saved(ENTITY* root) {
    std::string text;
    EXPECT_TRUE(api_save_entity_list({root}, {}, text).ok());
    return text;
  }
  FACE* restoredFace(const std::string& text) {
    ENTITY_LIST roots;
    FileInfo info;
    const outcome result = api_restore_entity_list(text, roots, info);
    EXPECT_TRUE(result.ok()) << result.text();
    return facesOf(roots.first()).at(0);
  }
};

TEST_F(AttributeClasses, KnowTheirPlaceInTheTree) {
  const ENTITY* color = new ATTRIB_DRUV_IGES_COLOR(face);
  // A positive level counts down from the root of the class tree, and -1 means one above the
  // object's own class. This class sits at level 3, so level 4 gives -1.
  EXPECT_EQ(color->identity(3), ATTRIB_DRUV_IGES_COLOR_TYPE);
  EXPECT_EQ(color->identity(2), ATTRIB_DRUV_IGES_TYPE);
  EXPECT_EQ(color->identity(-1), ATTRIB_DRUV_IGES_TYPE);
  EXPECT_EQ(color->identity(4), -1);
  EXPECT_TRUE(is_ATTRIB_DRUV_IGES(color));
  EXPECT_FALSE(is_ATTRIB_DRUV_IGES_LAYER(color));
}

/// The arguments of the methods below: a note of which class answered.
struct WhoAnswers final : METHOD_ARGS {
  // Has to match the second argument of the `METHOD_ID`s below, since a call whose arguments have
  // another type name is not handed on.
  const char* type_name() const override { return "who_answers"; }
  std::string answeredBy;
};

template <const char* kName>
int answerAs(ATTRIB&, METHOD_ARGS& arguments) {
  // The cast is unchecked and relies on `call_method` having compared the type names first.
  static_cast<WhoAnswers&>(arguments).answeredBy = kName;
  return 1;
}
// Named arrays, because a string literal cannot be a template argument.
constexpr char kRoot[] = "root", kColor[] = "colour", kAny[] = "any attribute";

struct OtherArguments final : METHOD_ARGS {
  const char* type_name() const override { return "other"; }
};

TEST_F(AttributeClasses, CallNamedMethodsThroughTheirParents) {
  const METHOD_ID byRoot("by_root", "who_answers"), byColor("by_colour", "who_answers"),
      byAny("by_any", "who_answers"), unknown("unknown", "who_answers");
  ASSERT_TRUE(ATTRIB_DRUV_IGES::add_method(byRoot, answerAs<kRoot>));
  ASSERT_TRUE(ATTRIB_DRUV_IGES_COLOR::add_method(byColor, answerAs<kColor>));
  ASSERT_TRUE(ATTRIB_DRUV_IGES_COLOR::add_method(byRoot, answerAs<kColor>));
  ASSERT_TRUE(ATTRIB::add_method(byAny, answerAs<kAny>));
  // A null function is refused, so `unknown` stays without a method and the call with it below
  // gives 0.
  EXPECT_FALSE(ATTRIB_DRUV_IGES::add_method(unknown, nullptr));

  ATTRIB* color = new ATTRIB_DRUV_IGES_COLOR(face);
  ATTRIB* label = new ATTRIB_DRUV_IGES_LABEL(face);
  ATTRIB* vda = new ATTRIB_VDA(face);
  // Joins the result and the name of the class that answered. "0 " with nothing after the blank
  // means that no method ran.
  const auto answer = [](ATTRIB* attribute, const METHOD_ID& id) {
    WhoAnswers who;
    const int result = attribute->call_method(id, who);
    return std::to_string(result) + " " + who.answeredBy;
  };
  // A class's own registration wins over its parent's; a class without one hands on.
  EXPECT_EQ(answer(color, byRoot), "1 colour");
  EXPECT_EQ(answer(label, byRoot), "1 root");
  // `ATTRIB_VDA` does not descend from `ATTRIB_DRUV_IGES`, so only the method registered on
  // `ATTRIB` reaches it.
  EXPECT_EQ(answer(vda, byRoot), "0 ");
  EXPECT_EQ(answer(color, byColor), "1 colour");
  // A method of the colour class is not found from its sibling, as the search goes only upwards.
  EXPECT_EQ(answer(label, byColor), "0 ");
  EXPECT_EQ(answer(label, byAny), "1 any attribute");
  EXPECT_EQ(answer(vda, byAny), "1 any attribute");
  EXPECT_EQ(answer(color, unknown), "0 ");

  OtherArguments other;
  // Both methods exist for these objects; it is the type name "other" that gives 0, before
  // `answerAs` could make its cast.
  EXPECT_EQ(color->call_method(byColor, other), 0);
  EXPECT_EQ(label->call_method(byAny, other), 0);
}

TEST_F(AttributeClasses, AreSavedAndRestored) {
  const std::string path(100, 'p');
  (new ATTRIB_DRUV_IGES_LAYER(face))->set_mult_layer(std::vector{3, 8});
  new ATTRIB_DRUV_IGES_COLOR(face, 0, {0.1, 0.2, 0.3}, "dull blue");
  new ATTRIB_DRUV_IGES_LABEL(face, 4, "TOP");
  new ATTRIB_DRUV_IGES_LINEWEIGHT(face, 0.35);
  new ATTRIB_DRUV_IGES_DE_ENTRY(face, 12);
  new ATTRIB_DRUV_IGES_LINEFONT(face, 3);
  new ATTRIB_DRUV_IGES_SURF_RANGE(face);
  new ATTRIB_DRUV_IGES_QELM_SURF_RANGE(face);
  new ATTRIB_DRUV_IGES_SRFMAP(face);
  new ATTRIB_VDA(face, path.c_str(), 9);
  AttDR_Mark::setMark(face, {5});
  // The face's own geometry serves as the analytic surface here; the checks at the end show what a
  // restore makes of it.
  Transfer::setAnalyticSurface(face, face->geometry());
  new ATTRIB_NQV_QELM_REPLINKER_TRACKER(face);

  const std::string text = saved(body);
  FACE* copy = restoredFace(text);
  // Saving the restored body must give the very same text, which covers the attributes that have
  // no check of their own below.
  EXPECT_EQ(saved(bodyOf(copy)), text);
  EXPECT_EQ(attribsOf(copy).size(), attribsOf(face).size() - 1) << "all but the tracker";
  std::vector<int> layers;
  EXPECT_TRUE(find_attrib<ATTRIB_DRUV_IGES_LAYER>(copy)->get_mult_layer(layers));
  EXPECT_THAT(layers, ElementsAre(3, 8));
  EXPECT_EQ(find_attrib<ATTRIB_DRUV_IGES_COLOR>(copy)->color(), (rgb_color{0.1, 0.2, 0.3}));
  EXPECT_EQ(find_attrib<ATTRIB_VDA>(copy)->path(), path);

  // The attribute comes back but its surface does not, so the getter answers true with a null
  // pointer. The split then shows that a face in this state can still be divided.
  SURFACE* analytic = nullptr;
  EXPECT_TRUE(Transfer::getAnalyticSurface(copy, analytic));
  EXPECT_EQ(analytic, nullptr);
  EXPECT_TRUE(api_split_face_at_fraction(copy, split_at_u, 0.5).ok());
}

TEST_F(AttributeClasses, RestoreCutsLongTextsAndAppliesTheStandardColours) {
  new ATTRIB_DRUV_IGES_LABEL(face, 0, "TOP");
  // Number 3 wins over the stored grey: the restored colour is pure green. With number 0, as in
  // the test before, the stored colour is kept.
  new ATTRIB_DRUV_IGES_COLOR(face, 3, {0.2, 0.2, 0.2});
  std::string text = saved(body);
  // Lengthens the label in the saved text itself, so that the reader meets 500 characters and has
  // to cut them to 15.
  text.replace(text.find("TOP"), 3, std::string(500, 'x'));

  const FACE* copy = restoredFace(text);
  EXPECT_EQ(find_attrib<ATTRIB_DRUV_IGES_LABEL>(copy)->label(), std::string(15, 'x'));
  EXPECT_EQ(find_attrib<ATTRIB_DRUV_IGES_COLOR>(copy)->color(), (rgb_color{0, 1, 0}));
}

TEST_F(AttributeClasses, AnEntrySpreadsToPiecesAndCopiesAndALabelStays) {
  EDGE* edge = edgesOf(face)[0];
  new ATTRIB_DRUV_IGES_DE_ENTRY(edge, 12);
  new ATTRIB_DRUV_IGES_LABEL(edge, 0, "TOP");
  EDGE* copy = nullptr;
  // Copied before the split, so the copy's entry can come only from copying and the piece's only
  // from splitting.
  ASSERT_TRUE(api_copy_entity(edge, copy).ok());
  EDGE* piece = sg_split_edge_at_vertex(edge, new VERTEX(new APOINT(edge->mid_pos())));

  for (const EDGE* each : {edge, piece, copy}) {
    const auto entries = attribsOf<ATTRIB_DRUV_IGES_DE_ENTRY>(each);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0]->get_de_entry(), 12);
    EXPECT_EQ(find_attrib<ATTRIB_DRUV_IGES_LABEL>(each) != nullptr, each == edge);
  }
}

TEST_F(AttributeClasses, APieceOfAFaceGetsItsOwnAnalyticSurface) {
  // A separate surface with the same equation, so that its loss can be told from that of the
  // face's own geometry.
  SURFACE* analytic = make_surface(face->geometry()->equation());
  ASSERT_TRUE(Transfer::setAnalyticSurface(face, analytic));
  ASSERT_TRUE(api_split_face_at_fraction(face, split_at_u, 0.5).ok());
  std::vector<FACE*> others = facesOf(body);
  // `face` lives on as one of the two pieces; what remains in the list is the new one.
  std::erase(others, face);

  SURFACE* copy = nullptr;
  ASSERT_TRUE(Transfer::getAnalyticSurface(others.at(0), copy));
  EXPECT_NE(copy, analytic);
  EXPECT_TRUE(copy->equation() == analytic->equation());
  // Each surface goes with the attribute that holds it. Were one surface shared by both pieces,
  // deleting the body would reach it twice.
  api_del_entity(body);
  EXPECT_TRUE(analytic->is_lost() && copy->is_lost());
}

TEST_F(AttributeClasses, MarksKeepTheirFirstPointerAndMergeOnce) {
  int first = 0, second = 0;
  AttDR_Mark::setPtr(face, {1}, &first);
  // Mark 1 has a pointer already, so this call leaves it as it was.
  AttDR_Mark::setPtr(face, {1}, &second);
  AttDR_Mark::setMark(face, {2});
  EXPECT_EQ(AttDR_Mark::getPtr(face, {1}), &first);

  AttDR_Mark::setMark(body, {2});
  // The body has mark 2 and the face has 1 and 2: the body gains 1, and 2 is not doubled, which
  // makes two.
  merge_attrib(body, face);
  EXPECT_EQ(attribsOf<AttDR_Mark>(body).size(), 2u);
  // Null takes the mark off, unlike a second pointer, which is ignored.
  AttDR_Mark::setPtr(body, {1}, nullptr);
  EXPECT_FALSE(AttDR_Mark::testMark(body, {1}));
  EXPECT_TRUE(AttDR_Mark::testMark(body, {2}));
}

// Puts the losses from both callbacks in one list, so that a test can check their order as well as
// their number.
struct LossLog final : KVORQelmDocument, MetaDataLossTracker {
  std::vector<const void*> heard;
  void EntityLost(const KVOROldToNewMapping::LossCallbackData_t& record) override {
    heard.push_back(record.entity);
  }
  void TrackedEntityLost(void* data) override { heard.push_back(data); }
};

TEST_F(AttributeClasses, ATrackerReportsItsOwnersLossOnce) {
  LossLog log;
  int data = 0;
  const KVOROldToNewMapping::LossCallbackData_t record{face, &log, nullptr, "FACE"};
  new ATTRIB_NQV_QELM_REPLINKER_TRACKER(face, &record, &log, &data);
  (new ATTRIB_NQV_QELM_REPLINKER_TRACKER(body, &record, &log, &data))->invalidate();
  BODY* copy = nullptr;
  // The trackers were given the address of `log`, so both bodies are deleted while it still
  // exists. Deleting the copy must report nothing, and neither must the invalidated tracker on
  // `body`; what is left is one pair from the face, the record first and then the data.
  api_copy_body(body, copy);

  api_del_entity(copy);
  api_del_entity(body);
  EXPECT_THAT(log.heard, ElementsAre(face, &data));
}

TEST_F(AttributeClasses, HusksBecomeNamedAttributes) {
  new ATTRIB_DRUV_IGES_DE_ENTRY(face, 12);
  (new ATTRIB_DRUV_IGES_LAYER(face))->set_single_layer(57);
  new ATTRIB_DRUV_IGES_LABEL(face, 0, "TOP");
  new ATTRIB_DRUV_IGES_COLOR(face, 0, {1.5, -0.2, 0.5});
  new ATTRIB_DRUV_IGES_LINEWEIGHT(face, 2.9);
  VERTEX* vertex = verticesOf(body)[0];
  (new ATTRIB_DRUV_IGES_LAYER(vertex))->set_mult_layer(std::vector{8, 3});
  // Nothing on this edge can be converted: entry 0, an empty layer list, and weights that are
  // negative, too big for a 32-bit integer or not a number. The old attributes must go all the
  // same, which leaves the edge bare.
  EDGE* saysNothing = edgesOf(body)[0];
  new ATTRIB_DRUV_IGES_DE_ENTRY(saysNothing, 0);
  (new ATTRIB_DRUV_IGES_LAYER(saysNothing))->set_mult_layer({});
  for (const double weight : {-1.0, 1e10, double(NAN)})
    new ATTRIB_DRUV_IGES_LINEWEIGHT(saysNothing, weight);

  ASSERT_TRUE(Transfer::transferOldIgesHuskAttributesRecursively(body));
  EXPECT_EQ(find_attrib<ATTRIB_DRUV_IGES>(face), nullptr);
  EXPECT_EQ(*named_value_of<ATTRIB_GEN_STRING>(face, "ATTRIB_XQELM_ID"), "DE:12");
  EXPECT_EQ(*named_value_of<ATTRIB_GEN_INTEGER>(face, "ATTRIB_XQELM_LAYER"), 57);
  EXPECT_EQ(*named_value_of<ATTRIB_GEN_STRING>(face, "ATTRIB_XQELM_NAME"), "TOP");
  // The fraction is cut off, not rounded: 2.9 becomes 2.
  EXPECT_EQ(*named_value_of<ATTRIB_GEN_INTEGER>(face, "ATTRIB_XQELM_LINEWEIGHT"), 2);
  EXPECT_EQ(find_attrib<ATTRIB_RGB>(face)->color(), (rgb_color{1, 0, 0.5}));
  // Of several layers the first in the list is taken, not the lowest.
  EXPECT_EQ(*named_value_of<ATTRIB_GEN_INTEGER>(vertex, "ATTRIB_XQELM_LAYER"), 8);
  EXPECT_EQ(saysNothing->attrib(), nullptr);
}

TEST_F(AttributeClasses, OnlyASingleMarkedFaceIsAnUnboundedPlane) {
  // A string under this name does not count as the mark. It is removed again, so that the next
  // check sees only what `SetPlaneUnboundedness` adds.
  api_add_generic_named_attribute(face, "ZEQATTRIB_UNBOUNDED_PLANE", std::string("1"));
  EXPECT_FALSE(Transfer::GetPlaneUnboundedness(body));
  face->attrib()->lose();

  Transfer::SetPlaneUnboundedness(face);
  EXPECT_TRUE(Transfer::GetPlaneUnboundedness(body));
  ASSERT_TRUE(api_split_face_at_fraction(face, split_at_u, 0.5).ok());
  // Both pieces inherit the mark, but a body of two faces no longer counts as one plane; each
  // piece asked by itself still does.
  EXPECT_FALSE(Transfer::GetPlaneUnboundedness(body));
  for (const FACE* piece : facesOf(body)) EXPECT_TRUE(Transfer::GetPlaneUnboundedness(piece));
}

TEST(QelmDocument, LoadsWhatItSavedAndIsUntouchedByADamagedFile) {
  // The process number keeps test runs that share the directory out of each other's files.
  const std::string path = testing::TempDir() + "qelm-document-" + std::to_string(getpid());
  KVORQelmDocument original, loaded;
  original.SetUnit(KVORUnit::Inch);
  original.AppendNativeEntityList({build::sphere(1)});
  ASSERT_TRUE(original.Save(path).ok());
  ASSERT_TRUE(loaded.Load(path).ok());
  EXPECT_EQ(loaded.GetUnit(), KVORUnit::Inch);

  // The document holds a body and is now in metres while the file is in inches, so the load is
  // refused with a message about the unit.
  original.SetUnit(KVORUnit::Meter);
  EXPECT_THAT(original.Load(path).text(), HasSubstr("unit"));
  std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2);
  EXPECT_THAT(loaded.Load(path).text(), HasSubstr(path + ":"));
  // One body each: the refused loads neither added to the documents nor emptied them.
  EXPECT_EQ(loaded.GetNativeEntityList()->count(), 1);
  EXPECT_EQ(original.GetNativeEntityList()->count(), 1);
  std::filesystem::remove(path);
}

}  // namespace
