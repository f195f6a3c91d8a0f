#pragma once

#include <vector>

#include "kernel/state/outcome.h"

class BODY;
class FACE;
class LOOP;

// What remains is left sound: a shell or a lump that is emptied goes too, but never the body. A
// face needs neither a surface nor loops.

/// Gives the faces copies of the edges and vertices that they share with anything else.
void cut_loose(const std::vector<FACE*>& faces);
/// Likewise for a body, whose edges and vertices may be shared with another body only in a damaged
/// model.
void cut_loose(BODY& body);
/// Moves the face into a new body with the same transform, on copies of the edges and vertices that
/// it shared.
outcome api_unhook_face(FACE* face, BODY*& body);
/// Unhooks the face and deletes it.
outcome api_discard_face(FACE* face);
/// Loses the face, with the edges and vertices that nothing else uses. After that, each of its
/// other edges starts at a coedge that survives.
void sg_remove_face_from_body(FACE* face);
inline void kf(FACE* face) { sg_remove_face_from_body(face); }
outcome api_remove_face(FACE* face);
/// Likewise for a loop, which may be empty.
void remove_loop(LOOP* loop);
