/*
 * Serves hand-written geometry to the importers through the exporter interface, so a test can feed
 * them data without a model. `add` stores an item and returns an identifier that holds its
 * address; each getter goes from that address back to the item and answers if it is of the kind
 * asked for. Maps and sense come from public fields that a test may change between imports.
 * Helpers below the class make simple NURBS data.
 */
#pragma once

#include <deque>
#include <map>
#include <variant>

#include "toolkit/brep/geometry_exporter.h"

/// A source of whatever geometry data a test hands it.
class StubGeometry : public KVORGeometryExporter {
 public:
  // Curves and surfaces each in the order of their type codes.
  using Data = std::variant<KVORLineData, KVORCircleData, KVOREllipseData, KVORNurbsCurveData,
                            KVORPlaneData, KVORCylinderData, KVORConeData, KVORSphereData,
                            KVORTorusData, KVORNurbsSurfaceData, KVORRevolvedData, KVORExtrudedData,
                            KVOROffsetData, KVORNurbsPCurveData>;

  // The identifier is the item's address, so the stub must outlive it. Later calls leave earlier
  // addresses valid, as appending to a deque does not move its elements.
  Id add(Data data) { return Id(&items_.emplace_back(std::move(data))); }
  // Gives write access, so a test can change an item after its identifier is known. It fits just
  // identifiers that came from `add`, since the cast is unchecked.
  static Data& dataOf(const Id& id) { return *static_cast<Data*>(id.GetNativeEntity()); }

  // The same answers for every item.
  Gk_LinMap curveMap;
  // Used for surfaces that have no entry in `surfaceMaps`.
  Gk_BiLinMap surfaceMap;
  /// Answers for one surface in place of `surfaceMap`.
  std::map<const void*, Gk_BiLinMap> surfaceMaps;
  bool surfaceSense = true;
  /// What any other kind of surface gives when asked for NURBS.
  KVORNurbsSurfaceData asNurbs;

  KVORResult GetCurveType(const Id& id, KVOR3DCurveType& type) const override {
    // The type code follows from the place in `Data`: a line has index 0 and code 1, NURBS index 3
    // and code 4. Reordering the variant would change the kinds reported.
    return give(static_cast<KVOR3DCurveType>(dataOf(id).index() + 1), type);
  }
  KVORResult GetSurfaceType(const Id& id, KVORSurfaceType& type) const override {
    // Four curve kinds come first, so a plane at index 4 gets code 1 and an offset at index 12
    // gets code 9.
    return give(static_cast<KVORSurfaceType>(dataOf(id).index() - 3), type);
  }
  KVORResult GetPCurveType(const Id& id, KVOR2DCurveType& type) const override {
    return give(
        static_cast<KVOR2DCurveType>(std::holds_alternative<KVORNurbsPCurveData>(dataOf(id))),
        type);
  }
  KVORResult GetCurveParameterization(const Id&, Gk_LinMap& map) const override {
    return give(curveMap, map);
  }
  KVORResult GetPCurveParameterization(const Id&, Gk_LinMap& map) const override {
    // Shares `curveMap` with space curves, so setting it affects both.
    return give(curveMap, map);
  }
  KVORResult GetSurfaceParameterization(const Id& id, Gk_BiLinMap& map,
                                        bool& sense) const override {
    sense = surfaceSense;
    // Looked up by the item's address. The sense above has no such override and is the same for
    // all surfaces.
    const auto own = surfaceMaps.find(id.GetNativeEntity());
    return give(own != surfaceMaps.end() ? own->second : surfaceMap, map);
  }
  KVORResult GetNurbsSurfaceData(const Id& id, KVORNurbsSurfaceData& d) const override {
    // Succeeds for any item: one that is no NURBS surface gets `asNurbs`, an empty net unless the
    // test fills it.
    return read(id, d).IsSuccess() ? KVOR_RESULT_SUCCESS : give(asNurbs, d);
  }
  KVORResult GetLinearCurveData(const Id& id, KVORLineData& d) const override {
    return read(id, d);
  }
  KVORResult GetCircularCurveData(const Id& id, KVORCircleData& d) const override {
    return read(id, d);
  }
  KVORResult GetEllipticalCurveData(const Id& id, KVOREllipseData& d) const override {
    return read(id, d);
  }
  KVORResult GetNurbsCurveData(const Id& id, KVORNurbsCurveData& d) const override {
    return read(id, d);
  }
  KVORResult GetNurbsPCurveData(const Id& id, KVORNurbsPCurveData& d) const override {
    return read(id, d);
  }
  KVORResult GetPlanarSurfaceData(const Id& id, KVORPlaneData& d) const override {
    return read(id, d);
  }
  KVORResult GetCylindricalSurfaceData(const Id& id, KVORCylinderData& d) const override {
    return read(id, d);
  }
  KVORResult GetConicalSurfaceData(const Id& id, KVORConeData& d) const override {
    return read(id, d);
  }
  KVORResult GetSphericalSurfaceData(const Id& id, KVORSphereData& d) const override {
    return read(id, d);
  }
  KVORResult GetToroidalSurfaceData(const Id& id, KVORTorusData& d) const override {
    return read(id, d);
  }
  KVORResult GetRevolvedSurfaceData(const Id& id, KVORRevolvedData& d) const override {
    return read(id, d);
  }
  KVORResult GetExtrudedSurfaceData(const Id& id, KVORExtrudedData& d) const override {
    return read(id, d);
  }
  KVORResult GetOffsetSurfaceData(const Id& id, KVOROffsetData& d) const override {
    return read(id, d);
  }

