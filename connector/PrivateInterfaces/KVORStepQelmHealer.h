#pragma once

#include "kernel/checks/face_loops.h"
#include "kernel/math/vector.h"
#include "qe_cocoontag.h"

class ENTITY_LIST;

/// Heals bodies from a STEP source.
class KVORStepQelmHealer {
 public:
  using Parameters = KVORDynamicArray<double>;

  /// Appends to `results` the bodies that `body` becomes: itself, and those that loop repair, wire
  /// explosion and shell separation make. False for a null body.
  static bool xstep_heal_body(Qe_BodyTag* body, Qe_BodyTags& results);

  // Breaks of an edge's intcurve, appended as parameters of that curve.
  /// The kinks inside the edge. `higher` learns whether a knot repeats more often than the degree.
  static void getG1Discont(EDGE* edge, Parameters& params, bool& higher);
  /// The gaps. Tells whether there are then any parameters, as the next does too.
  static bool getG0Discont(EDGE* edge, Parameters& params);
  /// The kinks, or else the gaps. Removes needless knots from the edge's curve on the way.
  static bool getG0G1DiscCont(EDGE* edge, Parameters& params);

  /// Splits spline faces along their creases; with `skipExact`, only procedural ones.
  static void splitG1DiscFaces(Qe_BodyTag* body, bool skipExact);
  static void updateFaceDisContInfo(FACE* face);

  /// Makes the vertices that lie off their edges tolerant; with `fixG0`, cuts edges at their
  /// breaks.
  static void makeVertTolIfReqd(ENTITY* owner, bool fixG0);
  /// Widens the tolerant vertex at the start of a tolerant coedge to reach it.
  static void fixCoedgeStartEndTolErrors(COEDGE* coedge);
  /// Cuts the edge at its breaks, into pieces with curves of their own and tolerant vertices.
  static void fixCurveG0Errors(EDGE* edge, ENTITY* owner);
  /// Whether the coedge's pcurve runs against its edge's curve, or leaves it.
  static bool hasPCurveErrors(const COEDGE* coedge, const FACE* face);
  /// When no new pcurve can be made, the old one stays.
  static void regenPCurve(COEDGE* coedge);
  /// Whether `p` lies within the tolerance of either vertex; false when one is null.
  static bool isCloseInTolerance(const ZEQposition& p, const VERTEX* first, const VERTEX* second);
  static bool isEdgeNonMani(const EDGE* edge);
  /// Has the edge's range found from its vertices again.
  static void setEdgeParams(EDGE* edge);
  static bool arePositionsEqual(const ZEQposition& a, const ZEQposition& b);
  static double getDistance(const ZEQposition& a, const ZEQposition& b) { return distance(a, b); }

  /// Removes faces without area, turns those whose surface opposes their loops, and splits periodic
  /// spline faces that fail the loop check.
  static void qe_repair_face_loops(BODY* body);
  /// Whether one loop alone runs round a cylinder or a torus, which turning the face cannot mend.
  static bool removeFaceIfNeeded(const FACE* face, const loop_counts& counts);
  /// Splits the face when it answers true.
  static bool needsSplineFaceSplit(FACE* face, const loop_counts& counts);
  static void negateFaceGeom(FACE* face);
  static void checkAndFixNullEdgeAtApexProb(FACE* face);
  static void changeEdgeCrvToExactIntCurves(const ENTITY_LIST& edges);
  /// Does nothing.
  static bool checkAndRemoveWireLoops(FACE*) { return false; }
};
