#pragma once

#include <functional>

class BODY;
class EDGE;
class ENTITY_LIST;
class FACE;

// Steps that shape a body for export. A change that fails in the kernel is undone, and the walk
// goes on with the next edge or face.

/// Cuts the edges on splines of degree 1 at their corners.
void SplitIntcurveEdgesAtDiscontinuities(BODY* body);
/// Cuts the curves of wire edges down to their edges, and the edges where the curvature jumps.
void TrimWireEdgeGeometry(BODY* body);
bool SplitEdgeAtDiscontinuities(EDGE* edge, int order, ENTITY_LIST& newEdges);
/// Halves the closed edges of loops, then cuts closed curves (or, under `TrimAllEdgesAfterSplit`,
/// all curves) down to their edges.
void TrimEdgeGeometryAfterSplit(BODY* body);
void SplitEdgeAtMidVertex(EDGE* edge);
/// Halves the faces on skinned surfaces that have three control points across.
void SplitSkinnedSplineFaces(BODY* body);

/// Cleans away the edges that divide nothing, even those marked to stay: throughout the body, or
/// else only in the faces that have a dangling edge.
void RemoveScribeEdges(BODY* body, bool allEdges);

/// Fits the pcurves to their edges, and gives those that are missing to the faces on splines.
void AddPCurvesOnSplineFaces(BODY* body);
/// Makes all geometry polynomial and of degree 5, within `tolerance`. With `repairEdges`, the edges
/// that lie off their spline faces are first made tolerant.
void ConvertSplineFacesToQuinticNub(BODY* body, bool repairEdges, double tolerance);
/// Projects the face's pcurves afresh. A kernel error when that fails.
void RenewPCurves(FACE& face);
/// What becomes of a change that leaves an edge or a vertex further off than its tolerance.
enum class OpenedGap {
  /// The tolerance widens to cover the gap: for a change that only comes near the geometry.
  Widen,
  /// The change is undone: for one that should keep the shape as it is.
  Undo,
};
/// Runs `change`, which gives the face new geometry, and then holds it to the edges and vertices of
/// the face that lay within their tolerances before: the face stays as valid as it was. A kernel
/// error undoes the change as well. False when the change was undone.
bool KeepGapsCovered(FACE& face, const std::function<void()>& change,
                     OpenedGap opened = OpenedGap::Widen);

inline constexpr const char* kFaceWithoutGeometryWarning =
    "FACE with NULL geometry found, removing it from body.";
/// Deletes the faces that have no surface, firing `warning` for each.
void RemoveFacesWithNoGeometry(BODY* body, const char* warning);
