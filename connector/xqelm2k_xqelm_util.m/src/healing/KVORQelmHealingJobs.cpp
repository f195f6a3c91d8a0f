/*
 * Defines one healing job for each kind of source and picks one by the options that are on. A job
 * fills in the steps of a common frame: choosing the dominant body, repairing serially or item by
 * item on the pool, and finishing on the cocoon. The main difference lies in what becomes of
 * bodies that a repair creates: some jobs heal them in a further round, others only store them.
 * Serial loops work on bodies_ directly, whereas pool items keep their results to themselves until
 * they are collected.
 */
#include "KVORQelmHealingJobs.h"

#include <utility>

#include "KVORQeRepairUtils.h"
#include "KVORQelmHealingSteps.h"
#include "KVORStepQelmHealer.h"
#include "kernel/state/api_block.h"
#include "kernel/topology/walk.h"
#include "qe_bodytag.h"
#include "qe_postprocessutil.h"
#include "toolkit/base/mutex.h"
#include "toolkit/events/events.h"
#include "toolkit/qelm/option_doc.h"

namespace {

using Frame = KVORQelmParallelPostProcess;
using Default = KVORQelmParallelPostProcessDefault;
using Utils = KVORQeRepairUtils;

/// The reason given for a body that healing has emptied.
constexpr const char* kNothingLeft = "no face or wire of it is left";

// Clears the caller's pointer before the entity is lost, so a list that held the body is left with
// a null entry and not a dangling one.
void discard(Qe_BodyTag*& body) { entityOf(std::exchange(body, nullptr))->lose(); }

/// Discards the body, and tells the user where it was and why it goes.
void discard(Qe_BodyTag*& body, const ZEQposition& at, const char* why) {
  WarnOfRemovedBody(at, why);
  discard(body);
}

/// Splits the body at `position` by lumps, puts the pieces after it, and returns their number.
int insertLumpsAfter(Qe_BodyTags& bodies, int position) {
  // The split comes before the insertion, which may move the list's storage. Callers add the
  // returned number to their index to step over the pieces.
  const Qe_BodyTags pieces = splitOffLumps(bodies[position]);
  bodies.insert(bodies.begin() + position + 1, pieces.begin(), pieces.end());
  return pieces.count();
}

/// A job whose repairs make new bodies, which are healed in turn.
class MultiPassJob : public Frame {
 public:
  using Frame::Frame;

 protected:
  /// Of the bodies that repairs have made, only the first is announced.
  virtual bool IsAnnounced(int index) const { return index <= bodyCount_; }

  void RepairRangeParallel(int first, int end, Qe_BodyTags& newBodies) override {
    for (int i = first; i < end; ++i) {
      if (IsAnnounced(i)) FireRepairEvent(i + 1);
      EnqueueItem(i);
    }
    // The new bodies can be collected only when the items of this range have finished. Handing
    // them back is what gets them healed in a further round.
    WaitForJobs(first, end);
    newBodies = ItemNewBodies(first, end);
  }

  void AfterRepair() override {
    // The serial path has kept bodies_ up to date itself; on the pool the results are still spread
    // over the items of all rounds.
    StoreResultBodies(serial_ ? bodies_ : ItemBodies(0, static_cast<int>(items_.size())));
  }
};

/// A job whose repairs may split a body in one pass: on the pool, the pieces follow the healed
/// bodies and are not healed again.
class SplittingJob : public Frame {
 public:
  using Frame::Frame;

 protected:
  // The unnamed parameter stays untouched, so no further round follows. The results are stored
  // here, and an AfterRepair of a derived job can already work on the cocoon.
  void RepairRangeParallel(int first, int end, Qe_BodyTags&) override {
    RepairItems(first, end);
    Qe_BodyTags healed = ItemBodies(first, end);
    healed.appendAll(ItemNewBodies(first, end));
    StoreResultBodies(healed);
  }
};

class KVORQelmParallelPostProcessIges final : public MultiPassJob {
 public:
  using MultiPassJob::MultiPassJob;

 private:
  void RepairAllSerial() override {
    const KVORScopedOption trimming(Qe_OptionDoc::TrimSurfsWithoutErr, true);
    const bool heal = Qe_OptionDoc::HealBody.IsOn();
    // The count is read anew on each turn, so bodies appended below are healed when the loop
    // reaches them.
    for (int i = 0; i < bodies_.count(); ++i) {
      if (heal && !bodies_[i]) continue;
      Qe_BodyTags newBodies;
      // New bodies are gathered apart and appended after the repair, because growing bodies_
      // during it could invalidate the reference to bodies_[i].
      if (heal) RepairOrKeep(bodies_[i], newBodies, [&] { repair(bodies_[i], newBodies); });
      if (i < bodyCount_) FireRepairEvent(i + 1);
      bodies_.appendAll(newBodies);
    }
  }

