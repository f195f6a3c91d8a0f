#pragma once

// Steps that several healing sequences share.

#include <optional>

#include "kernel/math/vector.h"
#include "kernel/state/entity_list.h"
#include "kernel/state/outcome.h"
#include "qe_cocoontag.h"

ENTITY_LIST entityListOf(const Qe_BodyTags& bodies);
Qe_BodyTags bodyTagsOf(const ENTITY_LIST& bodies);

/// Leaves the body its first lump, and returns a body for each other one. A point body stays whole.
Qe_BodyTags splitOffLumps(Qe_BodyTag* body);

/// Repairs the loops of a sheet of one face, and returns the bodies that this makes.
Qe_BodyTags repairSheetLoops(Qe_BodyTag* body);
/// The same, with a warning when it makes any.
Qe_BodyTags repairSheetLoopsAndWarn(Qe_BodyTag* body);
/// Repairs the loops of a body of several faces, in place.
void repairBodyLoops(Qe_BodyTag* body);

/// The faces that have exactly one loop.
std::vector<FACE*> singleLoopFaces(const Qe_BodyTag* body);

/// Merges the edges of the body that continue one another.
void mergeC1EdgesOf(Qe_BodyTag* body);

/// Whether neither a face nor a wire is left of the body.
bool hasNothingLeft(const Qe_BodyTag* body);
/// Where a user finds the body: the middle of its vertices, or of its box when it has none; the
/// origin when nothing is left of it.
ZEQposition placeOfBody(const Qe_BodyTag* body);
/// The middle of the body's vertices; none for a body without any. It only reads the body.
std::optional<ZEQposition> middleOfVertices(const Qe_BodyTag* body);
/// Tells the user that healing removes the body found at `at`, and why.
void WarnOfRemovedBody(const ZEQposition& at, const char* why);
/// Tells the user that a kernel error has left the body unhealed.
void WarnOfUnhealedBody(const Qe_BodyTag* body, const outcome& error);
/// Removes the face with `remove`, and tells the user where and why.
void RemoveFaceAndWarn(FACE* face, const char* why, outcome (*remove)(FACE*));

/// These return false when nothing worth keeping is left of the body, which the caller then
/// deletes. `newBodies` receives those that loop repair makes.
bool RepairIgesBody(Qe_BodyTag* body, Qe_BodyTags& newBodies);
bool RepairVdaBody(Qe_BodyTag* body, Qe_BodyTags& newBodies);
bool CleanUpUgBody(Qe_BodyTag* body);
void RepairUgDirectBody(Qe_BodyTag* body);
