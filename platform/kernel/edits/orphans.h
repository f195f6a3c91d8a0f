#pragma once

#include <span>

class ENTITY;

/// Loses those of `candidates` that hang below none of `roots` and are in none of their
/// collections, and drops the links that lead to them from there. They may be half built. Geometry
/// that is in use stays until its last use goes. Not to be undone: call it outside any API block.
void lose_orphans(std::span<ENTITY* const> candidates, std::span<ENTITY* const> roots);
