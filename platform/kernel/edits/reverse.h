#pragma once

#include "kernel/state/outcome.h"

class BODY;
class FACE;
class LOOP;

/// Runs the loop the other way round.
void reverse_loop(LOOP* loop);
/// Turns the face's normal, and its loops with it, so that it covers the same region.
outcome api_reverse_face(FACE* face);
/// Turns the body inside out.
outcome api_reverse_body(BODY* body);
