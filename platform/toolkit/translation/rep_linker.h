#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <utility>
#include <vector>

#include "toolkit/base/identifier.h"

/// A source entity and what was made from it.
struct KVORRepLink {
  KVORIdentifier source;
  KVORIdentifiers targets;
};

/// The links that a move changed, each with the target that it had before.
class KVORMovedLinks {
 public:
  bool empty() const { return before_.empty(); }

 private:
  friend class KVORRepLinker;
  std::vector<std::pair<int, KVORIdentifier>> before_;
};

/// Remembers which entities of a document were made from which of the source's. Entities are told
/// apart by their native pointer alone. Any thread may use it.
class KVORRepLinker {
 public:
  KVORRepLinker();
  ~KVORRepLinker();

  /// Adds the targets after those that the source has already.
  void AddLink(const KVORRepLink& link);
  void AddLink(const KVORIdentifier& source, const KVORIdentifier& target);

  /// What was made from `source`, in the order linked.
  KVORIdentifiers GetTargets(const KVORIdentifier& source) const;
  /// Every entity that something links to, once.
  KVORIdentifiers GetAllTargets() const;
  bool IsTarget(const void* entity) const;

  /// Every link to `oldTarget` leads to `newTarget` from now on.
  KVORMovedLinks MoveLinks(const void* oldTarget, const KVORIdentifier& newTarget);
  /// Gives the links of a move back the targets that they had, whatever was linked since.
  void PutBack(const KVORMovedLinks& moved);
  /// The same for each original with its copy, under one lock: the links keep their type and class
  /// name.
  void MoveLinksToCopies(std::span<const std::pair<const void*, void*>> copies);
  void RemoveLinksTo(const void* target);
  void RemoveLinksIf(const std::function<bool(const KVORIdentifier& target)>& isGone);

 private:
  class Links;

  mutable std::mutex mutex_;
  std::unique_ptr<Links> links_;
};
