#pragma once

#include <utility>

#include "qe_tags.h"
#include "toolkit/base/reference.h"
#include "toolkit/translation/old_to_new_mapping.h"

using Qe_BodyTags = KVORDynamicArray<Qe_BodyTag*>;

/// Bodies that are handed on, and healed, as one unit. It does not own them.
class Qe_CocoonTag : public KVORReferenceCount {
 public:
  Qe_CocoonTag() = default;
  explicit Qe_CocoonTag(Qe_BodyTags bodies) : bodies_(std::move(bodies)) {}

  void insertSolids(Qe_BodyTag* body) { bodies_.push_back(body); }
  void appendSolids(const Qe_BodyTags& bodies) { bodies_.appendAll(bodies); }
  void setBodyVector(Qe_BodyTags bodies) { bodies_ = std::move(bodies); }
  const Qe_BodyTags& bodies() const { return bodies_; }
  /// A copy, which stays as it is when the cocoon changes.
  Qe_BodyTags extractSolids() const { return bodies_; }

  /// Heals every body, which may replace it. `callback` may be null.
  void doRepair(KVOROldToNewMapping::EntityReplacementCallback_t* callback);

 private:
  Qe_BodyTags bodies_;
};

using Qe_CocoonTagHandle = KVORHandle<Qe_CocoonTag>;