  void RepairRangeParallel(int first, int end, Qe_BodyTags& newBodies) override {
    // Stays in force until the call below returns, and that waits for the jobs, so every item of
    // the range runs under it.
    const KVORScopedOption trimming(Qe_OptionDoc::TrimSurfsWithoutErr, true);
    MultiPassJob::RepairRangeParallel(first, end, newBodies);
  }

  void RepairItem(KVORQelmHealItem& item) override { repair(item.body, item.newBodies); }

  static void repair(Qe_BodyTag*& body, Qe_BodyTags& newBodies) {
    // No warning is needed here: RepairIgesBody fires its own before it returns false.
    if (!RepairIgesBody(body, newBodies)) discard(body);
  }
};

class KVORQelmParallelPostProcessVda final : public MultiPassJob {
 public:
  using MultiPassJob::MultiPassJob;

 private:
  /// Each body announces itself, once it is known to stay.
  bool IsAnnounced(int) const override { return false; }

  void RepairAllSerial() override {
    // On this path the first body that stays has the number 2.
    repaired_.Set(1);
    for (int i = 0; i < bodies_.count(); ++i) {
      Qe_BodyTags newBodies;
      if (bodies_[i]) RepairOrKeep(bodies_[i], newBodies, [&] { repair(bodies_[i], newBodies); });
      bodies_.appendAll(newBodies);
    }
  }

  void RepairItem(KVORQelmHealItem& item) override { repair(item.body, item.newBodies); }

  void repair(Qe_BodyTag*& body, Qe_BodyTags& newBodies) {
    // Taken before the repair, since a body that has lost its faces can no longer show where it
    // was.
    const ZEQposition at = placeOfBody(body);
    if (!RepairVdaBody(body, newBodies)) {
      const bool wire = body->isWireBody();
      return discard(body, at, wire ? "it is a wire of no length" : kNothingLeft);
    }
    // Items on the pool finish in no fixed order, so the number comes from a shared atomic counter
    // and not from the index.
    FireRepairEvent(repaired_.AtomicIncrement());
  }

  KVORAtomicCounter repaired_;
};

class KVORQelmParallelPostProcessY4 final : public MultiPassJob {
 public:
  using MultiPassJob::MultiPassJob;

 private:
  void RepairAllSerial() override {
    for (int i = 0; i < bodies_.count(); ++i) {
      Qe_BodyTags newBodies;
      RepairOrKeep(bodies_[i], newBodies,
                   [&] { Utils::postProcessRepairY4(bodies_[i], newBodies); });
      bodies_.appendAll(newBodies);
      // Steps over the pieces, which are thus not healed, while the bodies appended above still
      // get their turn. If the body at index 0 yields two pieces, i becomes 2, the event carries 3
      // and the loop goes on at index 3.
      i += insertLumpsAfter(bodies_, i);
      FireRepairEvent(i + 1);
    }
  }

  /// As on the serial path, the pieces split off by lumps follow their body and are not healed.
  void RepairItem(KVORQelmHealItem& item) override {
    Utils::postProcessRepairY4(item.body, item.newBodies);
    // Kept out of newBodies, because RepairRangeParallel returns those for another round of
    // healing.
    item.pieces = splitOffLumps(item.body);
  }

  void AfterRepair() override {
    // The results must be in the cocoon first, as the shell fix reads its bodies and appends to
    // them.
    MultiPassJob::AfterRepair();
    Utils::fixOTVRelatedToShell(cocoon_);
  }
};

class KVORQelmParallelPostProcessProE final : public SplittingJob {
 public:
  using SplittingJob::SplittingJob;

 private:
  // Splits bodies of several lumps beforehand, so that the dominant body is chosen among the
  // pieces.
  void DecideDominantBody() override {
    for (int i = 0; i < bodies_.count(); ++i) {
      if (lumpsOf(entityOf(bodies_[i])).size() > 1) i += insertLumpsAfter(bodies_, i);
    }
    cocoon_->setBodyVector(bodies_);
    ReloadBodies();
    Frame::DecideDominantBody();
  }

  void RepairAllSerial() override {
    for (int i = 0; i < bodies_.count(); ++i) {
      RepairOrKeep(bodies_[i], [&] { Utils::postProcessRepairProe(bodies_[i]); });
      // The pieces stand right behind their body here, whereas the pool puts them behind all
      // healed bodies: A, A1, B on this path is A, B, A1 on the other.
      i += insertLumpsAfter(bodies_, i);
      FireRepairEvent(i + 1);
    }
    StoreResultBodies(bodies_);
  }

  void RepairItem(KVORQelmHealItem& item) override {
    Utils::postProcessRepairProe(item.body);
    item.newBodies = splitOffLumps(item.body);
  }

