#pragma once

class FACE;

/// Whether the sense of a single-sided face on a surface without a border (a sphere, a torus, a
/// spline closed both ways) turns its lump inside out there. Such a face has no open boundary to
/// judge it by: with either sense its loops bound a region, each the other's complement, and the
/// lump is whole with either. What judges it is the faces that continue it smoothly. Where a face
/// and its neighbour are tangent along an edge, their normals agree on a sound solid; they oppose
/// where the face has taken the complement of a blend, and the solid then thins to nothing there.
///
/// A blend between tangent faces, a fillet's band or a rounded corner, covers less than half of
/// its surface's parameter plane: that plane weighs a region on a sphere as its antipodes, and on
/// a torus as the band half a turn round the tube, so a region within a hemisphere, or round less
/// than half the tube, covers less than half. The face is turned when it meets at least one
/// neighbour with opposed normals and none the sound way, and covers more than half of the plane.
///
/// Limits: a face whose every edge is sharp cannot be judged, since either sense there may make
/// the intended solid (a bump, or a dimple of the same sphere). A lump that truly thins to a knife
/// edge where a face covers more than half of its surface is taken for a turned one. On a closed
/// spline the share of the plane stands in for the share of the surface. Where the face cannot be
/// measured, the answer is no.
bool face_turned_inside_out(const FACE* face);
