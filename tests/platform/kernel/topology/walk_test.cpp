#include "kernel/topology/walk.h"

#include <gmock/gmock.h>

#include <set>
#include <thread>
#include <vector>

#include "support/kernel/builders.h"
#include "support/kernel/scratch.h"

namespace {

using Walks = ScratchEntities;

/// The edges and vertices of a body, each once in the order first met face by face, gathered with
/// a search tree rather than the walks' own table.
struct ByHand {
  std::vector<EDGE*> edges;
  std::vector<VERTEX*> vertices;
};

ByHand byHand(const BODY& body) {
  ByHand found;
  std::set<const void*> seen;
  const auto addNew = [&](auto& list, auto* item) {
    if (item && seen.insert(item).second) list.push_back(item);
  };
  for (LUMP* lump : lumpsOf(body)) {
    for (SHELL* shell : shellsOf(*lump)) {
      for (FACE* face : facesOf(*shell)) {
        for (LOOP* loop : loopsOf(*face)) {
          for (COEDGE* coedge : coedgesOf(*loop)) addNew(found.edges, coedge->edge());
        }
      }
    }
  }
  for (EDGE* edge : found.edges) {
    addNew(found.vertices, edge->start());
    addNew(found.vertices, edge->end());
  }
  return found;
}

TEST_F(Walks, ReachEachEntityOnceInTheOrderFirstMetPastTheLengthOfAShortList) {
  // Two shells, 24 edges and 16 vertices: past the length up to which a walk searches its list.
  BODY* body = build::hollowBox({0, 0, 0}, {10, 10, 10}, 2);
  const ByHand expected = byHand(*body);
  ASSERT_EQ(expected.edges.size(), 24u);
  ASSERT_EQ(expected.vertices.size(), 16u);
  EXPECT_EQ(edgesOf(body), expected.edges);
  EXPECT_EQ(verticesOf(body), expected.vertices);
  EXPECT_EQ(facesOf(body).size(), 12u);
  EXPECT_EQ(coedgesOf(body).size(), 48u);
  // Walking up from a vertex reaches its three faces, and the body once.
  EXPECT_EQ(facesOf(expected.vertices.front()).size(), 3u);
  EXPECT_THAT(lumpsOf(expected.vertices.front()), testing::ElementsAre(body->lump()));
}

TEST_F(Walks, GiveTheSameListsOnManyThreadsThatWalkOneBodyAtOnce) {
  BODY* body = build::hollowBox({0, 0, 0}, {10, 10, 10}, 2);
  const ByHand expected = byHand(*body);
  std::vector<int> wrong(8, 0);
  std::vector<std::thread> threads;
  for (int& misses : wrong) {
    threads.emplace_back([&] {
      for (int round = 0; round < 200; ++round) {
        misses += edgesOf(body) != expected.edges;
        misses += verticesOf(body) != expected.vertices;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_THAT(wrong, testing::Each(0));
}

TEST_F(Walks, AtAVertexListFanByFanEachEdgeOnce) {
  BODY* body = build::box({0, 0, 0}, {1, 1, 1});
  VERTEX* corner = verticesOf(body).front();
  const std::vector<EDGE*> fan = edgesOf(corner);
  ASSERT_EQ(fan.size(), 3u);
  for (EDGE* edge : fan) EXPECT_TRUE(edge->start() == corner || edge->end() == corner);
  // Listing every edge of the one fan changes nothing but which edge leads.
  corner->set_edge(nullptr);
  for (EDGE* edge : {fan[2], fan[0], fan[1]}) corner->add_edge(edge);
  EXPECT_EQ(edgesOf(corner), fanAt(*corner, *fan[2]));
  EXPECT_THAT(edgesOf(corner), testing::UnorderedElementsAreArray(fan));
  // set_fans keeps one edge for the one fan.
  set_fans(*corner, {fan[1], fan[2], fan[0]});
  EXPECT_THAT(corner->edges(), testing::ElementsAre(fan[1]));
}

}  // namespace
