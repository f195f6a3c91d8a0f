#pragma once

// What both ways of building a face from a source face need.

#include "kernel/geometry/intcurve.h"
#include "kernel/geometry/pcurve.h"
#include "toolkit/base/domain.h"
#include "toolkit/brep/brep_exporter.h"

class EDGE;
class FACE;

/// The abort check, and the trim control's assertion at `line` unless `condition` holds.
bool verifyTrim(bool condition, int line);

/// Gives the face two sides, with no material on either.
void markAsSheet(FACE& face);

const KVORGeometryExporter* geometryExporterOf(KVORBRepExporter* source);
Gk_Domain domainOfCoedge(KVORBRepExporter& source, const KVORIdentifier& coedge);
/// Each is true unless the source says otherwise.
bool runsWithEdge(KVORBRepExporter& source, const KVORIdentifier& coedge);
bool runsWithPCurve(KVORBRepExporter& source, const KVORIdentifier& coedge);
bool runsWithCurve(KVORBRepExporter& source, const KVORIdentifier& coedge,
                   const KVORIdentifier& edge);

/// The coedge's pcurve; invalid when it has none, or when it has a curve to go by and the pcurve
/// does not hold on `on`. That is so where a swept surface has become a cone or a plane, which has
/// other parameters.
KVORIdentifier usablePCurveOf(KVORBRepExporter& source, const KVORIdentifier& coedge,
                              const surface& on);

/// Limits a closed or periodic curve to its edge, when that runs between two vertices.
void limitClosedCurve(EDGE& edge);

/// The image of the pcurve on `on`, with the pcurve's parameter.
intcurve curveFromPCurve(const pcurve& trace, const surface& on);
