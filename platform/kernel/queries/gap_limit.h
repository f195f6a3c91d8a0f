#pragma once

class EDGE;
class ENTITY;
class VERTEX;

// How large a gap a tolerance may cover and still stay small against what it joins. Beyond that,
// no tolerance makes the part whole: it swallows the edges that it is meant to join. The tolerizer
// covers no gap beyond it, and the checker reports any measured gap beyond it as too large, and any
// tolerance that swallows what it joins, whatever gap it covers.

/// The share of the longest edge that an entity touches that its tolerance may reach to cover a
/// gap. Real parts keep their gaps to well below a hundredth of that.
inline constexpr double kTolerableShare = 0.1;
/// A tolerance this share of the longest edge at a vertex reaches over the middle of every edge
/// there, with the tolerance at the other end. A source may claim more than its gaps need, but not
/// that much.
inline constexpr double kSwallowingShare = 0.5;

/// `kTolerableShare` of the longest edge at the vertex; unbounded when no edge there has a length.
double tolerable_gap(const VERTEX* vertex);
/// `kTolerableShare` of the longest edge at whichever of its ends has the shorter longest edge, so
/// that it is never more than at either of its vertices, and never less than of its own length;
/// unbounded when none has a length.
double tolerable_gap(const EDGE* edge);
/// That of a vertex or an edge; unbounded for any other entity.
double tolerable_gap(const ENTITY* entity);

/// Whether `gap <= tolerable_gap(entity)`, found mostly without measuring the lengths of edges.
bool within_tolerable_gap(const ENTITY* entity, double gap);
/// Whether the tolerance reaches `kSwallowingShare` of what the tolerable gap is a share of.
bool swallows(const ENTITY* entity, double tolerance);

/// Whether one vertex may stand for both: they lie no further apart than a tolerance at either may
/// cover. Without a point, nothing tells them apart.
bool may_merge(const VERTEX& a, const VERTEX& b);
