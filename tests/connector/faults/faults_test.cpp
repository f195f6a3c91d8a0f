// Each fault is struck at the n-th opportunity of a whole translation, for n from first to last.
// Leaks show under the address sanitizer. QELM_FAULT_STEPS sets how many n are tried for a model.

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>

#include "failing_source.h"
#include "kernel/topology/walk.h"
#include "model/capture.h"
#include "support/connector/importing.h"
#include "sweep.h"
#include "toolkit/base/error_manager.h"
#include "toolkit/base/scope_exit.h"
#include "toolkit/base/thread_pool.h"
#include "toolkit/brep/brep_exporter.h"
#include "translate/inspection.h"
#include "translate/request.h"

namespace {

// The numeric values 0, 1 and 2 are what the trace message in `strike` prints.
enum class Fault { Query, Abort, Allocation };
constexpr Fault kFaults[] = {Fault::Query, Fault::Abort, Fault::Allocation};

// One source to sweep: a model, the healing to translate it with, and how many copies of it to put
// into that one source.
struct Case {
  const char* model;
  const char* healing;
  int copies = 1;
};

// Switched on by the constructor of `Sweep` on top of the healing options.
constexpr const char* kFeatureOptions[] = {"TranslateAttributes", "TranslateLayersAndFilters",
                                           "TranslateSelectionSets", "TranslateAssemblyFeatures",
                                           "UseAttributeImporter"};

// Sets the countdown of one fault and leaves the other two alone. Turns are counted from 1, as 0
// is what `disarm` uses to switch a countdown off.
void arm(Fault fault, long n) {
  if (fault == Fault::Query) untilQueryFails.Arm(n);
  if (fault == Fault::Abort) KVORCallbackShared::AbortAtCheck(n);
  if (fault == Fault::Allocation) KVORMemoryManager::FailAllocation(n);
}

/// Returns whether the fault has struck.
bool disarm(Fault fault) {
  // Runs after the return value has been worked out, so the checks below still see the state the
  // translation left, and on each way out all three faults are cleared.
  const KVORScopeExit reset([] {
    untilQueryFails.Arm(0);
    KVORCallbackShared::Reset();
    KVORMemoryManager::FailAllocation(0);
  });
  // A countdown that is still armed never came to its turn, which means the fault did not strike.
  if (fault == Fault::Query) return !untilQueryFails.IsArmed();
  if (fault == Fault::Allocation) return !KVORMemoryManager::IsFailurePending();
  try {
    // Whether an abort struck is learnt by checking once more. The countdown is stopped first, so
    // this extra check cannot itself be the n-th one; an abort raised earlier still makes it
    // throw.
    KVORCallbackShared::AbortAtCheck(0);
    Gk_ErrMgr::checkAbort();
    return false;
  } catch (const KVORAbortException&) {
    return true;
  }
}

// A translation hit by a fault may return any of these codes, also after the results of import and
// export have been combined.
bool isStatedCode(KVORResult result) {
  return result == KVOR_RESULT_SUCCESS || result == KVOR_RESULT_NOTHING_TRANSLATED ||
         result == KVOR_RESULT_FAILURE || result == KVOR_RESULT_ABSENT ||
         result == KVOR_RESULT_INVALID_IDENTIFIER;
}

// Called by `Export` with the BRep exporter, which makes the cast valid. Reading the whole model
// brings the export side into the sweep. Only `CaptureError` becomes a code; an abort or a failed
// allocation passes on to `strike`.
KVORResult readEverything(KVORExportRepresentation& exporter) {
  try {
    model::capture(static_cast<KVORBRepExporter&>(exporter));
    return KVOR_RESULT_SUCCESS;
  } catch (const model::CaptureError&) {
    return KVOR_RESULT_FAILURE;
  }
}

// Measures an undisturbed translation, strikes at spread-out turns, then checks that an
// undisturbed one still gives the same result. The source is held by reference and must outlive
// the sweep.
class Sweep {
 public:
  Sweep(KVORDocument& source, const char* healing) : source_(source) {
    host::chooseHealing(options_, healing);
    for (const char* option : kFeatureOptions) options_.AddOption(option, true);
  }

