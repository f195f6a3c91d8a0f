#include "toolkit/translation/rep_linker.h"

#include <algorithm>

namespace {

auto findTarget(KVORIdentifiers& targets, const void* entity) {
  return std::ranges::find(targets, entity, &KVORIdentifier::GetNativeEntity);
}

}  // namespace

void KVORRepLinker::AddLink(const KVORRepLink& link) {
  for (const KVORIdentifier& target : link.targets) AddLink(link.source, target);
}

void KVORRepLinker::AddLink(const KVORIdentifier& source, const KVORIdentifier& target) {
  if (!source.IsValid() || !target.IsValid()) return;
  const std::lock_guard lock(mutex_);
  link(source.GetNativeEntity(), target);
}

void KVORRepLinker::link(const void* source, const KVORIdentifier& target) {
  const auto [first, last] = sourcesOf_.equal_range(target.GetNativeEntity());
  if (std::any_of(first, last, [&](const auto& entry) { return entry.second == source; })) return;
  targetsOf_[source].push_back(target);
  sourcesOf_.emplace(target.GetNativeEntity(), source);
}

KVORIdentifiers KVORRepLinker::GetTargets(const KVORIdentifier& source) const {
  const std::lock_guard lock(mutex_);
  const auto found = targetsOf_.find(source.GetNativeEntity());
  return found != targetsOf_.end() ? found->second : KVORIdentifiers();
}

KVORIdentifiers KVORRepLinker::GetAllTargets() const {
  const std::lock_guard lock(mutex_);
  KVORIdentifiers all;
  all.reserve(sourcesOf_.size());
  for (const auto& [source, targets] : targetsOf_) {
    for (const KVORIdentifier& target : targets) {
      // A target of several sources is listed with one of them.
      if (sourcesOf_.find(target.GetNativeEntity())->second == source) all.push_back(target);
    }
  }
  return all;
}

bool KVORRepLinker::IsTarget(const void* entity) const {
  const std::lock_guard lock(mutex_);
  return sourcesOf_.contains(entity);
}

void KVORRepLinker::relink(const void* target,
                           const std::function<KVORIdentifier(const KVORIdentifier&)>& replace) {
  const std::lock_guard lock(mutex_);
  std::vector<const void*> sources;
  while (auto entry = sourcesOf_.extract(target)) sources.push_back(entry.mapped());

  for (const void* source : sources) {
    KVORIdentifiers& targets = targetsOf_[source];
    const auto place = findTarget(targets, target);
    const KVORIdentifier replacement = replace(*place);
    *place = {};
    if (replacement.IsValid() && findTarget(targets, replacement.GetNativeEntity()) == targets.end()) {
      *place = replacement;
      sourcesOf_.emplace(replacement.GetNativeEntity(), source);
    } else {
      targets.erase(place);
    }
  }
}

void KVORRepLinker::MoveLinks(const void* oldTarget, const KVORIdentifier& newTarget) {
  relink(oldTarget, [&](const KVORIdentifier&) { return newTarget; });
}

void KVORRepLinker::MoveLinksToCopy(const void* oldTarget, const void* copy) {
  relink(oldTarget, [&](const KVORIdentifier& old) {
    return KVORIdentifier(copy, old.GetType(), old.GetOwner(), old.GetClassName());
  });
}

void KVORRepLinker::RemoveLinksTo(const void* target) { MoveLinks(target, {}); }

void KVORRepLinker::RemoveLinksIf(const std::function<bool(const KVORIdentifier&)>& isGone) {
  std::vector<const void*> gone;
  {
    const std::lock_guard lock(mutex_);
    for (const auto& [source, targets] : targetsOf_) {
      for (const KVORIdentifier& target : targets) {
        if (isGone(target)) gone.push_back(target.GetNativeEntity());
      }
    }
  }
  for (const void* target : gone) RemoveLinksTo(target);
}
