#include "toolkit/translation/rep_linker.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <deque>
#include <vector>

#include "spline/pointer_index.h"
#include "toolkit/base/thread_pool.h"

namespace {

constexpr int kNone = PointerIndex::kNone;

}  // namespace

/// The links in the order of their adding. They are chained by target and by source only when that
/// is asked for, as most never are by source.
class KVORRepLinker::Links {
 public:
  void add(const void* source, const KVORIdentifier& target) {
    emptyTrays();
    links_.push_back({source, target});
  }

  /// For a pool thread, without the linker's lock: the link waits in that thread's tray.
  void addLater(int thread, const void* source, const KVORIdentifier& target) {
    Tray& tray = trays_[thread % trays_.size()];
    const std::lock_guard lock(tray.mutex);
    if (tray.links.empty()) traysInUse_ = true;
    tray.links.push_back({source, target});
  }

  size_t count() const { return links_.size(); }

  KVORIdentifiers targetsOf(const void* source) {
    chainByTarget();
    chainBySource();
    KVORIdentifiers targets;
    for (int i = bySource_.find(source); i != kNone; i = links_[i].nextOfSource) {
      if (links_[i].target.IsValid()) targets.push_back(links_[i].target);
    }
    std::ranges::reverse(targets);
    return targets;
  }

  void forEachTarget(const auto& visit) {
    chainByTarget();
    for (const Link& link : links_) {
      // Of the links to one target, only the first ends its chain.
      if (link.target.IsValid() && link.nextOfTarget == kNone) visit(link.target);
    }
  }

  bool leadTo(const void* target) {
    chainByTarget();
    return byTarget_.find(target) != kNone;
  }

  /// Puts what `replace` makes of it in each link to `target`; an invalid identifier ends the link.
  /// Each link changed is noted in `moved` with its target before, when that is given.
  void relink(const void* target, const auto& replace,
              std::vector<std::pair<int, KVORIdentifier>>* moved = nullptr) {
    chainByTarget();
    relinkChained(target, replace, moved);
  }

  /// Undoes the moves, the last first.
  void putBack(const std::vector<std::pair<int, KVORIdentifier>>& moved) {
    chainByTarget();
    for (auto each = moved.rbegin(); each != moved.rend(); ++each) {
      const auto& [index, before] = *each;
      unchainFromTarget(index);
      links_[index].target = before;
      if (before.IsValid()) chainToTarget(index);
    }
  }

  /// Leads the links to each original to its copy. A copy of a copy's original is rare, most copies
  /// have no link, and the lookups go to random places: each is started well before it is needed.
  void moveToCopies(std::span<const std::pair<const void*, void*>> copies) {
    constexpr size_t kLookAhead = 8;
    chainByTarget();
    byTarget_.reserve(copies.size());
    for (size_t k = 0; k < copies.size(); ++k) {
      if (k + kLookAhead < copies.size()) {
        byTarget_.prefetch(copies[k + kLookAhead].first);
        byTarget_.prefetch(copies[k + kLookAhead].second);
      }
      const auto& [original, copy] = copies[k];
      relinkChained(original, [copy](const KVORIdentifier& old) {
        return KVORIdentifier(copy, old.GetType(), old.GetOwner(), old.GetClassName());
      });
    }
  }

 private:
  /// One that has ended keeps its place, with an invalid target.
  struct Link {
    const void* source;
    KVORIdentifier target;
    int nextOfTarget = kNone, nextOfSource = kNone;
  };

  struct alignas(64) Tray {
    std::mutex mutex;
    std::vector<Link> links;
  };

  void emptyTrays() {
    if (!traysInUse_ || !traysInUse_.exchange(false)) return;
    for (Tray& tray : trays_) {
      const std::lock_guard lock(tray.mutex);
      links_.insert(links_.end(), tray.links.begin(), tray.links.end());
      tray.links.clear();
    }
  }

  /// As `relink`, once every link is chained.
  void relinkChained(const void* target, const auto& replace,
                     std::vector<std::pair<int, KVORIdentifier>>* moved = nullptr) {
    if (byTarget_.find(target) == kNone) return;
    for (int i = std::exchange(byTarget_[target], kNone), next; i != kNone; i = next) {
      next = links_[i].nextOfTarget;
      links_[i].nextOfTarget = kNone;
      if (moved) moved->emplace_back(i, links_[i].target);
      links_[i].target = replace(links_[i].target);
      if (links_[i].target.IsValid()) chainToTarget(i);
    }
  }

