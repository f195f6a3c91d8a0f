#pragma once

#include <memory>
#include <optional>

#include "kernel/geometry/surface.h"
#include "toolkit/base/morph.h"
#include "toolkit/brep/geometry_exporter.h"

class KVORBSplineNetDef3D;
class spline;

/// Turns one surface of a source into a kernel surface, and tells how their parameters and their
/// normals relate.
class KVORQelmSurfaceImporter {
 public:
  /// `span` is the box of source parameters that the face needs, where known. `makeG1` has the
  /// slight creases of a polynomial net smoothed.
  KVORQelmSurfaceImporter(const KVORGeometryExporter* exporter, const KVORIdentifier& source,
                          bool requestedSense, std::optional<Gk_Span> span,
                          const KVORMorph3D& morph, double tolerance, bool makeG1);
  virtual ~KVORQelmSurfaceImporter();

  /// Only NURBS data reports a failure: whether a surface was made shows in `GetSurface`.
  KVORResult Import();

  /// Owned by the importer until taken; null when nothing was made.
  surface* GetSurface() const { return surface_.get(); }
  std::unique_ptr<surface> TakeSurface() { return std::move(surface_); }
  /// From the source's (u, v) to the kernel's.
  Gk_BiLinMap GetParamMap() const { return map_; }
  KVORSurfaceType GetSurfaceType() const { return kind_; }
  /// False when a face of the requested sense must be reversed.
  bool IsSameSense() const { return sameSense_; }

  /// What an offset spline was made from.
  struct OffsetBase {
    std::shared_ptr<const surface> base;
    double distance = 0;
  };
  /// The offsets made since the last clearing, known by their definition. Safe from any thread.
  static std::optional<OffsetBase> FindOffsetBase(const surface* offset);
  static void ClearOffsetMaps();
  /// Copies both surfaces. An offset that is known already keeps its first entry.
  static void RegisterOffset(const spline& offset, const surface& base, double distance);

 private:
  void ImportPlane();
  void ImportSphere();
  void ImportCone(bool isCylinder);
  void ImportTorus();

  KVORResult ImportNurbs();
  /// From a net in kernel space, which stays as it is. The present surface stays on failure.
  KVORResult MakeSplineFromNet(const KVORBSplineNetDef3D& source);
  void ExtendToSpan();

  KVORResult ImportRevolved();
  Gk_Domain RevolvedProfileDomain(const KVORIdentifier& profile) const;
  std::unique_ptr<surface> MakeConeOn(const curve& profile, const ZEQposition& root,
                                      const ZEQunit_vector& axis) const;
  KVORResult ImportExtruded();
  KVORResult ImportOffset();
  /// From the data parameters of an offset's base to the source parameters of the base.
  Gk_BiLinMap BaseParametersFromData(const KVORIdentifier& base) const;

  const KVORGeometryExporter* exporter_;
  KVORIdentifier source_;
  std::unique_ptr<surface> surface_;
  KVORSurfaceType kind_ = KVORSurfaceType::Unknown;
  bool requestedSense_;
  bool sameSense_ = true;
  std::optional<Gk_Span> span_;
  Gk_BiLinMap map_;
  KVORMorph3D morph_;
  bool makeG1_;
  double tolerance_;
};
