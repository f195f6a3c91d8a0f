#pragma once

#include "qe_cocoontag.h"

/// Makes a body from loose faces, and holds it in a cocoon.
class Qe_BodyCntl {
 public:
  Qe_BodyCntl() : cocoon_(new Qe_CocoonTag()) {}
  explicit Qe_BodyCntl(Qe_CocoonTagHandle cocoon) : cocoon_(std::move(cocoon)) {}

  /// Replaces the cocoon's bodies by one with a shell for each connected set of faces: all in one
  /// lump, unless `separate`. Null faces and those that have a shell are skipped; when that leaves
  /// none, nothing changes.
  void createFromFaceData(const KVORDynamicArray<Qe_FaceTag*>& faces, bool separate);
  Qe_CocoonTagHandle getCocoon() const { return cocoon_; }
  static void minimizeVertexReferals(Qe_VertexTag* vertex);

 private:
  Qe_CocoonTagHandle cocoon_;
};
