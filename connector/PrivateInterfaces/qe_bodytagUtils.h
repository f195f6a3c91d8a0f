#pragma once

// Repairs of single faces, coedges and edges. Each does nothing for a null entity.

#include <span>

#include "qe_tags.h"

class ENTITY_LIST;
class bs3_curve_def;
class bs3_surf_def;
class curve;
class intcurve;
class surface;

/// Whether the face's surface has errors. One without is trimmed under `TrimSurfsWithoutErr`.
bool CheckSurfaceErrorsOrTrim(FACE* face);
/// Whether the surface fails the kernel's check.
bool RunSplineSurfaceCheck(const surface& checked);

/// The edge's curve when that is an intcurve, or else null.
const intcurve* IntcurveOf(const EDGE* edge);
/// Gives an edge on an intcurve an exact one on `bs`, keeping its range. It takes over `bs`, which
/// runs as the B-spline of the present curve does.
void SetExactEdgeCurve(EDGE& edge, bs3_curve_def* bs, double fitol);
/// Gives an edge on an intcurve the bare B-spline of that as its curve, keeping its range.
void MakeEdgeCurveExact(EDGE& edge, double fitol);
/// The same, only when the intcurve carries a pcurve.
void DropEdgeCurveSupports(EDGE& edge, double fitol);

/// Projects the coedge's pcurve afresh; with `replaceProcedural`, from an exact curve. When that
/// raises a kernel error, the old pcurve stays.
void ProjectCoedgeAfresh(COEDGE& coedge, bool replaceProcedural);
/// The same, unless the coedge lies on no surface, or on an offset that fails the check.
void RegenerateCoedgePCurve(COEDGE* coedge, bool replaceProcedural);
/// Gives an edge on an intcurve an exact curve that is no longer than the edge.
void TrimEdgeIntcurveToRange(EDGE* edge);
/// Cuts the coedge's edge at these parameters of its curve, which follow the edge's direction.
/// Returns the coedge that then follows the one before `coedge`.
COEDGE* SplitEdgeAtNewVertex(COEDGE* coedge, std::span<const double> parameters,
                             ENTITY_LIST& newCoedges);
/// Cuts the edge at the discontinuities of its curve, adding the pieces to `changedEdges` if given.
/// False, with only the pcurve made afresh, when the curve has none.
bool FixTolerantEdgeAtCoedge(COEDGE* coedge, ENTITY_LIST* changedEdges);

/// Whether the face may be split where u (or else v) is `t`. Under `ChkForSmallEdges` it may not
/// where that would leave a tiny edge, or run along an edge.
bool CheckSplitParameter(FACE* face, double t, bool alongU);
/// Splits a face on a spline that is closed in u (or else v) at the middle and at the seam.
void SplitPeriodicSplineFace(FACE* face, bool inU);
void SplitPeriodicSplineFacesOfBody(BODY* body);
/// Cuts the pcurves of the edge's coedges down to the edge, and removes those that fall short of it
/// unless the coedge is tolerant.
void TrimPCurveToEdgeRange(EDGE* edge);
bool HasNonUnitWeights(const bs3_surf_def* bs);
/// Mends the fit tolerances of the pcurves on periodic surfaces.
void FixPCurveHullDistances(BODY* body);
