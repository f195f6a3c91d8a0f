#pragma once

#include "kernel/state/outcome.h"

class COEDGE;
class EDGE;
class ENTITY;
class curve;

/// A TTI error is an inconsistency within a tolerant edge: a coedge of a face cannot be followed
/// alongside the edge's curve. Its pcurve is missing, does not cover the coedge's range, runs
/// against it, or strays further than the edge's tolerance and a fit allow.
enum tti_error { tti_none, tti_no_pcurve, tti_range, tti_direction, tti_gap };

/// The first error among the edge's coedges; none for a plain or a curveless edge.
tti_error stch_tti_error_in_tedge(const EDGE* edge);
inline bool stch_tti_error_present_in_tedge(const EDGE* edge) {
  return stch_tti_error_in_tedge(edge) != tti_none;
}
/// Projects the faulty pcurves afresh and measures the edge again. True when no error is left.
bool stch_fix_tti(EDGE* edge);
/// Does that for the entity's tolerant edges; true when none has an error left.
bool stch_check_and_fix_tedges_in_entity(ENTITY* entity);
/// Whether this tolerant coedge has such an error.
bool tm_check_tedge_tcoedge_bad_geom(const COEDGE* coedge);

/// Gives the coedge a new pcurve with fewer control points, within `tol` of its edge's image on the
/// face. Fails, with nothing changed, when there is none.
outcome api_simplify_pcurve(COEDGE* coedge, double tol);
/// Where the image of the coedge's pcurve strays from the edge's curve by more than the edge's
/// tolerance and its fit tolerance, projects the edge afresh and keeps that pcurve, with the fit
/// tolerance that it achieved, when it lies closer. Otherwise the pcurve stays as it was.
void check_hull_curve_enclosure(COEDGE* coedge);
/// Where the coedge's pcurve puts the edge further from its face than the edge's curve lies from
/// the surface, projects the edge afresh, in the old pcurve's period, and keeps the projection when
/// it puts the edge nearer. Answers whether it did.
bool renew_stray_pcurve(COEDGE* coedge);
/// Stores the closure that the ends of the coedge's pcurve really have.
void stch_fix_coedge_pcurve_form(COEDGE* coedge);

/// Orders the coedges of an edge by the angle of their faces round it, the first staying first.
void sort_coedges(EDGE* edge);