  void AfterRepair() override { Utils::fixOTVRelatedToShell(cocoon_); }
};

class KVORQelmParallelPostProcessStep final : public SplittingJob {
 public:
  using SplittingJob::SplittingJob;

 private:
  /// The bodies that healing leaves of `body`, in the healer's order. A body that is not among
  /// them is no longer stored, and is not deleted either: its parts may live on in them.
  static Qe_BodyTags heal(Qe_BodyTag* body) {
    const ZEQposition at = placeOfBody(body);
    Qe_BodyTags results;
    // When the healer reports failure, the body itself is the result, so only a successful healing
    // can leave nothing.
    if (!KVORStepQelmHealer::xstep_heal_body(body, results)) results.push_back(body);
    if (results.empty()) WarnOfRemovedBody(at, kNothingLeft);
    return results;
  }

  void RepairAllSerial() override {
    Qe_BodyTags healed;
    for (int i = 0; i < bodyCount_; ++i) {
      Qe_BodyTags results;
      // Tells a healing that rightly left no body from one that a kernel error cut short;
      // `results` alone may be empty in both cases.
      bool done = false;
      RepairOrKeep(bodies_[i], results, [&] {
        results = heal(bodies_[i]);
        done = true;
      });
      // A body that a kernel error left unrepaired stays as it was.
      healed.appendAll(done ? results : Qe_BodyTags{bodies_[i]});
      FireRepairEvent(i + 1);
    }
    StoreResultBodies(healed);
  }

  /// The copy that the pool healed goes when healing leaves it out, as its source does on the
  /// serial road; the source itself is released as usual.
  void RepairItem(KVORQelmHealItem& item) override {
    item.newBodies = heal(item.body);
    // The item already holds its body, so leaving it in newBodies too would store it twice. If it
    // was not there, healing has left it out.
    if (std::erase(item.newBodies, item.body) == 0) discard(item.body);
  }
};

class KVORQelmParallelPostProcessY5 final : public Default {
 public:
  using Default::Default;

 private:
  static void repair(Qe_BodyTag* body) {
    RepairOrKeep(body, [&] { Utils::postProcessRepairY5(body); });
  }

  void RepairAllSerial() override {
    // Merges over the whole cocoon at once, while the pool merges body by body within each item.
    if (Qe_OptionDoc::MergeC1Edges.IsOn()) Utils::mergeC1Edges(cocoon_);
    for (int i = 0; i < bodyCount_; ++i) {
      repair(bodies_[i]);
      FireRepairEvent(i + 1);
    }
  }

  void RepairItem(KVORQelmHealItem& item) override {
    if (Qe_OptionDoc::MergeC1Edges.IsOn()) mergeC1EdgesOf(item.body);
    repair(item.body);
  }

  void AfterRepair() override {
    Utils::fixOTVRelatedToShell(cocoon_);
    // Read after the shell fix, so the bodies that it has made are checked for touching lumps as
    // well.
    ENTITY_LIST bodies = entityListOf(cocoon_->bodies());
    Utils::SeparateLumpsIfOTV(bodies);
    cocoon_->setBodyVector(bodyTagsOf(bodies));
  }
};

class KVORQelmParallelPostProcessPs : public Default {
 public:
  using Default::Default;

 private:
  void RepairAllSerial() override {
    for (int i = 0; i < bodyCount_; ++i) {
      // Announced before the repair, so the event comes even if the repair then fails.
      FireRepairEvent(i + 1);
      RepairOrKeep(bodies_[i], [&] { Utils::postProcessRepairPs(bodies_[i]); });
    }
  }

  void RepairItem(KVORQelmHealItem& item) override { Utils::postProcessRepairPs(item.body); }
};

class KVORQelmParallelPostProcessUg final : public KVORQelmParallelPostProcessPs {
 public:
  using KVORQelmParallelPostProcessPs::KVORQelmParallelPostProcessPs;

 private:
  // Runs after the repair on either path and takes the bodies out of the cocoon, so they have to
  // be stored again at the end.
  void AfterRepair() override {
    Qe_BodyTags bodies = cocoon_->extractSolids();
    for (int i = 0; i < bodies.count(); ++i) {
      // Starts as true, so a body whose cleanup breaks off with a kernel error is kept and not
      // discarded.
      bool stays = true;
      const ZEQposition at = placeOfBody(bodies[i]);
      if (bodies[i]) RepairOrKeep(bodies[i], [&] { stays = CleanUpUgBody(bodies[i]); });
      if (stays) {
        // The number is the position in the list: if the second of three bodies is discarded, the
        // events carry 1 and 3.
        FireRepairEvent(i + 1);
      } else {
        discard(bodies[i], at, kNothingLeft);
      }
    }
    StoreResultBodies(bodies);
  }
};

class KVORQelmParallelPostProcessPSDirect final : public Default {
 public:
  using Default::Default;

