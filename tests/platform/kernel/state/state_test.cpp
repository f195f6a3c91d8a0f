#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "kernel/attributes/collection.h"
#include "kernel/attributes/named.h"
#include "kernel/edits/make.h"
#include "kernel/edits/orphans.h"
#include "kernel/geometry/entities.h"
#include "kernel/state/api_block.h"
#include "kernel/state/history.h"
#include "kernel/state/live_links.h"
#include "kernel/state/problems.h"
#include "kernel/topology/copy.h"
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

TEST_F(State, ACopyGoesWhereItsCollectionsCopyBehaviourSays) {
  for (const collection_copy_behavior behavior :
       {CollectionCopied, CollectionJoined, CollectionLeft}) {
    SCOPED_TRACE(behavior);
    auto* group = new ZEQGROUP;
    auto* other = new ZEQCOLLECTION;
    group->add_ent(vertex);
    other->add_ent(vertex);
    // Set in a block that fails, and so not set.
    apiBlock([&] {
      group->set_collection_copy_behavior(CollectionLeft);
      sys_error(API_FAILED);
    });
    EXPECT_EQ(group->get_collection_copy_behavior(), CollectionCopied);
    group->set_collection_copy_behavior(behavior);

    VERTEX* copy = nullptr;
    ASSERT_TRUE(api_copy_entity(vertex, copy).ok());
    std::vector<ZEQCOLLECTION*> copiedWith;
    for (ZEQCOLLECTION* collection : collectionsOf(copy)) {
      if (collection == group) continue;
      EXPECT_EQ(collection->members().to_vector(), std::vector<ENTITY*>{copy});
      copiedWith.push_back(collection);
    }
    // The other collection keeps the first behaviour.
    ASSERT_EQ(copiedWith.size(), behavior == CollectionCopied ? 2u : 1u);
    EXPECT_TRUE(is_ZEQCOLLECTION(copiedWith.back()) && !is_ZEQGROUP(copiedWith.back()));
    if (behavior == CollectionCopied) {
      EXPECT_TRUE(is_ZEQGROUP(copiedWith.front()));
    }
    EXPECT_EQ(group->members().to_vector(),
              (behavior == CollectionJoined ? std::vector<ENTITY*>{vertex, copy}
                                            : std::vector<ENTITY*>{vertex}));
    EXPECT_EQ(group->get_collection_copy_behavior(), behavior);
    for (ZEQCOLLECTION* collection : copiedWith) collection->lose();
    api_del_entity(copy);
    group->lose();
    other->lose();
  }
}