  void over(Fault fault) {
    // Taken before the first strike, so it is the measure for what comes after the last.
    const host::Figures expected = translateUndisturbed().figures;
    // Doubles until a strike misses. With 100 opportunities, 16, 32 and 64 strike and 128 does
    // not; at 25 steps the stride is 128 / 25 = 5, so n runs 1, 6, 11 up to 96, and 101 misses and
    // ends the loop.
    long beyond = 16;
    while (strike(fault, beyond)) beyond *= 2;
    const long stride = strideOver(beyond);
    // Stops at the first failed expectation, so the output shows the earliest fault that did harm
    // and not all that follow.
    for (long n = 1; !testing::Test::HasFailure() && strike(fault, n);) n += stride;

    // Uses the same source and options as before, so anything a strike left behind in them or in
    // global state shows as a difference.
    host::Inspection afterwards = translateUndisturbed();
    host::holdAgainst(afterwards, expected);
    EXPECT_EQ(afterwards.faults, std::vector<std::string>());
  }

 private:
  // Translates into a fresh document, with no box in it, and insists on full success.
  host::Inspection translateUndisturbed() {
    KVORQelmDocument document;
    EXPECT_EQ(translate(document), KVOR_RESULT_SUCCESS);
    return host::inspect(*document.GetNativeEntityList());
  }

  KVORResult translate(KVORQelmDocument& document) {
    KVORConverter converter;
    converter.AddOptions(options_);
    const KVORResult imported = converter.Convert(source_, document);
    // `&` evaluates both sides, so the export runs even if the import returned a failure; only an
    // exception skips it.
    return imported & converter.Export(document, kKVORRepTypeBRep, readEverything);
  }

  /// False when the translation has fewer than n opportunities.
  bool strike(Fault fault, long n) {
    // One disturbed translation into a document that already holds a box, which must come out
    // unchanged.
    SCOPED_TRACE(testing::Message() << "fault " << static_cast<int>(fault) << " at " << n);
    ImportRun earlier;
    // Imported before the fault is armed, so the box uses up none of the counted turns.
    earlier.from(box_);
    BODY* const box = earlier.bodies().at(0);
    const host::Figures before = host::inspect({box}).figures;
    const std::string boxText = textOf({box});

    arm(fault, n);
    bool aborted = false;
    try {
      const KVORResult result = translate(earlier.document);
      EXPECT_TRUE(isStatedCode(result)) << testing::PrintToString(result);
    } catch (const KVORAbortException&) {
      aborted = true;
    } catch (const KVORAllocException&) {
      // A failed allocation may come out as this exception or as a result code; with the other
      // faults the exception is an error.
      EXPECT_EQ(fault, Fault::Allocation);
    }
    // Disarmed before anything is inspected, or a fault still pending could strike the checks
    // themselves.
    const bool struck = disarm(fault);
    // Works both ways: an abort that struck must reach the caller as an exception, and none may
    // come out otherwise.
    EXPECT_EQ(aborted, struck && fault == Fault::Abort);

    // The same pointer must still come first; equal figures and equal text then show that its
    // content is untouched too.
    EXPECT_EQ(earlier.bodies().at(0), box);
    const host::Inspection after = host::inspect({box});
    EXPECT_TRUE(after.faults.empty() && after.figures == before);
    EXPECT_EQ(textOf({box}), boxText);
    return struck;
  }

