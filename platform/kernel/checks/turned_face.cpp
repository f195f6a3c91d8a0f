#include "kernel/checks/turned_face.h"

#include <array>

#include "kernel/queries/coedge_curve.h"
#include "kernel/queries/containment.h"
#include "kernel/queries/face_domain.h"
#include "kernel/queries/measure.h"
#include "kernel/state/api_block.h"
#include "kernel/topology/walk.h"

namespace {

/// Normals this close to one line, as a sine, meet tangentially. Where the real parts that we hold
/// meet a sphere or a torus so, they do within 1e-13.
constexpr double kTangent = 0.05;
/// Where along an edge its faces are compared: normals that cross at one point alone are not
/// tangent.
constexpr std::array kAlongEdge{0.25, 0.5, 0.75};

enum class Junction { sharp, smooth, opposed };

const FACE* neighbourAcross(const COEDGE& coedge) {
  const COEDGE* partner = coedge.partner();
  if (!partner || partner == &coedge || partner->partner() != &coedge) return nullptr;
  const FACE* face = partner->face();
  return face && face != coedge.face() && face->sides() == SINGLE_SIDED ? face : nullptr;
}

Junction junctionAt(const EDGE& edge, const FACE& face, const FACE& neighbour) {
  int smooth = 0, opposed = 0;
  const ZEQinterval range = edge.param_range();
  for (const double share : kAlongEdge) {
    const ZEQposition p = edge.position_at(range.interpolate(share));
    const ZEQunit_vector mine = face_normal(&face, p), theirs = face_normal(&neighbour, p);
    smooth += parallel(mine, theirs, kTangent);
    opposed += antiparallel(mine, theirs, kTangent);
  }
  if (smooth == std::ssize(kAlongEdge)) return Junction::smooth;
  return opposed == std::ssize(kAlongEdge) ? Junction::opposed : Junction::sharp;
}

/// Whether the face meets a neighbour tangentially with opposed normals, and none with agreeing.
bool turnsBackAgainstNeighbours(const FACE& face) {
  bool opposed = false;
  for (const COEDGE* coedge : coedgesOf(&face)) {
    const EDGE* edge = coedge->edge();
    const FACE* neighbour = neighbourAcross(*coedge);
    if (!neighbour || !has_curve(edge)) continue;
    switch (junctionAt(*edge, face, *neighbour)) {
      case Junction::smooth:
        return false;
      case Junction::opposed:
        opposed = true;
        break;
      case Junction::sharp:
        break;
    }
  }
  return opposed;
}

/// The share of its surface's parameter plane, one period each way, that the face covers.
double shareOfPlane(const FACE& face, const face_chart& chart) {
  double whole = 1;
  for (const int direction : {0, 1}) {
    const double period = chart.period(direction);
    whole *= period > 0 ? period : chart.range().range(direction).length();
  }
  return face_parameter_area(&face) / whole;
}

bool turned(const FACE& face) {
  if (face.sides() != SINGLE_SIDED || !face.geometry()) return false;
  const face_chart chart(face);
  return chart.borderless() && turnsBackAgainstNeighbours(face) && shareOfPlane(face, chart) > 0.5;
}

}  // namespace

bool face_turned_inside_out(const FACE* face) {
  bool answer = false;
  if (face) (void)errorTrap([&] { answer = turned(*face); });
  return answer;
}