TEST_F(State, AnEmptiedCollectionLivesOnOrIsLostAsItsEmptyBehaviourSays) {
  struct Emptying {
    const char* what;
    std::function<void(ZEQCOLLECTION&, VERTEX&)> empty;
  };
  const Emptying emptyings[] = {
      {"its last member leaves", [](ZEQCOLLECTION& c, VERTEX& last) { c.remove_ent(&last); }},
      {"its last member is deleted", [](ZEQCOLLECTION&, VERTEX& last) { api_del_entity(&last); }},
      {"it is cleared", [](ZEQCOLLECTION& c, VERTEX&) { c.clear(); }},
  };
  for (const auto& [what, empty] : emptyings) {
    for (const collection_empty_behavior behavior : {CollectionKeptEmpty, CollectionLostEmpty}) {
      SCOPED_TRACE(testing::Message() << what << ", behaviour " << behavior);
      auto* last = new VERTEX(new APOINT({0, 0, 0}));
      auto* group = new ZEQGROUP;
      // Set while it is empty, which loses nothing until it is emptied.
      group->set_collection_empty_behavior(behavior);
      group->add_ent(vertex);
      group->add_ent(last);
      group->remove_ent(vertex);
      ASSERT_FALSE(group->is_lost());

      // Undone by a block that fails, the loss of the collection included.
      apiBlock([&] {
        empty(*group, *last);
        sys_error(API_FAILED);
      });
      ASSERT_FALSE(group->is_lost() || last->is_lost());
      EXPECT_EQ(group->members().to_vector(), std::vector<ENTITY*>{last});
      EXPECT_EQ(collectionsOf(last), std::vector<ZEQCOLLECTION*>{group});

      empty(*group, *last);
      EXPECT_EQ(group->is_lost(), behavior == CollectionLostEmpty);
      EXPECT_EQ(group->count(), 0);
      EXPECT_TRUE(collectionsOf(vertex).empty() && collectionsOf(last).empty());
      if (!last->is_lost()) api_del_entity(last);
      group->lose();
    }
  }

  auto* collection = new ZEQCOLLECTION;
  apiBlock([&] {
    collection->set_collection_empty_behavior(CollectionLostEmpty);
    sys_error(API_FAILED);
  });
  EXPECT_EQ(collection->get_collection_empty_behavior(), CollectionKeptEmpty);
  collection->add_ent(vertex);
  collection->clear();
  EXPECT_FALSE(collection->is_lost());
  // Cleared, one that is to be lost once empty goes even when it was empty already.
  collection->set_collection_empty_behavior(CollectionLostEmpty);
  collection->clear();
  EXPECT_TRUE(collection->is_lost());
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

/// Fails, or gives the unit square. Its result is returned in memory, as a box of this size is.
[[gnu::noinline]] ZEQpar_box unitSquare(bool fails) {
  if (fails) sys_error(API_BAD_GEOMETRY);
  return {ZEQinterval(0, 1), ZEQinterval(0, 1)};
}

/// The unit square, or `fallback` where it cannot be had.
[[gnu::noinline]] ZEQpar_box unitSquareOr(const ZEQpar_box& fallback, bool fails) {
  ZEQpar_box box = fallback;
  errorTrap([&] { box = unitSquare(fails); });
  return box;
}

TEST_F(State, WhatAStepThatFailsWouldHaveAssignedKeepsItsEarlierValue) {
  const ZEQpar_box fallback(ZEQinterval(2, 3), ZEQinterval(4, 5));
  EXPECT_EQ(unitSquareOr(fallback, true), fallback);
  EXPECT_EQ(unitSquareOr(fallback, false), ZEQpar_box(ZEQinterval(0, 1), ZEQinterval(0, 1)));
}

TEST_F(State, AVersionIsNeverSeenTwice) {
  APOINT* point = vertex->geometry();
  std::vector<std::uint64_t> seen{point->version(), vertex->version()};
  const auto changed = [&](const ENTITY* entity) {
    const bool fresh = std::ranges::count(seen, entity->version()) == 0;
    seen.push_back(entity->version());
    return fresh;
  };
  // A second change in one block saves no state, and still counts.
  apiBlock([&] {
    point->set_coords({4, 5, 6});
    EXPECT_TRUE(changed(point));
    point->set_coords({7, 8, 9});
    EXPECT_TRUE(changed(point));
  });
  point->set_coords({1, 1, 1});
  EXPECT_TRUE(changed(point));
  // A roll back brings the old state back, under a new version.
  apiBlock([&] {
    point->set_coords({2, 2, 2});
    EXPECT_TRUE(changed(point));
    sys_error(API_FAILED);
  });
  EXPECT_EQ(point->coords(), ZEQposition(1, 1, 1));
  EXPECT_TRUE(changed(point));
  auto* made = new APOINT;
  EXPECT_TRUE(changed(made));
  made->lose();

  // Cutting the links that lead to lost entities is a change too.
  auto* start = new VERTEX(new APOINT({0, 0, 0}));
  auto* end = new VERTEX(new APOINT({1, 0, 0}));
  auto* kept = new EDGE(start, end, nullptr);
  auto* stray = new EDGE(start, end, nullptr);
  start->add_edge(stray);
  seen.push_back(start->version());
  lose_orphans(std::vector<ENTITY*>{stray}, std::vector<ENTITY*>{kept});
  EXPECT_TRUE(stray->is_lost());
  EXPECT_FALSE(start->edge_linked(stray));
  EXPECT_TRUE(changed(start));
  for (ENTITY* entity : std::initializer_list<ENTITY*>{kept, start, end}) entity->lose();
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

// Merged where no block is open, a history's changes are not wanted: its thread drops them. Its
// failed blocks are undone all the same, and its notices wait for the merge.
TEST_F(State, AHistoryThatKeepsNoChangesStillUndoesItsFailedBlocksAndTellsAtItsMerge) {
  ASSERT_FALSE(api_block_open());
  std::vector<std::string> heard;
  const modeler_state state;
  HISTORY_STREAM history(/*keepsChanges=*/false);
  APOINT* kept = nullptr;
  APOINT* undone = nullptr;
  std::jthread([&] {
    const history_scope scope(history, state);
    after_block([&] { heard.push_back("told at the merge"); });
    kept = new APOINT({0, 0, 0});
    EXPECT_TRUE(apiBlock([&] { kept->set_coords({1, 0, 0}); }).ok());
    EXPECT_FALSE(apiBlock([&] {
                   kept->set_coords({2, 0, 0});
                   undone = new APOINT({3, 0, 0});
                   after_block([&] { heard.push_back("never: its block failed"); });
                   sys_error(API_FAILED);
                 }).ok());
    EXPECT_EQ(kept->coords(), ZEQposition(1, 0, 0));
  }).join();
  EXPECT_TRUE(heard.empty());
  merge_child_state(history);
  EXPECT_EQ(heard, std::vector<std::string>{"told at the merge"});
  EXPECT_EQ(kept->coords(), ZEQposition(1, 0, 0));
  EXPECT_FALSE(kept->is_lost());
  EXPECT_TRUE(undone->is_lost());
  kept->lose();
}

// A history forgets the states that its blocks saved of what it made itself, which undoing it
// loses anyway, and keeps those of what was there before it.
TEST_F(State, UndoingAMergedHistoryRestoresWhatWasThereAndLosesWhatItMade) {
  auto* older = new APOINT({0, 0, 0});
  APOINT* made = nullptr;
  apiBlock([&] {
    const modeler_state state;
    HISTORY_STREAM history;
    std::jthread([&] {
      const history_scope scope(history, state);
      made = new APOINT({1, 0, 0});
      apiBlock([&] {
        made->set_coords({2, 0, 0});
        older->set_coords({3, 0, 0});
      });
    }).join();
    // A second stretch of the same history, as when the calling thread works on it in between.
    {
      const history_scope scope(history, state);
      apiBlock([&] { older->set_coords({4, 0, 0}); });
    }
    merge_child_state(history);
    EXPECT_EQ(made->coords(), ZEQposition(2, 0, 0));
    EXPECT_EQ(older->coords(), ZEQposition(4, 0, 0));
    sys_error(API_FAILED);
  });
  EXPECT_TRUE(made->is_lost());
  EXPECT_FALSE(older->is_lost());
  EXPECT_EQ(older->coords(), ZEQposition(0, 0, 0));
  older->lose();
}

TEST_F(State, TheProblemsOfABlockGoWithItsOutcomeAndOnOnceToTheBlockAroundIt) {
  std::vector<std::string> printed;
  const auto handler = set_print_handler([&](const std::string& text) { printed.push_back(text); });
  outcome inner;
  const outcome outer = apiBlock([&] {
    inner = apiBlock([&] {
      sys_warning(API_BAD_GEOMETRY, vertex, "bent");
      add_problem_to_current_problems_list(
          prepare_ent_error_info(outcome(API_BAD_GEOMETRY, "bent"), vertex));
      sys_warning(API_BAD_GEOMETRY, vertex, "bent");
      add_problem_to_current_problems_list(prepare_ent_error_info(outcome(API_FAILED), nullptr));
      add_problem_to_current_problems_list(prepare_ent_error_info(outcome(API_FAILED), nullptr));
      sys_error(API_BAD_TOPOLOGY);
    });
  });
  add_problem_to_current_problems_list(
      prepare_ent_error_info(outcome(API_FAILED, "alone"), vertex));
  set_print_handler(handler);

  // A warning and an error of the same kind at the same entity are two problems, each in its
  // place; a problem told again adds nothing.
  for (const outcome& result : {inner, outer}) {
    ASSERT_EQ(result.problems().size(), 3u);
    for (const int i : {0, 1}) {
      EXPECT_EQ(result.problems()[i].entity, vertex);
      EXPECT_EQ(result.problems()[i].text, "bent");
    }
    EXPECT_EQ(result.problems()[0].severity, problem_warning);
    EXPECT_EQ(result.problems()[1].severity, problem_error);
    EXPECT_EQ(result.problems()[2].error, API_FAILED);
  }
  EXPECT_EQ(inner.error_number(), API_BAD_TOPOLOGY);
  // Outside any block nobody could read it.
  EXPECT_EQ(printed, std::vector<std::string>{"error: alone\n"});
  EXPECT_EQ(current_problems_list(), nullptr);
}

TEST_F(State, ANoticeIsGivenOnlyWhenTheOutermostBlockKeepsWhatItTells) {
  std::vector<std::string> heard;
  const auto tell = [&](std::string what) { after_block([&, what] { heard.push_back(what); }); };

  tell("outside");
  EXPECT_EQ(heard, std::vector<std::string>{"outside"});
  heard.clear();

  apiBlock([&] {
    tell("kept");
    apiBlock([&] {
      tell("undone with its inner block");
      sys_error(API_FAILED);
    });
    apiBlock([&] { tell("kept, inner"); });
    EXPECT_TRUE(heard.empty());
  });
  EXPECT_EQ(heard, (std::vector<std::string>{"kept", "kept, inner"}));
  heard.clear();

  apiBlock([&] {
    apiBlock([&] { tell("undone with its outer block"); });
    sys_error(API_FAILED);
  });
  EXPECT_THROW(apiBlock([&] {
                 tell("undone by a passing exception");
                 throw std::bad_alloc();
               }),
               std::bad_alloc);
  EXPECT_TRUE(heard.empty());

  // Told on other threads, in the order of their histories, once the block that merged them keeps
  // them.
  constexpr int kItems = 3;
  apiBlock([&] {
    const modeler_state state;
    HISTORY_STREAM histories[kItems];
    std::vector<std::jthread> threads;
    for (int i = kItems - 1; i >= 0; --i) {
      threads.emplace_back([&, i] {
        const history_scope scope(histories[i], state);
        tell("item " + std::to_string(i));
      });
    }
    threads.clear();
    EXPECT_TRUE(heard.empty());
    for (HISTORY_STREAM& history : histories) merge_child_state(history);
  });
  EXPECT_EQ(heard, (std::vector<std::string>{"item 0", "item 1", "item 2"}));
}

TEST_F(State, WhatAFailedBlockIsToUndoIsUndoneLastFirstAmongItsChanges) {
  std::vector<std::string> undone;
  const auto note = [&](std::string what) {
    undo_with_block([&, what] { undone.push_back(what); });
  };

  note("outside any block, so never");
  apiBlock([&] {
    note("kept with its block");
    apiBlock([&] {
      note("c");
      note("d");
      sys_error(API_FAILED);
    });
  });
  EXPECT_EQ(undone, (std::vector<std::string>{"d", "c"}));

  // Merged from another thread's history, and undone with the block that merged it.
  undone.clear();
  apiBlock([&] {
    apiBlock([&] { note("e"); });
    const modeler_state state;
    HISTORY_STREAM history;
    std::jthread([&] {
      const history_scope scope(history, state);
      note("f");
    }).join();
    merge_child_state(history);
    sys_error(API_FAILED);
  });
  EXPECT_EQ(undone, (std::vector<std::string>{"f", "e"}));

  // Before the changes made ahead of it are undone: what the block made is still there.
  APOINT* made = nullptr;
  bool madeWasThere = false;
  apiBlock([&] {
    made = new APOINT({0, 0, 0});
    undo_with_block([&] { madeWasThere = !made->is_lost(); });
    sys_error(API_FAILED);
  });
  EXPECT_TRUE(madeWasThere);
  EXPECT_TRUE(made->is_lost());
}

TEST_F(State, InCheckedBuildsAnEntityLostWhileStillLinkedTripsAnAssertion) {
  if (!live_links::kChecked) GTEST_SKIP() << "links are checked only with assertions on";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  constexpr const char* kTripped = "live vertex 0x[0-9a-f]+ links to lost point";
  // As the outermost block closes, and before what was lost outside any block is freed.
  EXPECT_DEATH(apiBlock([&] { apiBlock([&] { vertex->geometry()->lose(); }); }), kTripped);
  EXPECT_DEATH(
      {
        vertex->geometry()->lose();
        free_lost_entities();
      },
      kTripped);

  // A whole edge lost at once loses vertices before the edge that links to them.
  EDGE* edge = make_point_edge({});
  apiBlock([&] { api_del_entity(edge); });
  EXPECT_TRUE(edge->is_lost());
}

// What other threads change during a pool pass is checked once the pass has ended, on the thread
// that ran it: a thread that checked the whole model as it closed its own outermost block would
// read what the others are changing.
TEST(PoolPass, ThreadsThatLoseEntitiesInTheirOwnBlocksDoNotCheckWhileOthersChangeTheirs) {
  {
    const pool_pass_scope pass;
    std::vector<std::jthread> threads;
    for (int i = 0; i < 4; ++i) {
      threads.emplace_back([] {
        for (int made = 0; made < 200; ++made)
          apiBlock([] { api_del_entity(make_point_edge({})); });
      });
    }
  }
  free_lost_entities();
}

TEST_F(State, InCheckedBuildsWhatAPoolThreadLeftLinkedToALostEntityTripsOnceThePassHasEnded) {
  if (!live_links::kChecked) GTEST_SKIP() << "links are checked only with assertions on";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const auto loseThePointOnAnotherThread = [&] {
    std::jthread([&] { apiBlock([&] { vertex->geometry()->lose(); }); }).join();
    std::fputs("the pass goes on\n", stderr);
  };
  constexpr const char* kTrippedAfterThePass =
      "the pass goes on\n.*live vertex 0x[0-9a-f]+ links to lost point";
  EXPECT_DEATH(
      {
        const pool_pass_scope pass;
        loseThePointOnAnotherThread();
      },
      kTrippedAfterThePass);
  // Within a block the check waits for the block, which did not lose the point itself.
  EXPECT_DEATH(apiBlock([&] {
                 {
                   const pool_pass_scope pass;
                   loseThePointOnAnotherThread();
                 }
                 std::fputs("the block goes on\n", stderr);
               }),
               "the block goes on\n.*live vertex 0x[0-9a-f]+ links to lost point");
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
