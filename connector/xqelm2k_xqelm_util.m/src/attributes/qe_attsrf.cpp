/*
 * Keeps an analytic surface beside a face through a counted reference.
 */
#include "qe_attsrf.h"

#include "kernel/files/restore_def.h"
#include "kernel/geometry/entities.h"
#include "kernel/topology/copy.h"

QE_DEFINE_ATTRIB(ATTRIB_ANALYT_SURF, ATTRIB, "Attrib_Analytic_Srf");

namespace {

/// Null for null, and when the copy fails.
SURFACE* copyOf(const SURFACE* original) {
  SURFACE* copy = nullptr;
  if (original) api_copy_entity(original, copy);
  return copy;
}

}  // namespace

ATTRIB_ANALYT_SURF::ATTRIB_ANALYT_SURF(ENTITY* face, SURFACE* surface) : Qe_AttribOf(face) {
  set_counted(surface_, surface);
}

ENTITY* ATTRIB_ANALYT_SURF::copy_data() const {
  // A copied attribute gets its own copy of the surface, or none if that copy fails.
  return new ATTRIB_ANALYT_SURF(nullptr, copyOf(surface_));
}

void ATTRIB_ANALYT_SURF::lose() {
  // The count is given back once, even if lose is called again.
  if (surface_ && !is_lost()) set_counted<SURFACE>(surface_, nullptr);
  ATTRIB::lose();
}

void ATTRIB_ANALYT_SURF::split_owner(ENTITY* piece) {
  apiBlock([&] { copy_to(piece); });
}
