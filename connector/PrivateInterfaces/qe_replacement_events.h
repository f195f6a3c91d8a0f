#pragma once

#include "qe_export.h"

class ENTITY;

// These tell the identifier linker that one entity has taken the place of another. Nothing happens
// when either is null, or both are the same.

QE_EXPORT void FireVertexReplacedEvent(const ENTITY* oldVertex, const ENTITY* newVertex);
QE_EXPORT void FireEdgeReplacedEvent(const ENTITY* oldEdge, const ENTITY* newEdge);
/// A free vertex has taken the place of a point body.
QE_EXPORT void FireBodyReplacedEvent(const ENTITY* oldBody, const ENTITY* newVertex);
