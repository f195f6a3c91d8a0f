/*
 * Pins down what the toolkit's basic types promise: points, result codes, strings, units,
 * containers, counted handles, options, the thread pool and events. Much of what they test is
 * process-wide, such as the pool's thread count, the armed abort check and the registered options.
 * A test that changes such state puts it back before it ends, so that the next one in the same
 * process starts afresh.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "toolkit/base/error_manager.h"
#include "toolkit/base/hash_map.h"
#include "toolkit/base/options.h"
#include "toolkit/base/point.h"
#include "toolkit/base/scope_exit.h"
#include "toolkit/base/thread_pool.h"
#include "toolkit/base/unit.h"
#include "toolkit/events/events.h"

namespace {

using testing::ElementsAre;
using Pool = KVORSingletonThreadPool;

TEST(Point, NormalizingKeepsTheDirectionOfAPointTooFarOutToSquare) {
  // The square of 1e308 overflows to infinity, and dividing by a length found that way would give
  // zero in place of -1.
  const KVORPoint3D far = KVORPoint3D(0, -1e308, 0).Normalized();
  EXPECT_EQ(far.y, -1);
  EXPECT_EQ(far.Length(), 1);
  // A zero vector has no direction and must come back as zero, not as the NaN of 0/0.
  EXPECT_EQ(KVORPoint3D(0, 0, 0).Normalized().Length(), 0);
}

TEST(Result, AFailureSticksAndTheLaterShows) {
  EXPECT_EQ(KVOR_RESULT_FAILURE & KVOR_RESULT_SUCCESS, KVOR_RESULT_FAILURE);
  // NOTHING_TRANSLATED gives way to a failure on either side, as a success does; ABSENT below
  // replaces the failure to its left.
  EXPECT_EQ(KVOR_RESULT_FAILURE & KVOR_RESULT_NOTHING_TRANSLATED, KVOR_RESULT_FAILURE);
  EXPECT_EQ(KVOR_RESULT_NOTHING_TRANSLATED & KVOR_RESULT_FAILURE, KVOR_RESULT_FAILURE);
  EXPECT_EQ(KVOR_RESULT_FAILURE & KVOR_RESULT_ABSENT, KVOR_RESULT_ABSENT);
}

TEST(String, KeepsWideTextAndNarrowsItWithUnderscores) {
  const std::wstring wide = L"Tr\u00e4ger \u8ef8 \U0001F527";
  EXPECT_EQ(KVORString(wide).toWide(), wide);
  // One underscore stands for each character, also for the last one, which takes two units where
  // wchar_t has 16 bits.
  EXPECT_EQ(KVORString(wide).convertToMBCS(), "Tr_ger _ _");
  // The z also ends the escape before it, as it is no hexadecimal digit.
  EXPECT_EQ(KVORString("a\x94z\xe4").convertToMBCS(), "a_z_");
}

TEST(Unit, InchesScaleToMillimetres) {
  // mapTo gives the factor from its own unit to its argument, here 1/25.4, so the reciprocal takes
  // inches to millimetres.
  const Gk_Unit target = GetGkUnitFromKVORUnit(KVORUnit::Millimeter);
  EXPECT_DOUBLE_EQ(1.0 / target.mapTo(GetGkUnitFromKVORUnit(KVORUnit::Inch)), 25.4);
}

TEST(DynamicArray, SortedInsertionRefusesDuplicates) {
  KVORDynamicArray<int> values;
  for (const int value : {5, 1, 3}) EXPECT_TRUE(values.InsertSortedUnique(value));
  EXPECT_FALSE(values.InsertSortedUnique(3));
  EXPECT_THAT(values, ElementsAre(1, 3, 5));
}

TEST(HashMap, TheThirteenthKeyDoublesItAndClearShrinksIt) {
  KVORHashMap<int, int> map(12);
  for (int key = 0; key < 12; ++key) map.add(key, key);
  EXPECT_EQ(map.capacity(), 17);
  // The refused key still makes the table grow from 17 to 34, so growth depends on the twelve
  // entries present and not on whether the key is new.
  EXPECT_FALSE(map.add(3, -1));
  EXPECT_EQ(map.capacity(), 34);
  EXPECT_EQ(map.get(3), 3);
  // Unlike add, set does not insert: a key that is not there is refused.
  EXPECT_FALSE(map.set(99, 1));
  map.clear();
  EXPECT_EQ(map.capacity(), 17);
  EXPECT_EQ(map.count(), 0);
}

/// Every key's home is one of the last slots, so that every cluster wraps.
struct CrowdedEnd {
  // In a table of 17 slots the homes are 14, 15 and 16, so a fourth key has to go on at slot 0.
  static std::uint32_t hash(int key) { return 14 + key % 3; }
  static bool equal(int a, int b) { return a == b; }
};

TEST(HashMap, RemovalFromAWrappedClusterLosesNoOtherKey) {
  KVORHashMap<int, int, CrowdedEnd> map;
  std::map<int, int> expected;
  std::mt19937 random(1);
  for (int step = 0; step < 2000; ++step) {
    // Eleven keys stay below the number at which a table of 17 grows, which would move its end
    // away from the homes.
    const int key = static_cast<int>(random() % 11);
    if (random() % 2) {
      ASSERT_EQ(map.add(key, step), expected.emplace(key, step).second);
    } else {
      ASSERT_EQ(map.remove(key), expected.erase(key) == 1);
    }
    ASSERT_EQ(map.count(), std::ssize(expected));
    // A faulty removal hides other keys than the one removed, so all are looked up after each
    // step. Steps are never negative, so -1 can only mean a lost key.
    for (const auto& [present, value] : expected) ASSERT_EQ(map.get(present, -1), value);
  }
}

TEST(HashMap, StringsIgnoreCaseAndIdentifiersAllButTheirPointer) {
  KVORHashList<KVORString> names;
  EXPECT_TRUE(names.add("Layer"));
  EXPECT_FALSE(names.add("LAYER"));
  EXPECT_TRUE(names.add("Layers"));

  KVORHashList<KVORIdentifier> entities;
  EXPECT_TRUE(entities.add(KVORIdentifier(&names, "face")));
  EXPECT_FALSE(entities.add(KVORIdentifier(&names, "edge")));
}

struct Label {
  virtual ~Label() = default;
};

/// Its counted part is not at its start.
struct Counted : Label, KVORReferenceCount {
  // The increment yields the test's own variable, to which the member is then bound.
  explicit Counted(int& alive) : alive(++alive) {}
  ~Counted() override { --alive; }
  int& alive;
};

TEST(Handle, TheLastOneDeletesTheObject) {
  int alive = 0;
  auto* object = new Counted(alive);
  KVORHandle<Counted> first = object;
  KVORHandle<Counted> second = first;
  EXPECT_EQ(second.get(), object);

  first = {};
  const auto& same = second;
  // A self-assignment by way of an alias. The handle is the only holder by now, so letting go
  // before taking hold would delete the object.
  second = same;
  EXPECT_EQ(alive, 1);
  second = first;
  EXPECT_EQ(alive, 0);
  EXPECT_EQ(second.get(), nullptr);
}

TEST(Failures, TheChosenAllocationFailsOnceAndAnAbortSticks) {
  // Counted from here, the second allocation fails and the third succeeds again, whereas the abort
  // below goes on being thrown until Reset.
  KVORMemoryManager::FailAllocation(2);
  EXPECT_TRUE(kvorMakeHandle<KVORReferenceCount>().IsValid());
  EXPECT_THROW(kvorMakeHandle<KVORReferenceCount>(), KVORAllocException);
  EXPECT_TRUE(kvorMakeHandle<KVORReferenceCount>().IsValid());

  KVORCallbackShared::AbortAtCheck(2);
  EXPECT_NO_THROW(Gk_ErrMgr::checkAbort());
  EXPECT_THROW(Gk_ErrMgr::checkAbort(), KVORAbortException);
  EXPECT_THROW(kvorRunDroppingExceptions(Gk_ErrMgr::checkAbort), KVORAbortException);
  KVORCallbackShared::Reset();
  EXPECT_NO_THROW(Gk_ErrMgr::checkAbort());
}

TEST(Options, AbsentDiffersFromOffAndASnapshotPutsBothBack) {
  KVORInternalOption option("/XTest/Switch", {}, "/XTest/Alias");
  EXPECT_FALSE(option.IsOn() || option.IsOff());
  EXPECT_EQ(KVORInternalOptionManager::GetOption("/XTest/Switch"), nullptr);
  {
    const KVORInternalOptionManager::Snapshot snapshot;
    // Setting the alias gives the declared option its value, so that it can then be found under
    // its main name.
    KVORInternalOptionManager::SetOption("/XTest/Alias", false);
    KVORInternalOptionManager::SetOption("/XTest/Undeclared", 3);
    EXPECT_TRUE(option.IsOff());
    EXPECT_EQ(KVORInternalOptionManager::GetOption("/XTest/Switch"), &option);
  }
  EXPECT_FALSE(option.IsPresent());
  EXPECT_EQ(KVORInternalOptionManager::GetOption("/XTest/Undeclared"), nullptr);
}

/// An item is a slot for the number of the thread that ran it; one that holds `kAbort` aborts.
struct NoteThread : KVORThreadJob {
  static constexpr int kAbort = -2;
  void Run(void* item) override {
    // The number is stored before the abort is thrown, so the aborting item counts as run too.
    if (std::exchange(*static_cast<int*>(item), Pool::GetCurrentThreadID()) == kAbort) {
      throw KVORAbortException();
    }
  }
};

TEST(ThreadPool, RunsEveryItemAndHandsAnAbortToTheWaiter) {
  const KVORScopeExit serial([] { Pool::SetThreadCount(0); });
  for (const int threads : {4, 0, 2}) {
    Pool::SetThreadCount(threads);
    NoteThread job;
    std::vector<int> items(200, -1);
    items[7] = NoteThread::kAbort;
    for (int& item : items) Pool::Enqueue(&job, &item);
    EXPECT_THROW(Pool::WaitForAllCurrentJobs(), KVORAbortException);
    // With 4 threads the numbers must lie in 1 to 4; with none the bounds are 0 and 0, the caller
    // itself. An item left at -1 fails either way.
    EXPECT_THAT(items,
                testing::Each(testing::AllOf(testing::Ge(threads > 0), testing::Le(threads))));
    // The abort was handed over by the first wait and must not come up again.
    EXPECT_NO_THROW(Pool::WaitForAllCurrentJobs());
  }
}

TEST(Events, ScopesFireInOrderWhileSomeoneListens) {
  std::vector<std::string> heard;
  {
    // Declared first and so destroyed last, the subscription still hears the task and then the
    // stage end.
    const ZEQCEventBus::Subscription listening([&](const KVOREvent& event) {
      heard.push_back(event.name + (event.finished ? " finished" : ""));
    });
    const KVORStageScope stage("Body", 1, 0.6, false);
    const KVORTaskScope task("Trim");
    KVORWarningEvent::Fire("%d faces", 3);
  }
  KVORWarningEvent::Fire("unheard");
  EXPECT_THAT(heard, ElementsAre("Body", "TrimStart", "3 faces", "TrimEnd", "Body finished"));
}

}  // namespace
