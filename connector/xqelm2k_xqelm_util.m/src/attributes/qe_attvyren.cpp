/*
 * Defines two attribute classes, the second derived from the first.
 */
#include "qe_attvyren.h"

#include "kernel/files/restore_def.h"

QE_DEFINE_ATTRIB(ATTRIB_VYREN_GEOMETRIC, ATTRIB, "Attrib_Vyren_Geometric");
QE_DEFINE_ATTRIB(AttDR_Vyren, ATTRIB_VYREN_GEOMETRIC, "AttDR_Vyren");
