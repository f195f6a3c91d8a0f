#pragma once

class EDGE;
class ENTITY;
class VERTEX;

// How large a gap a tolerance may cover and still stay small against what it joins. Beyond that,
// no tolerance makes the part whole: it swallows the edges that it is meant to join, or a visible
// share of the body. The tolerizer covers no gap beyond it, and the checker reports any measured
// gap beyond it as too large, and any tolerance that claims more than such a gap needs, whatever
// gap it covers.

/// The share of the longest edge that an entity touches that its tolerance may reach to cover a
/// gap; a vertex whose edges have no length goes by the size of its faces instead. Healed, the
/// sound and damaged parts that we have need at most 0.0025 of an edge's length and 0.0016 of the
/// longest edge at a vertex; this leaves them eight times that.
inline constexpr double kTolerableShare = 0.02;
/// The share of its body's size, the diagonal of the box of the body's curves and surfaces as they
/// stand, that a tolerance may reach. Healed, those parts need at most 0.001 of it.
inline constexpr double kTolerableBodyShare = 0.01;

/// The smaller of `kTolerableShare` of the longest edge at the vertex, or of its faces' size when
/// none of its edges has a length, and `kTolerableBodyShare` of its body; unbounded when neither
/// has a size.
double tolerable_gap(const VERTEX* vertex);
/// The same with `kTolerableShare` of the longest edge at whichever of its ends has the shorter
/// longest edge, so that it is never more than at either of its vertices, and never less than of
/// its own length.
double tolerable_gap(const EDGE* edge);
/// That of a vertex or an edge; unbounded for any other entity.
double tolerable_gap(const ENTITY* entity);

/// Whether `gap <= tolerable_gap(entity)`, found mostly without measuring the lengths of edges.
bool within_tolerable_gap(const ENTITY* entity, double gap);
/// Whether the tolerance claims more than covering a gap within `tolerable_gap` needs, with the
/// margin that the tolerizer adds and the slack between two measures of one gap.
bool swallows(const ENTITY* entity, double tolerance);

/// Whether one vertex may stand for both: they lie no further apart than a tolerance at either may
/// cover. Without a point, nothing tells them apart.
bool may_merge(const VERTEX& a, const VERTEX& b);
