#pragma once

class KVORBRepExporter;
class KVORIdentifier;
class KVORMorph3D;
class EDGE;
class VERTEX;

/// The gap that the source admits at its edge or its vertex, in the target's lengths: 0 for one
/// that it calls precise, or whose gap is within the kernel's resolution.
double KVORQelmAdmittedEdgeGap(KVORBRepExporter& source, const KVORIdentifier& edge,
                               const KVORMorph3D& morph);
double KVORQelmAdmittedVertexGap(KVORBRepExporter& source, const KVORIdentifier& vertex,
                                 const KVORMorph3D& morph);

/// A new vertex without a point: tolerant, with that tolerance, when the source admits a gap at
/// it.
VERTEX* KVORQelmNewVertex(KVORBRepExporter& source, const KVORIdentifier& vertex,
                          const KVORMorph3D& morph);

/// A new edge without a curve, tolerant when `tolerance` is positive. It enters itself in a vertex
/// that lists no edge yet.
EDGE* KVORQelmNewEdge(double tolerance, VERTEX* start = nullptr, VERTEX* end = nullptr);
