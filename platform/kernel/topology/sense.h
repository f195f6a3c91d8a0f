#pragma once

/// Whether an entity runs with what it is made on: an edge with its curve, a coedge with its edge,
/// a face's normal with its surface's.
enum REVBIT { FORWARD = 0, REVERSED = 1 };

constexpr REVBIT opposite(REVBIT sense) { return sense == FORWARD ? REVERSED : FORWARD; }
constexpr REVBIT sense_of(bool forward) { return forward ? FORWARD : REVERSED; }
/// +1 or -1.
constexpr double sign_of(REVBIT sense) { return sense == FORWARD ? 1 : -1; }
