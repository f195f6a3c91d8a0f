#pragma once

#include "qe_tags.h"
#include "toolkit/base/box.h"
#include "toolkit/base/result.h"

/// The typed view of a kernel `ENTITY`.
class Qe_EntityTag {
 public:
  Qe_EntityTag(const Qe_EntityTag&) = delete;

  /// Null when a link on the way up is missing, and for an entity that is no topology.
  Qe_BodyTag* getBody() const;
  KVORResult GetBoundingBox(KVORBox3D& box) const;

 protected:
  ENTITY* getDef() const { return entityOf(this); }
};