  model::Model box_ = testModel("solids/box");
  KVORDocument& source_;
  KVOROptions options_;
};

// Builds a new source for each case, so that no case inherits state from the one before.
void sweepAll(std::initializer_list<Case> cases, Fault fault) {
  for (const Case& subject : cases) {
    SCOPED_TRACE(std::string(subject.model) + " healed as " + subject.healing);
    FailingSource source(repeated(testModel(subject.model), subject.copies));
    Sweep(source, subject.healing).over(fault);
  }
}

/// A part of two bodies placed twice, a sub-assembly with a sheet part used twice, and a cut.
struct FailingAssemblyCase : FailingAssemblySource {
  FailingAssemblyCase() {
    Definition& top = define("Top");
    Definition& part = define("P", new FailingSource(testModel("solids/three-bodies-inch")));
    Definition& sheet = define("S", new FailingSource(testModel("sheets/offset-wave")));
    Definition& sub = define("Sub");
    sub.components = {{"s",
                       &sheet,
                       shiftedBy(0, 50),
                       KVORColor{1, 0, 0.5, 0},
                       {{"ok", "True", KVORPropertyValueType::Bool}}}};
    Definition& cut = define("Cut", new FailingSource(testModel("solids/box")));
    // Points at an element of `sub.components`, so that list has to be complete before this line
    // and must not change after it.
    cut.cuts = {&sub.components[0]};
    sub.features = {&cut};
    // The sub-assembly is placed twice, so its sheet and its cut are met twice as well.
    top.components = {{"a", &part},
                      {"b", &part, shiftedBy(100)},
                      {"c", &sub, shiftedBy(0, 0, 50)},
                      {"d", &sub, shiftedBy(0, 0, 200)}};
    roots.push_back({"", &top});
  }
};

class Faults : public testing::TestWithParam<Fault> {};
INSTANTIATE_TEST_SUITE_P(Each, Faults, testing::ValuesIn(kFaults));

TEST_P(Faults, HarmNothingElseInASerialTranslation) {
  sweepAll({{"solids/three-bodies-inch", "Step"},
            {"solids/cone-seamless", "Iges"},
            {"solids/drilled-loft", "default"},
            {"solids/vase", "Y5"},
            {"sheets/offset-wave", "ProE"},
            {"sheets/loose-drilled-block", "Vda"},
            {"wires/wires-and-point", "Ps"},
            {"damaged/gaps-drilled-block", "Y4"}},
           GetParam());
}

TEST_P(Faults, HarmNothingElseInAnAssembly) {
  FailingAssemblyCase assembly;
  Sweep(assembly, "Step").over(GetParam());
}

/// The connector reads its switches when it is loaded, so `test` runs in a new process.
template <class Test>
void withSwitches(std::initializer_list<const char*> switches, const Test& test) {
  // In this style the child process starts the test program again instead of only forking, so the
  // connector is loaded with the switches already in the environment.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const char* name : switches) setenv(name, "1", 1);
  const auto runAndExit = [&] {
    KVORSingletonThreadPool::SetThreadCount(4);
    test();
    // The pool goes back to 0 threads before `std::exit` runs the static destructors.
    KVORSingletonThreadPool::SetThreadCount(0);
    const testing::TestResult& result =
        *testing::UnitTest::GetInstance()->current_test_info()->result();
    // The parent cannot see expectations that failed in the child, so they are printed to its
    // error output and turned into exit code 1.
    for (int i = 0; i < result.total_part_count(); ++i) std::cerr << result.GetTestPartResult(i);
    std::exit(result.Failed());
  };
  EXPECT_EXIT(runAndExit(), testing::ExitedWithCode(0), "");
  // Keeps the switches from reaching tests that run later in this process.
  for (const char* name : switches) unsetenv(name);
}

TEST_P(Faults, HarmNothingElseWithBodiesInParallel) {
  withSwitches({"NQV_ENABLE_PARALLEL_BODY_CREATION"}, [] {
    // Four and two copies give each source several bodies to create side by side.
    sweepAll({{"solids/drilled-block", "Step", 4}, {"sheets/loose-drilled-block", "Iges", 2}},
             GetParam());
    FailingAssemblyCase assembly;
    Sweep(assembly, "Iges").over(GetParam());
  });
}

TEST_P(Faults, HarmNothingElseWithFacesAndEdgesInParallel) {
  withSwitches({"NQV_ENABLE_PARALLEL_CREATION", "NQV_ENABLE_PARALLEL_CHECK_EDGE",
                "NQV_ENABLE_PARALLEL_FIXPCURVEDIRECTIONERRORS"},
               [] {
                 sweepAll({{"solids/drilled-loft", "Step"},
                           {"sheets/loose-drilled-block", "default"},
                           {"damaged/gaps-drilled-block", "default"}},
                          GetParam());
               });
}

}  // namespace
