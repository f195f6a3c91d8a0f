#pragma once

#include "kernel/checks/insanity.h"

class WIRE;

/// Lists the edges of a wire that meet another one away from a vertex that they share.
void check_wire_crossings(const WIRE& wire, insanity_list& problems);