 private:
  /// Unlike the parallel path, it also removes small tolerant edges.
  void RepairAllSerial() override {
    for (Qe_BodyTag* body : bodies_) {
      RepairOrKeep(body, [&] {
        Utils::postProcessRepairPSDirect(body);
        // postProcessRepairPSDirect checks for null by itself; this step needs its own test.
        if (body) Qe_PostProcessUtil(body).removeSmallTolerantEdges(true);
      });
    }
  }

  void RepairItem(KVORQelmHealItem& item) override { Utils::postProcessRepairPSDirect(item.body); }
};

class KVORQelmParallelPostProcessUgDirect final : public Default {
 public:
  using Default::Default;

 private:
  void RepairAllSerial() override {
    for (int i = 0; i < bodyCount_; ++i) {
      RepairOrKeep(bodies_[i], [&] { RepairUgDirectBody(bodies_[i]); });
      FireRepairEvent(i + 1);
    }
    StoreResultBodies(bodies_);
  }

  void RepairItem(KVORQelmHealItem& item) override { RepairUgDirectBody(item.body); }
};

class KVORQelmParallelPostProcessInventor final : public Default {
 public:
  using Default::Default;

 private:
  /// The wire bodies leave the cocoon, and are not deleted.
  void DecideDominantBody() override {
    if (!Qe_OptionDoc::TranslateAllStates.IsOn()) {
      const auto left =
          std::erase_if(bodies_, [](const Qe_BodyTag* body) { return body && body->isWireBody(); });
      if (left > 0) {
        KVORWarningEvent::Fire(
            "%d wire body[ies] left out: wires come from this source only with "
            "all states translated",
            static_cast<int>(left));
      }
      cocoon_->setBodyVector(bodies_);
      ReloadBodies();
    }
    Default::DecideDominantBody();
  }
};

class KVORQelmParallelPostProcessJT final : public Default {
 public:
  using Default::Default;

 private:
  void DecideDominantBody() override {
    // Done ahead of the repair, so the bodies made from touching shells are healed like the
    // others.
    Utils::fixOTVRelatedToShell(cocoon_);
    ReloadBodies();
    Default::DecideDominantBody();
  }

  void AfterRepair() override {
    for (Qe_BodyTag* body : cocoon_->bodies())
      RepairOrKeep(body, [&] { Utils::postProcessRepairJT(body); });
  }
};

// Gives every job type a function of the same signature, which lets the table below hold them side
// by side.
template <class Job>
std::unique_ptr<Frame> make(Qe_CocoonTag* cocoon, Frame::Callback* callback) {
  return std::make_unique<Job>(cocoon, callback);
}

}  // namespace

std::unique_ptr<Frame> makeHealingJob(Qe_CocoonTag* cocoon, Frame::Callback* callback) {
  using Options = Qe_OptionDoc;
  const std::pair<const KVOROption*, decltype(&make<Default>)> choices[] = {
      {&Options::HealBodyPostProcessProE, make<KVORQelmParallelPostProcessProE>},
      {&Options::HealBodyPostProcessY4, make<KVORQelmParallelPostProcessY4>},
      {&Options::HealBodyPostProcessY5, make<KVORQelmParallelPostProcessY5>},
      {&Options::HealBodyPostProcessUg, make<KVORQelmParallelPostProcessUg>},
      {&Options::HealBodyPostProcessUgDirect, make<KVORQelmParallelPostProcessUgDirect>},
      {&Options::HealBodyPostProcessSolidEdge, make<KVORQelmParallelPostProcessPs>},
      {&Options::HealBodyPostProcessSolidEdgeDirect, make<KVORQelmParallelPostProcessPSDirect>},
      {&Options::HealBodyPostProcessTXDirect, make<KVORQelmParallelPostProcessPSDirect>},
      {&Options::HealBodyPostProcessPs, make<KVORQelmParallelPostProcessPs>},
      {&Options::HealBodyPostProcessVda, make<KVORQelmParallelPostProcessVda>},
      {&Options::HealBodyPostProcessStep, make<KVORQelmParallelPostProcessStep>},
      {&Options::HealBodyPostProcessIges, make<KVORQelmParallelPostProcessIges>},
      {&Options::HealBodyPostProcessInventor, make<KVORQelmParallelPostProcessInventor>},
      {&Options::HealBodyPostProcessJT, make<KVORQelmParallelPostProcessJT>},
      {&Options::HealBodyPostProcessPSDirect, make<KVORQelmParallelPostProcessPSDirect>},
  };
  // The order of the table decides when several options are on: with both Ps and Step set, the Ps
  // job is made, as its row comes first.
  for (const auto& [option, makeJob] : choices) {
    if (option->IsOn()) return makeJob(cocoon, callback);
  }
  return make<Default>(cocoon, callback);
}
