/*
 * Checks that an edge without a range of its own reports the range its vertices and line imply at
 * that moment, even when an earlier read gave another answer. Both tests start from lineEdge,
 * which reads 0 to 10 first, then change the geometry and compare again. One test makes the
 * changes one at a time, the other has eight threads read after a single change.
 */
#include "kernel/topology/edge.h"

#include <functional>
#include <thread>
#include <vector>

#include "kernel/geometry/entities.h"
#include "kernel/math/transf.h"
#include "kernel/state/api_block.h"
#include "support/kernel/scratch.h"

namespace {

using EdgeRange = ScratchEntities;

/// A line edge from (0,0,0) to (10,0,0), without a range of its own, on a line whose parameter is
/// the distance from the origin; its range has been read once.
EDGE* lineEdge() {
  auto* edge = new EDGE(new VERTEX(new APOINT({0, 0, 0})), new VERTEX(new APOINT({10, 0, 0})),
                        new STRAIGHT(straight({0, 0, 0}, {1, 0, 0})));
  EXPECT_EQ(edge->param_range(), ZEQinterval(0, 10));
  return edge;
}

void expectRange(const EDGE& edge, double low, double high) {
  EXPECT_NEAR(edge.start_param(), low, 1e-12);
  EXPECT_NEAR(edge.end_param(), high, 1e-12);
}

TEST_F(EdgeRange, FollowsItsVerticesAndItsCurveAfterItWasRead) {
  const struct {
    const char* name;
    std::function<void(EDGE&)> change;
    double low, high;
  } cases[] = {
      {"the end point moves",
       [](EDGE& e) {
         e.end()->geometry()->set_coords({7, 0, 0});
       },
       0, 7},
      {"the start point moves",
       [](EDGE& e) {
         e.start()->geometry()->set_coords({2, 0, 0});
       },
       2, 10},
      {"the end vertex takes another point",
       [](EDGE& e) {
         e.end()->set_geometry(new APOINT({7, 0, 0}));
       },
       0, 7},
      {"the line moves in place",
       [](EDGE& e) {
         // Moving the line by -3 puts its origin at x = -3 while the vertices stay, so the vertex
         // at 0 lies at parameter 3 and the one at 10 at 13.
         e.geometry()->equation_for_update() *= translate_transf({-3, 0, 0});
       },
       3, 13},
      {"a failed block moves the end point and reads the range",
       [](EDGE& e) {
         // Reading inside the block makes the edge work out 0 to 7 before the error undoes the
         // move. That answer must go with the change, or 7 would outlive it.
         const outcome failed = apiBlock([&] {
           e.end()->geometry()->set_coords({7, 0, 0});
           expectRange(e, 0, 7);
           sys_error(API_BAD_GEOMETRY);
         });
         EXPECT_FALSE(failed.ok());
       },
       0, 10},
      {"a failed block gives the end vertex another point",
       [](EDGE& e) {
         const outcome failed = apiBlock([&] {
           e.end()->set_geometry(new APOINT({7, 0, 0}));
           expectRange(e, 0, 7);
           sys_error(API_BAD_GEOMETRY);
         });
         EXPECT_FALSE(failed.ok());
       },
       0, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EDGE* edge = lineEdge();
    c.change(*edge);
    expectRange(*edge, c.low, c.high);
    EXPECT_NEAR(edge->length(), c.high - c.low, 1e-12);
  }
}

TEST_F(EdgeRange, IsTheSameForManyThreadsThatReadItAtOnce) {
  EDGE* edge = lineEdge();
  edge->end()->geometry()->set_coords({7, 0, 0});
  std::vector<std::jthread> readers;
  std::vector<int> wrong(8, 0);
  for (int& count : wrong) {
    readers.emplace_back([edge, &count] {
      for (int i = 0; i < 1000; ++i) count += edge->param_range() != ZEQinterval(0, 7);
    });
  }
  // Destroying a jthread joins it, so the counts are final before they are compared.
  readers.clear();
  EXPECT_EQ(wrong, std::vector<int>(8, 0));
}

}  // namespace
