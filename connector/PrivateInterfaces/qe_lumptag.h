#pragma once

#include "qe_tags.h"

/// The typed view of a kernel `LUMP`. The shell queries answer for a null tag.
class Qe_LumpTag {
 public:
  Qe_LumpTag(const Qe_LumpTag&) = delete;

  int getNumberOfShells() const;
  Qe_ShellTag* getShellAt(int index) const;
  KVORDynamicArray<Qe_ShellTag*> getShells() const;

  /// Whether its body is a closed solid.
  bool isSolid() const;
  /// Whether none of its edges is free.
  bool is_closed_domain() const;
  /// Whether none of its faces is a sheet face.
  bool is_3d_lump() const;

 protected:
  LUMP* getDef() const { return entityOf(this); }
};
