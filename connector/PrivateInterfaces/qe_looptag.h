#pragma once

#include "qe_tags.h"

/// The typed view of a kernel `LOOP`. The coedge queries and `isOuterLoop` answer for a null tag.
class Qe_LoopTag {
 public:
  Qe_LoopTag(const Qe_LoopTag&) = delete;

  int getNumberOfCoedges() const;
  Qe_CoedgeTag* getCoedgeAt(int index) const;
  KVORDynamicArray<Qe_CoedgeTag*> getCoedges() const;
  Qe_FaceTag* getFace() const;

  /// A face's only loop is its outer one.
  bool isOuterLoop() const;
  /// Whether it is a single coedge, without a curve or at the apex of a cone.
  bool isDegenerate() const;
  /// The vertex of a degenerate loop; null for any other.
  Qe_VertexTag* getVertex() const;

  /// Turns the ring round, with its senses and pcurves. The first coedge stays the first.
  void reverse();

 protected:
  LOOP* getDef() const { return entityOf(this); }
};
