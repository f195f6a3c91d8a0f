/*
 * Reads one source surface through the exporter, places it by morph_ and leaves a kernel surface
 * in surface_, with map_ leading from the source's parameters to the kernel's. Import settles map_
 * and sameSense_ first, because the branches it then picks by surface type read or adjust them.
 * The branches here check the numbers before they build, and leave surface_ empty when those are
 * unusable.
 */
#include "KVORQelmSurfaceImporter.h"

#include "KVORQelmSourceData.h"
#include "kernel/geometry/analytic_surfaces.h"
#include "toolkit/qelm/option_doc.h"

namespace {

// A cylinder is passed on as a cone whose half angle and sine are 0, so makeCone serves both.
std::optional<KVORConeData> readCone(const KVORGeometryExporter& exporter,
                                     const KVORIdentifier& source, bool isCylinder) {
  if (isCylinder) {
    KVORCylinderData c;
    if (exporter.GetCylindricalSurfaceData(source, c).IsFailure()) return {};
    return KVORConeData{c.radius, 0, 0, c.centre, c.reference, c.axis};
  }
  KVORConeData data;
  if (exporter.GetConicalSurfaceData(source, data).IsFailure()) return {};
  return data;
}

// Gives null for data that cannot make a cone: a centre that is not finite, a reference parallel
// to the axis, or a cosine or radius too small to divide by.
std::unique_ptr<cone> makeCone(const KVORConeData& data, const KVORMorph3D& morph) {
  const double sine = -data.negatedSine, cosine = std::cos(data.halfAngle);
  ZEQposition centre = mappedPosition(morph, data.centre);
  const ZEQvector reference = mappedVector(morph, data.reference);
  const ZEQvector along = mappedVector(morph, data.axis);
  if (!centre.is_finite() || !isFrame(reference, along) || !isExtent(cosine)) return nullptr;

  const ZEQunit_vector axis = normalise(along);
  ZEQvector major = reference * data.radius;
  if (major.is_zero(Gk_Def::FuzzReal)) {
    // Given by its apex: the base goes one unit the way the cone widens.
    centre += std::copysign(1.0, sine * cosine) * axis;
    // With sine 0.6 and cosine 0.8 the radius one unit from the apex is 0.75. With sine 0 it stays
    // 0, and the radius test below refuses it.
    major = normalise(reference) * std::abs(sine / cosine);
  }
  // The minor radius is the part of major square to the axis: a major of length 2 at 60 degrees to
  // the axis gives 1.732, and so a ratio of 0.866.
  const double majorRadius = major.len(), minorRadius = cross(axis, major).len();
  if (!isExtent(majorRadius) || !std::isfinite(sine)) return nullptr;

  // Nearly equal radii snap to ratio 1, so that rounding does not turn a circle into an ellipse.
  const double ratio =
      Gk_Func::equal(majorRadius, minorRadius, Gk_Def::FuzzPos) ? 1 : minorRadius / majorRadius;
  return std::make_unique<cone>(centre, axis, major, ratio, sine, cosine);
}

}  // namespace

// A span that is not finite is dropped here, so the other methods need only ask whether span_ is
// set.
KVORQelmSurfaceImporter::KVORQelmSurfaceImporter(const KVORGeometryExporter* exporter,
                                                 const KVORIdentifier& source, bool requestedSense,
                                                 std::optional<Gk_Span> span,
                                                 const KVORMorph3D& morph, double tolerance,
                                                 bool makeG1)
    : exporter_(exporter),
      source_(source),
      requestedSense_(requestedSense),
      span_(span && span->isFinite() ? span : std::nullopt),
      morph_(morph),
      makeG1_(makeG1),
      tolerance_(tolerance) {}

KVORQelmSurfaceImporter::~KVORQelmSurfaceImporter() = default;

