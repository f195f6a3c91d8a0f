#pragma once

#include "kernel/checks/insanity.h"

/// Lists the faults in the links of an entity and all below it. Its geometry can be checked safely
/// only when there are none.
void check_topology(const ENTITY& entity, insanity_list& problems);
