#pragma once

class ENTITY;

// These tell the identifier linker that one entity has taken the place of another. Nothing happens
// when either is null, or both are the same.

void FireVertexReplacedEvent(const ENTITY* oldVertex, const ENTITY* newVertex);
void FireEdgeReplacedEvent(const ENTITY* oldEdge, const ENTITY* newEdge);
/// A free vertex has taken the place of a point body.
void FireBodyReplacedEvent(const ENTITY* oldBody, const ENTITY* newVertex);
