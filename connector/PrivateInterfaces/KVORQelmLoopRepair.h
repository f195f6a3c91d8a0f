#pragma once

#include "qe_tags.h"

/// Gives each face of a body one periphery, listed first, and holes that run as holes. A face whose
/// loops do not allow that is cut into a face for each loop.
class KVORQelmLoopRepair {
 public:
  explicit KVORQelmLoopRepair(BODY* body) : body_(body) {}

  /// Always true.
  bool RepairFaceLoops();
  /// The faces cut off a body of one face, each as a body. In any other body they join the shell.
  KVORDynamicArray<Qe_BodyTag*> GetNewBodies() const { return newBodies_; }

 private:
  void MakeBodyOf(FACE* face);

  BODY* body_;
  bool severalFaces_ = false;
  KVORDynamicArray<Qe_BodyTag*> newBodies_;
};