  /// Ends the link instead when its source leads to that target already.
  void chainToTarget(int index) {
    Link& link = links_[index];
    int& head = byTarget_[link.target.GetNativeEntity()];
    for (int i = head; i != kNone; i = links_[i].nextOfTarget) {
      if (links_[i].source != link.source) continue;
      link.target = {};
      return;
    }
    link.nextOfTarget = std::exchange(head, index);
  }

  /// Takes a link out of the chain of its target, which it leads to.
  void unchainFromTarget(int index) {
    Link& link = links_[index];
    if (!link.target.IsValid()) return;
    int* at = &byTarget_[link.target.GetNativeEntity()];
    while (*at != kNone && *at != index) at = &links_[*at].nextOfTarget;
    if (*at == index) *at = link.nextOfTarget;
    link.nextOfTarget = kNone;
  }

  void chainByTarget() {
    emptyTrays();
    if (chainedByTarget_ == std::ssize(links_)) return;
    byTarget_.reserve(links_.size() - chainedByTarget_);
    while (chainedByTarget_ < std::ssize(links_)) {
      chainToTarget(chainedByTarget_);
      ++chainedByTarget_;
    }
  }

  void chainBySource() {
    for (; chainedBySource_ < std::ssize(links_); ++chainedBySource_) {
      Link& link = links_[chainedBySource_];
      link.nextOfSource = std::exchange(bySource_[link.source], chainedBySource_);
    }
  }

  std::deque<Link> links_;
  std::array<Tray, 16> trays_;
  std::atomic<bool> traysInUse_ = false;
  /// The first link of each pointer's chain.
  PointerIndex byTarget_, bySource_;
  int chainedByTarget_ = 0, chainedBySource_ = 0;
};

KVORRepLinker::KVORRepLinker() : links_(std::make_unique<Links>()) {}
KVORRepLinker::~KVORRepLinker() = default;

void KVORRepLinker::AddLink(const KVORRepLink& link) {
  for (const KVORIdentifier& target : link.targets) AddLink(link.source, target);
}

void KVORRepLinker::AddLink(const KVORIdentifier& source, const KVORIdentifier& target) {
  if (!source.IsValid() || !target.IsValid()) return;
  if (const int thread = KVORSingletonThreadPool::GetCurrentThreadID(); thread != 0) {
    return links_->addLater(thread, source.GetNativeEntity(), target);
  }
  const std::lock_guard lock(mutex_);
  links_->add(source.GetNativeEntity(), target);
}

KVORIdentifiers KVORRepLinker::GetTargets(const KVORIdentifier& source) const {
  const std::lock_guard lock(mutex_);
  return links_->targetsOf(source.GetNativeEntity());
}

KVORIdentifiers KVORRepLinker::GetAllTargets() const {
  const std::lock_guard lock(mutex_);
  KVORIdentifiers all;
  all.reserve(links_->count());
  links_->forEachTarget([&](const KVORIdentifier& target) { all.push_back(target); });
  return all;
}

bool KVORRepLinker::IsTarget(const void* entity) const {
  const std::lock_guard lock(mutex_);
  return links_->leadTo(entity);
}

KVORMovedLinks KVORRepLinker::MoveLinks(const void* oldTarget, const KVORIdentifier& newTarget) {
  KVORMovedLinks moved;
  const std::lock_guard lock(mutex_);
  links_->relink(
      oldTarget, [&](const KVORIdentifier&) { return newTarget; }, &moved.before_);
  return moved;
}

void KVORRepLinker::PutBack(const KVORMovedLinks& moved) {
  if (moved.empty()) return;
  const std::lock_guard lock(mutex_);
  links_->putBack(moved.before_);
}

void KVORRepLinker::MoveLinksToCopies(std::span<const std::pair<const void*, void*>> copies) {
  const std::lock_guard lock(mutex_);
  links_->moveToCopies(copies);
}

void KVORRepLinker::RemoveLinksTo(const void* target) { MoveLinks(target, {}); }

void KVORRepLinker::RemoveLinksIf(const std::function<bool(const KVORIdentifier&)>& isGone) {
  std::vector<const void*> gone;
  {
    const std::lock_guard lock(mutex_);
    links_->forEachTarget([&](const KVORIdentifier& target) {
      if (isGone(target)) gone.push_back(target.GetNativeEntity());
    });
  }
  for (const void* target : gone) RemoveLinksTo(target);
}
