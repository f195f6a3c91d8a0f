/*
 * Mends B-spline curves and surfaces whose check reports coincident vertices, one edge or face at
 * a time. Each geometry gets its own apiBlock inside kvorRunDroppingExceptions, so a failure on
 * one does not end the walk. Both entry points return true whether or not anything was found or
 * mended.
 */
#include "kernel/checks/geometry_check.h"
#include "kernel/geometry/bs_surface.h"
#include "kernel/geometry/entities.h"
#include "kernel/state/api_block.h"
#include "kernel/topology/walk.h"
#include "qe_bodytag.h"
#include "qe_edgetag.h"
#include "qe_postprocessutil.h"
#include "toolkit/base/exceptions.h"
#include "toolkit/events/events.h"
#include "toolkit/qelm/option_doc.h"

namespace {

constexpr const char* kSurfaceCheckTask = "SplineSurfaceCheck";

void fixCoincidence(EDGE& edge, INTCURVE& curve) {
  const bs3_curve bs = curve.equation().cur();
  // An empty list, or one led by another status, means that the curve is left alone.
  if (!bs3_curve_check(bs, {check_coincident_vertices}).starts_with(check_coincident_vertices))
    return;
  bs3_curve_ptr mended(bs3_curve_copy(bs));
  bs3_curve_fix_coi_verts(mended.get());
  // `mended` owns the copy up to here; release() hands it to the curve.
  curve.equation_for_update().set_cur(mended.release());
  tagOf(&edge)->setTolerance(nullptr, Qe_OptionDoc::CheckQelmTolerizeUsability.IsOn());
}

/// Mends a copy: the B-spline itself may be shared with bodies that other threads are healing.
void fixCoincidence(SPLINE& surface) {
  const bs3_surface bs = surface.equation().sur();
  ZEQCStartTaskEvent::Fire(kSurfaceCheckTask, kSurfaceCheckTask);
  check_status_list found;
  errorTrap([&] { found = bs3_surface_check(bs, {check_coincident_vertices}); });
  // The end event also fires after an error in the check, because errorTrap holds the error back.
  // `found` is then still empty, and the surface stays as it is.
  KVOREndTaskEvent::Fire(kSurfaceCheckTask, kSurfaceCheckTask);
  if (!found.starts_with(check_coincident_vertices)) return;
  bs3_surface_ptr mended(bs3_surface_copy(bs));
  // If the fix reports failure, the copy dies with `mended` and the surface keeps its old spline.
  if (bs3_surface_fix_degeneracy(mended.get()))
    surface.equation_for_update().set_sur(mended.release());
}

}  // namespace

bool Qe_PostProcessUtil::fixCurveCntrlPntCoincidence() {
  if (!hasBody()) return true;
  for (Qe_EdgeTag* tag : body_->getEdges()) {
    EDGE& edge = *entityOf(tag);
    if (auto* curve = as<INTCURVE>(edge.geometry())) {
      kvorRunDroppingExceptions([&] { apiBlock([&] { fixCoincidence(edge, *curve); }); });
    }
  }
  return true;
}

bool Qe_PostProcessUtil::fixSurfCntrlPntCoincidence() {
  if (!hasBody()) return true;
  for (const FACE* face : facesOf(entityOf(body_))) {
    if (auto* surface = as<SPLINE>(face->geometry())) {
      kvorRunDroppingExceptions([&] { apiBlock([&] { fixCoincidence(*surface); }); });
    }
  }
  return true;
}
