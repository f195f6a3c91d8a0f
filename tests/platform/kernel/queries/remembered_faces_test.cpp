/*
 * Checks that the answers kept about a face (its area, whether its loops are sound, its holes and
 * its loop types) match what the plain queries give. One test asks for them, changes the face or
 * its geometry, and asks again under the same remembered_faces object. Both sets of answers go
 * into a Judged and are compared whole, so a kept answer that outlived the change fails. The other
 * test compares loop types over several shapes with those found loop by loop.
 */
#include "kernel/queries/remembered_faces.h"

#include <functional>

#include "kernel/checks/face_loops.h"
#include "kernel/edits/reverse.h"
#include "kernel/geometry/entities.h"
#include "kernel/math/transf.h"
#include "kernel/queries/loops.h"
#include "kernel/queries/measure.h"
#include "kernel/state/api_block.h"
#include "kernel/topology/face.h"
#include "kernel/topology/walk.h"
#include "support/kernel/builders.h"
#include "support/kernel/scratch.h"

namespace {

using RememberedFaces = ScratchEntities;

constexpr double kAccuracy = 0.001;

// Takes the loop after the first for the hole, so it needs a face that has both, outer loop first,
// as holedSquare lists them.
LOOP* holeOf(const FACE& face) { return face.loop()->next(); }

/// A square of 10 by 10 with a square hole of 2 by 2, whose edges run between their vertices.
FACE* holedSquare() {
  FACE* face = build::firstFace(
      build::sheet({build::rectangle(0, 0, 10, 10), build::rectangle(4, 4, 6, 6, true)}));
  for (COEDGE* coedge : coedgesOf(*holeOf(*face))) coedge->edge()->set_param_range({});
  return face;
}

/// What the remembered queries give, beside what the queries themselves give.
struct Judged {
  double area = 0;
  bool loopsSound = false;
  int holes = 0;
  std::vector<loop_type> types;
  // Compares the area exactly, with no tolerance: a remembered answer has to be the very number
  // that the query gives.
  bool operator==(const Judged&) const = default;
};

/// The type of each loop, as the loop alone shows it.
std::vector<loop_type> typesOfLoops(const FACE& face) {
  std::vector<loop_type> types;
  for (const LOOP* loop : loopsOf(face)) {
    // The outcome of the call is not looked at, so a loop that it leaves untyped counts as
    // loop_unknown.
    loop_type type = loop_unknown;
    api_loop_type(loop, type);
    types.push_back(type);
  }
  return types;
}

Judged remembered(FACE* face) {
  loop_counts counts;
  // The check has a statement of its own because counts.holes is read from what it fills in.
  const bool sound = remembered_face_loops_check(face, &counts).ok();
  return {remembered_face_area(face, kAccuracy), sound, counts.holes, remembered_loop_types(face)};
}

Judged fresh(const FACE* face) {
  loop_counts counts;
  const bool sound = api_check_face_loops(face, &counts).ok();
  return {ent_area_prop(face, kAccuracy), sound, counts.holes, typesOfLoops(*face)};
}

TEST_F(RememberedFaces, AreWorkedOutAfreshAfterAnyChangeToWhatTheyDependOn) {
  const struct {
    const char* name;
    std::function<void(FACE&)> change;
    /// Whether the face is then as it was before.
    bool restored = false;
  } changes[] = {
      {"the face turned over", [](FACE& f) { f.set_sense(opposite(f.sense())); }},
      {"the hole reversed", [](FACE& f) { reverse_loop(holeOf(f)); }},
      {"the hole taken out", [](FACE& f) { set_loops(f, {f.loop()}); }},
      {"an edge of the hole moved in place",
       [](FACE& f) {
         // The edge keeps the same curve entity and only the equation within it changes, so
         // comparing pointers would not notice.
         holeOf(f)->start()->edge()->geometry()->equation_for_update() *=
             translate_transf({0.5, 0.5, 0});
       }},
      {"a vertex of the hole moved",
       [](FACE& f) {
         VERTEX* corner = holeOf(f)->start()->start();
         corner->geometry()->set_coords(corner->position() + ZEQvector(1, 1, 0));
       }},
      {"the surface tilted in place",
       [](FACE& f) {
         f.geometry()->equation_for_update() *= rotate_transf(0.5, ZEQvector(1, 0, 0));
       }},
      {"a change that a failed block undid, worked out inside it",
       [](FACE& f) {
         const outcome failed = apiBlock([&] {
           reverse_loop(holeOf(f));
           // Asking here works out an answer for the reversed hole, which must not be given once
           // the block is undone.
           EXPECT_EQ(remembered(&f), fresh(&f));
           sys_error(API_FAILED);
         });
         ASSERT_FALSE(failed.ok());
       },
       true},
  };
  for (const auto& [name, change, restored] : changes) {
    SCOPED_TRACE(name);
    FACE* face = holedSquare();
    const remembered_faces faces;
    const Judged before = remembered(face);
    ASSERT_EQ(before, fresh(face));
    // 100 for the square less 4 for the hole.
    ASSERT_NEAR(before.area, 96, 1e-6);
    change(*face);
    // Worked out after the change. Unless the case restores the face, it has to differ from the
    // earlier answer in at least one field.
    const Judged now = fresh(face);
    EXPECT_EQ(remembered(face), now);
    // A stale answer would show.
    EXPECT_EQ(now == before, restored) << before.area << " then " << now.area;
  }
}

TEST_F(RememberedFaces, TypesOfLoopsFromTheFacesDomainAreThoseThatEachLoopShows) {
  // A square with a loop that is only a point, which bounds nothing.
  BODY* dotted = build::sheet({build::rectangle(0, 0, 10, 10)});
  auto* dot = new VERTEX(new APOINT({5, 5, 0}));
  auto* point = new LOOP;
  set_coedges(*point, {new COEDGE(new EDGE(dot, dot, nullptr), FORWARD)});
  FACE* square = build::firstFace(dotted);
  set_loops(*square, {square->loop(), point});
  const std::pair<const char*, BODY*> bodies[] = {
      {"a square with a hole",
       build::sheet({build::rectangle(0, 0, 10, 10), build::rectangle(4, 4, 6, 6, true)})},
      {"a square with a point", dotted},
      {"a cylinder", build::cylinder(1, 2)},
      {"a cone with a point at its apex", build::cone(1, 2, build::Seams::without)},
      {"a sphere", build::sphere(1)},
      {"a torus", build::torus(3, 1)},
  };
  const remembered_faces faces;
  for (const auto& [name, body] : bodies) {
    for (FACE* face : facesOf(body)) {
      SCOPED_TRACE(name);
      const std::vector<loop_type> expected = typesOfLoops(*face);
      EXPECT_EQ(remembered_loop_types(face), expected);
      // And each is stored on its loop.
      std::vector<loop_type> stored;
      for (const LOOP* loop : loopsOf(*face)) stored.push_back(loop->get_classification());
      EXPECT_EQ(stored, expected);
    }
  }
}

}  // namespace
