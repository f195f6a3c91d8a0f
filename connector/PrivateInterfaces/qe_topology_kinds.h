#pragma once

class COEDGE;
class EDGE;
class ENTITY;

/// Whether the coedge stands alone on a closed edge without a curve: how a wire holds a point.
bool IsDotCoedge(const COEDGE& coedge);
/// Whether one of the edge's coedges is such a coedge.
bool IsDotEdge(const EDGE* edge);

/// Whether the edge leaves its shell closed.
bool IsClosedDomainEdge(const EDGE* edge);
/// Whether every edge of a lump, shell or body does.
bool IsClosedDomain(const ENTITY* entity);
/// Whether it has a double-sided face with no material on either side.
bool HasSheetFace(const ENTITY* entity);