 private:
  template <class T>
  static KVORResult give(const T& value, T& out) {
    out = value;
    return KVOR_RESULT_SUCCESS;
  }
  template <class T>
  static KVORResult read(const Id& id, T& out) {
    // `get_if` yields null when the item holds another kind; the call then fails and leaves `out`
    // untouched.
    const T* data = std::get_if<T>(&dataOf(id));
    return data ? give(*data, out) : KVOR_RESULT_FAILURE;
  }

  // A vector would move its items as it grows and leave earlier identifiers dangling.
  std::deque<Data> items_;
};

inline constexpr KVORPoint3D kO{0, 0, 0}, kX{1, 0, 0}, kY{0, 1, 0}, kZ{0, 0, 1};

/// One polynomial piece over [0, 1].
inline KVORNurbsCurveData bezier(std::vector<KVORPoint3D> points) {
  // Taken before `points` is moved from below. Four points give degree 3 and two knots of
  // multiplicity 4, which is 8 = 4 + 3 + 1.
  const int order = static_cast<int>(points.size());
  return {order - 1, std::move(points), {0, 1}, {order, order}, {}, KVORClosureType::Open};
}

/// Two quadratic pieces over [0, 2], whose joint lies `kink` beside the line of its neighbours.
inline KVORNurbsCurveData kinked(double kink) {
  // The double knot at 1 makes the curve pass through the third point with just its position
  // continuous. The directions there are (0.1, kink) before and (0.1, -kink) after, so the kink
  // vanishes when `kink` is 0.
  return {2,         {{0, 1, 0}, {1, 0, 0}, {1.1, kink, 0}, {1.2, 0, 0}, {3, 1, 0}},
          {0, 1, 2}, {3, 2, 3},
          {},        KVORClosureType::Open};
}

/// `profile` along u, raised by v along z.
inline KVORNurbsSurfaceData wall(const KVORNurbsCurveData& profile) {
  // u takes degree, knots, multiplicities and closure from the profile; v is linear over [0, 1]
  // with two points.
  KVORNurbsSurfaceData net{profile.degree,
                           1,
                           static_cast<int>(profile.points.size()),
                           2,
                           {},
                           {},
                           profile.knots,
                           {0, 1},
                           profile.multiplicities,
                           {2, 2},
                           profile.closure,
                           KVORClosureType::Open};
  // Each point is followed at once by its raised copy, so v runs fastest and point (i, j) sits at
  // 2 * i + j.
  for (const KVORPoint3D& p : profile.points) net.points.insert(net.points.end(), {p, p + kZ});
  return net;
}
