/*
 * Turns round faces and loops whose direction is wrong. For planes and loops the sign of
 * signedArea decides: an area of -4 means a flip, and an area that cannot be found changes
 * nothing. For other surfaces the kernel's own test decides.
 */
#include "kernel/checks/face_loops.h"
#include "kernel/checks/turned_face.h"
#include "kernel/geometry/entities.h"
#include "kernel/queries/remembered_faces.h"
#include "kernel/state/api_block.h"
#include "kernel/topology/face.h"
#include "qe_postprocessutil.h"
#include "toolkit/base/error_manager.h"
#include "toolkit/qelm/option_doc.h"

namespace {

/// Nothing when the kernel cannot find it.
std::optional<double> signedArea(const FACE* face) {
  constexpr double kAccuracy = 0.001;
  std::optional<double> area;
  errorTrap([&] { area = remembered_face_area(face, kAccuracy); });
  return area;
}

}  // namespace

Qe_PostProcessUtil::Qe_PostProcessUtil(Qe_BodyTag* body) : body_(body) {
  Gk_ErrMgr::verify(body_, "qe_edgeutl", 179);
}

// For a plane, true means that the area could be measured, flipped or not; for other surfaces, it
// means that the sense was flipped.
bool Qe_PostProcessUtil::correctFaceSense(FACE* face) {
  if (!face) return false;
  // A closed face bounds a region of positive area with either sense: its neighbours judge it.
  if (!is_PLANE(face->geometry())) {
    if (!face_turned_inside_out(face)) return false;
    face->set_sense(opposite(face->sense()));
    return true;
  }
  const std::optional<double> area = signedArea(face);
  if (area && *area < 0) face->set_sense(opposite(face->sense()));
  return area.has_value();
}

bool Qe_PostProcessUtil::correctLoopSense(FACE* face) {
  if (!face || (!face->geometry() && Qe_OptionDoc::AcceptBadData.IsOn())) return false;
  // Loops that pass the check are left alone, without measuring an area.
  if (remembered_face_loops_check(face).ok()) return true;
  const std::optional<double> area = signedArea(face);
  if (area && *area < 0 && face->loop()) face->loop()->reverse();
  return area.has_value();
}
