#pragma once

#include <vector>

#include "kernel/queries/face_domain.h"

/// Sorts loops that have been cut along the line on which `fixed` has `value` into the connected
/// regions that they bound. A region's outer loops come first.
std::vector<std::vector<LOOP*>> regions_of(const face_chart& chart, const std::vector<LOOP*>& loops,
                                           int fixed, double value);
