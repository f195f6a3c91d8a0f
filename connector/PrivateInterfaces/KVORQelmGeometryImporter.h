#pragma once

#include <span>
#include <vector>
#include "qe_export.h"

#include "toolkit/base/hash_map.h"
#include "toolkit/brep/geometry_exporter.h"

class CURVE;
class PCURVE;
class SURFACE;
class cone;
class ellipse;
class intcurve;
class plane;
class sphere;
class spline;
class straight;
class torus;

/// The plain road from a source's geometry to kernel entities, taken under
/// `UseDefaultGeomImporter`: the data as it stands, with no parameter maps and no swept or offset
/// surfaces, which the callers give to the full surface importer instead. A failed conversion
/// leaves its output as it was. Pool threads may share it.
class QE_EXPORT KVORQelmGeometryImporter {
 public:
  using Id = KVORIdentifier;

  KVORQelmGeometryImporter(const KVORGeometryExporter* exporter, double scaleFactor);
  virtual ~KVORQelmGeometryImporter();

  /// Surfaces are made once and shared. Curves and pcurves are not, as their edges change them.
  KVORResult FindSurface(const Id& source, SURFACE*& found) const;
  /// Fails when `source` has a surface already, which stays.
  KVORResult AddSurface(const Id& source, SURFACE* made);
  void ClearSurfaceMap();

  /// New entities; curves and surfaces are scaled.
  KVORResult ConvertCurve(const Id& source, CURVE*& made) const;
  KVORResult ConvertPCurve(const Id& source, const SURFACE* on, PCURVE*& made) const;
  KVORResult ConvertSurface(const Id& source, SURFACE*& made);
  /// Whether `source` is of a kind that `ConvertSurface` makes: analytic or NURBS.
  bool TakesSurface(const Id& source) const;
  /// Whether the surface made from `source` has the normal to which the source's face
  /// orientations refer. Those of a torus refer to its own parameters, which the source's map may
  /// turn against those of its data.
  bool KeepsSourceNormal(const Id& source) const;

  /// Equations, in the source's units.
  KVORResult ConvertLine(const Id& source, straight& made) const;
  KVORResult ConvertCircle(const Id& source, ellipse& made) const;
  KVORResult ConvertEllipse(const Id& source, ellipse& made) const;
  KVORResult ConvertNurbsCurve(const Id& source, intcurve& made) const;
  KVORResult ConvertPlane(const Id& source, plane& made) const;
  KVORResult ConvertCylinder(const Id& source, cone& made) const;
  KVORResult ConvertCone(const Id& source, cone& made) const;
  KVORResult ConvertSphere(const Id& source, sphere& made) const;
  KVORResult ConvertTorus(const Id& source, torus& made) const;
  KVORResult ConvertNurbsSurface(const Id& source, spline& made) const;

  /// Each knot as often as its multiplicity. `full` is empty after a failure.
  static KVORResult BuildFullKnotVector(std::span<const double> knots,
                                        std::span<const int> multiplicities,
                                        std::vector<double>& full);
  /// A tolerance that keeps these distinct knots apart; fails when two of them are equal.
  static KVORResult ComputeKnotTolerance(std::span<const double> knots, double& tolerance);

 private:
  template <class Equation>
  using Converter = KVORResult (KVORQelmGeometryImporter::*)(const Id&, Equation&) const;
  template <class Equation, class Entity>
  KVORResult ConvertScaled(Converter<Equation> convert, const Id& source, Entity*& made) const;
  KVORResult MakeSurface(const Id& source, SURFACE*& made) const;

  const KVORGeometryExporter* exporter_;
  mutable KVORMutex surfacesMutex_;
  KVORHashMap<KVORIdentifier, SURFACE*> surfaces_;
  double scaleFactor_;
};
