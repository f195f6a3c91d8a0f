#pragma once

#include "kernel/geometry/pcurve.h"

class COEDGE;
class ENTITY;

/// The coedge's edge projected onto its face's surface within `tol`, at the coedge's parameters;
/// undefined when geometry is missing or the projection fails. The model is not changed.
pcurve project_coedge(const COEDGE* coedge, double tol = ZEQresfit);

/// Gives the coedge a pcurve, on any kind of surface, in the period (and on the side of a seam)
/// that continues its loop. Harmless on a curveless edge, without a surface, or where a pcurve
/// exists. A kernel error when the projection fails.
void sg_add_pcurve_to_coedge(COEDGE* coedge, double tol = ZEQresfit);

/// The same for those coedges of the entity that need a pcurve, which are the tolerant ones and
/// those on splines; for all of them under `onAnalytic`.
void sg_add_pcurves_to_entity(ENTITY* entity, bool onAnalytic = false);

/// Removes the pcurves of all the entity's coedges.
void sg_rm_pcurves_from_entity(ENTITY* entity);
