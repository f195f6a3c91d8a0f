#pragma once

#include "qe_export.h"
#include "qe_tags.h"

/// The repair steps that the healing jobs apply to one body, which it borrows. A step drops the
/// failure of a single entity and goes on with the next. A bool result says that the step ran, not
/// that it changed anything.
class QE_EXPORT Qe_PostProcessUtil {
 public:
  /// Makes the abort check, and asserts for a null body.
  explicit Qe_PostProcessUtil(Qe_BodyTag* body);

  /// Flips a planar face whose area is negative. False for any other face, and without an area.
  bool correctFaceSense(FACE* face);
  /// Reverses the first loop of a face that fails the loop check and whose area is negative.
  bool correctLoopSense(FACE* face);

 private:
  Qe_BodyTag* body_;
};
