#pragma once

#include "qe_tags.h"
#include "toolkit/base/result.h"

/// The typed view of a kernel `SHELL`. The face queries and `IsOuter` answer for a null tag.
class Qe_ShellTag {
 public:
  Qe_ShellTag(const Qe_ShellTag&) = delete;

  int getNumberOfFaces() const;
  Qe_FaceTag* getFaceAt(int index) const;
  Qe_FaceTag* getFace() const;
  Qe_ShellTag* getNext() const;
  /// Without wire edges.
  KVORDynamicArray<Qe_EdgeTag*> getEdges() const;

  /// Whether none of its edges is free.
  bool is_closed_domain() const;
  /// False for a void. Fails, leaving `outer` as it was, when the kernel cannot tell.
  KVORResult IsOuter(bool& outer) const;

 protected:
  SHELL* getDef() const { return entityOf(this); }
};