KVORResult KVORQelmSurfaceImporter::Import() {
  sameSense_ = requestedSense_;
  if (!exporter_) return KVOR_RESULT_FAILURE;

  Gk_BiLinMap parameterization;
  bool sourceSense = true;
  exporter_->GetSurfaceParameterization(source_, parameterization, sourceSense);
  // Composes onto map_ rather than replacing it, so a second Import on one object would apply the
  // parameterization twice.
  map_.compose(parameterization);
  sameSense_ = requestedSense_ == sourceSense;
  exporter_->GetSurfaceType(source_, kind_);

  // Success does not promise a surface: the plane, cone, sphere and torus branches show a refusal
  // only by leaving surface_ empty, which ImportOffset tests for its base.
  switch (kind_) {
    using enum KVORSurfaceType;
    case Plane:
      ImportPlane();
      break;
    case Cylinder:
    case Cone:
      ImportCone(kind_ == Cylinder);
      break;
    case Sphere:
      ImportSphere();
      break;
    case Torus:
      ImportTorus();
      break;
    case Revolved:
      ImportRevolved();
      break;
    case Extruded:
      ImportExtruded();
      break;
    case Offset:
      return ImportOffset().IsSuccess() ? KVOR_RESULT_SUCCESS : ImportNurbs();
    default:
      return ImportNurbs();
  }
  return KVOR_RESULT_SUCCESS;
}

void KVORQelmSurfaceImporter::ImportPlane() {
  KVORPlaneData data;
  if (exporter_->GetPlanarSurfaceData(source_, data).IsFailure()) return;
  const ZEQposition root = mappedPosition(morph_, data.origin);
  const ZEQvector normal = mappedVector(morph_, data.normal);
  const ZEQvector uDerivative = mappedVector(morph_, data.reference);
  if (!root.is_finite() || !isFrame(normal, uDerivative)) return;

  surface_ = std::make_unique<plane>(root, normalise(normal), uDerivative);
  const ZEQvector vDerivative =
      mappedVector(morph_, cross(data.normal.Normalized(), data.reference));
  map_.compose(Gk_BiLinMap::straight({}, {uDerivative.len() / vDerivative.len(), 0}));
  // A bound of zero or less leaves the plane unlimited; 500 limits both u and v to 0 to 500.
  if (const double bound = KVOROptionUtils::GetDoubleValue(Qe_OptionDoc::PlaneBound); bound > 0) {
    surface_->limit_u({0, bound});
    surface_->limit_v({0, bound});
  }
}

void KVORQelmSurfaceImporter::ImportSphere() {
  KVORSphereData data;
  if (exporter_->GetSphericalSurfaceData(source_, data).IsFailure()) return;
  sphere made(mappedPosition(morph_, data.centre), data.radius * morph_.scaleFactor());
  if (!made.centre.is_finite() || !isExtent(made.radius)) return;

  if (Qe_OptionDoc::_setSpherePoleAndUVDir.IsOn()) {
    const ZEQvector origin = Qe_Pt3(data.reference).vector(), pole = Qe_Pt3(data.axis).vector();
    if (!isFrame(origin, pole)) return;
    made.uv_oridir = normalise(origin);
    made.pole_dir = normalise(pole);
  }
  surface_ = made.make_copy();
}

void KVORQelmSurfaceImporter::ImportCone(bool isCylinder) {
  const std::optional<KVORConeData> data = readCone(*exporter_, source_, isCylinder);
  std::unique_ptr<cone> made = data ? makeCone(*data, morph_) : nullptr;
  if (!made) return;

  const bool followsMap = Qe_OptionDoc::CheckConeAxisDirection.IsOn();
  // Only a cylinder can have its normal flipped alone: its sine is 0, whereas a cone would then
  // widen the other way.
  if (followsMap && isCylinder) made->base.normal = -made->base.normal;
  made->reverse_u = !followsMap || map_.getUMap().isReversed();
  surface_ = std::move(made);
}

void KVORQelmSurfaceImporter::ImportTorus() {
  KVORTorusData data;
  if (exporter_->GetToroidalSurfaceData(source_, data).IsFailure()) return;
  const ZEQposition centre = mappedPosition(morph_, data.centre);
  // Multiplying the radius in first lets a major radius of 0 fail the isFrame test below.
  const ZEQvector major = mappedVector(morph_, data.reference * data.majorRadius);
  const ZEQvector normal = mappedVector(morph_, data.axis);
  const double minorRadius = data.minorRadius * morph_.scaleFactor();
  if (!centre.is_finite() || !isFrame(major, normal) || !isExtent(minorRadius)) return;

  // The kernel is told of a lemon torus by a negative major radius.
  const double majorRadius = data.type == KVORToroidalType::Lemon ? -major.len() : major.len();
  surface_ = std::make_unique<torus>(centre, normalise(normal), majorRadius, minorRadius,
                                     normalise(major));
  if (!map_.isForward()) sameSense_ = !sameSense_;
}
