#include <gtest/gtest.h>

#include <thread>

#include "kernel/attributes/collection.h"
#include "kernel/attributes/named.h"
#include "kernel/edits/make.h"
#include "kernel/geometry/entities.h"
#include "kernel/state/history.h"
#include "kernel/topology/delete.h"
#include "kernel/topology/edge.h"

namespace {

class State : public testing::Test {
 protected:
  ~State() override {
    api_del_entity(vertex);
    free_lost_entities();
  }

  VERTEX* vertex = new VERTEX(new APOINT({1, 2, 3}));
};

TEST_F(State, AFailedNestedBlockIsUndoneWhileTheOuterOneStays) {
  const outcome outer = apiBlock([&] {
    vertex->geometry()->set_coords({4, 5, 6});
    const outcome inner = apiBlock([&] {
      vertex->geometry()->set_coords({7, 8, 9});
      sys_error(API_BAD_GEOMETRY);
    });
    EXPECT_EQ(inner.error_number(), API_BAD_GEOMETRY);
  });
  EXPECT_TRUE(outer.ok());
  EXPECT_EQ(vertex->position(), ZEQposition(4, 5, 6));
}

TEST_F(State, AFailedOutermostBlockLeavesNoTrace) {
  APOINT* const point = vertex->geometry();
  auto* group = new ZEQGROUP;
  group->add_ent(vertex);
  APOINT* made = nullptr;

  const outcome result = apiBlock([&]() -> outcome {
    apiBlock([&] { vertex->set_geometry(made = new APOINT); });
    api_add_generic_named_attribute(vertex, "name", 1);
    group->add_ent(made);
    vertex->lose();
    return API_FAILED;
  });

  EXPECT_FALSE(result.ok());
  EXPECT_TRUE(made->is_lost());
  EXPECT_FALSE(vertex->is_lost() || point->is_lost());
  EXPECT_EQ(vertex->geometry(), point);
  EXPECT_EQ(point->use_count(), 1);
  EXPECT_EQ(find_named_attrib(vertex, "name"), nullptr);
  EXPECT_EQ(group->members().to_vector(), std::vector<ENTITY*>{vertex});
  group->lose();
}

TEST_F(State, AForeignExceptionPassesEveryBlockAndPutsAllBack) {
  const auto abortDeepInside = [&] {
    apiBlock([&] {
      const pushed_option pushed("check_level", 70);
      vertex->geometry()->set_coords({});
      errorTrap([] { apiBlock([] { throw std::bad_alloc(); }); });
    });
  };
  EXPECT_THROW(abortDeepInside(), std::bad_alloc);
  EXPECT_EQ(find_option("check_level")->count(), 20);
  EXPECT_EQ(vertex->position(), ZEQposition(1, 2, 3));
}

TEST_F(State, ALostEntityCanBeReadButNotChanged) {
  vertex->lose();
  EXPECT_EQ(vertex->position(), ZEQposition(1, 2, 3));
  EXPECT_TRUE(vertex->geometry()->is_lost());
  EXPECT_EQ(errorTrap([&] { vertex->set_edge(nullptr); }).error_number(), API_LOST_ENTITY);
}

TEST_F(State, WorkOnOtherThreadsIsUndoneWithTheBlockThatMergedIt) {
  constexpr int kItems = 4;
  auto* group = new ZEQGROUP;
  EDGE* made[kItems] = {};
  apiBlock([&] {
    const pushed_option pushed("check_level", 70);
    const modeler_state state;
    HISTORY_STREAM histories[kItems];
    std::vector<std::jthread> threads;
    for (int i = 0; i < kItems; ++i) {
      threads.emplace_back([&, i] {
        const history_scope scope(histories[i], state);
        EXPECT_EQ(find_option("check_level")->count(), 70);
        group->add_ent(made[i] = make_point_edge({}));
      });
    }
    threads.clear();
    for (HISTORY_STREAM& history : histories) merge_child_state(history);
    EXPECT_EQ(group->count(), kItems);
    sys_error(API_FAILED);
  });
  for (const EDGE* edge : made) EXPECT_TRUE(edge->is_lost());
  EXPECT_EQ(group->count(), 0);
  group->lose();
}

/// Counts the entities of its class that are freed.
struct Mortal final : entity_of<Mortal> {
  static constexpr entity_class kClass{9001, "mortal"};
  static inline int freed = 0;
  ~Mortal() override { ++freed; }
};

TEST(Graveyard, WhatAnyThreadLosesIsFreedOnceEvenWhenTheThreadHasEnded) {
  Mortal::freed = 0;
  Mortal* const broughtBack = new Mortal;
  std::jthread([] {
    apiBlock([] { (new Mortal)->lose(); });
    (new Mortal)->lose();
  }).join();
  std::jthread([&] {
    const outcome failed = apiBlock([&] {
      broughtBack->lose();
      sys_error(API_FAILED);
    });
    EXPECT_FALSE(failed.ok());
  }).join();
  (new Mortal)->lose();
  ASSERT_FALSE(broughtBack->is_lost());

  free_lost_entities();
  EXPECT_EQ(Mortal::freed, 3);
  broughtBack->lose();
  free_lost_entities();
  free_lost_entities();
  EXPECT_EQ(Mortal::freed, 4);
}

TEST(EntityList, KeepsIndicesThroughRemovalAndGrowth) {
  int items[1000];
  VOID_LIST list;
  for (int i = 0; i < 1000; ++i) {
    ASSERT_EQ(list.add(&items[i]), i);
    if (i % 3 == 0) list.remove(&items[i]);
  }
  for (int i = 0; i < 1000; ++i) EXPECT_EQ(list.lookup(&items[i]), i % 3 == 0 ? -1 : i);
  EXPECT_EQ(list.add(&items[1]), 1);
  EXPECT_EQ(list.add(&items[0]), 1000);
  EXPECT_EQ(list[-1], nullptr);
}

}  // namespace
