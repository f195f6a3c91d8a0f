#pragma once

#include <span>

class ENTITY;

/// Loses those of `candidates` that no chain of links, attributes and memberships leads to from
/// `roots`. They may be half built. Geometry that is in use stays until its last use goes.
void lose_orphans(std::span<ENTITY* const> candidates, std::span<ENTITY* const> roots);
