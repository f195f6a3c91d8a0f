/*
 * Puts a breakable layer over the model-backed exporters: each wrapped query first ticks one
 * shared countdown, and the query on which it runs out returns a failure code instead of an
 * answer. A converter gets these exporters from `GetExportRep`, which either builds a class
 * derived from the plain exporter or wraps the one its base class hands out. Geometry and
 * attributes are swapped once, when a source is built. Because the countdown is a single global,
 * queries on topology, geometry, attributes, features and assembly structure are numbered in one
 * sequence, and a test has to arm it before translating and clear it afterwards.
 */
#pragma once

#include "support/connector/assembly_source.h"
#include "support/connector/featured_source.h"
#include "toolkit/base/countdown.h"

/// Picks the query that fails, among all that the exporters below are asked.
inline KVORCountdown untilQueryFails;

// A query that fails when its turn comes, and otherwise asks ANSWER: `Base::` for an exporter
// derived from the model's own, `inner_->` for one that wraps it.
#define FAILING(name, parameters, arguments)                                     \
  KVORResult name parameters QUALIFIER override {                                \
    return untilQueryFails.Tick() ? KVOR_RESULT_FAILURE : ANSWER name arguments; \
  }
// The parameters are named a to d here and only their types are passed in. A type with a comma
// outside parentheses would be split into two macro arguments, so `FailingFeatures` gives
// `std::array<double, 12>` the short name `Transform`.
#define FAILING_1(name, A) FAILING(name, (A a), (a))
#define FAILING_2(name, A, B) FAILING(name, (A a, B b), (a, b))
#define FAILING_3(name, A, B, C) FAILING(name, (A a, B b, C c), (a, b, c))
#define FAILING_4(name, A, B, C, D) FAILING(name, (A a, B b, C c, D d), (a, b, c, d))

// `ANSWER` and `QUALIFIER` are looked up where a `FAILING` line is expanded, not where the macro
// is defined, so they can change between classes, with an `#undef` before each new definition. The
// `Base::` form is a non-virtual call; an unqualified one would come back to the override and
// recurse.
#define ANSWER Base::
#define QUALIFIER
// Inherits the constructors of the plain topology exporter, since `FailingSource::GetExportRep`
// builds one from the source itself.
struct FailingTopology : model::BRepSource {
  using Base = model::BRepSource;
  using Base::Base;

  // For example, `FAILING_2(GetBodyAt, int, Id&)` becomes `KVORResult GetBodyAt(int a, Id& b)
  // override`, which returns the failure code if `Tick()` is true and `Base::GetBodyAt(a, b)`
  // otherwise. On a failure the base is not asked, so b keeps what the caller put there.
  FAILING_1(GetGeometryExporter, KVORGeometryExporter*&)
  FAILING_1(GetAttributeExporter, KVORAttributeExporter*&)
  FAILING_1(GetNumberOfBodies, int&)
  FAILING_2(GetBodyAt, int, Id&)
  FAILING_1(GetNumberOfFreeSurfaces, int&)
  FAILING_2(GetFreeSurfaceAt, int, Id&)
  FAILING_1(GetNumberOfFreeCurves, int&)
  FAILING_2(GetFreeCurveAt, int, Id&)
  FAILING_1(GetNumberOfFreePoints, int&)
  FAILING_2(GetFreePointAt, int, Id&)
  FAILING_2(GetNumberOfLumpsFromBody, const Id&, int&)
  FAILING_3(GetLumpFromBodyAt, const Id&, int, Id&)
  FAILING_2(GetNumberOfShellsFromBody, const Id&, int&)
  FAILING_3(GetShellFromBodyAt, const Id&, int, Id&)
  FAILING_2(GetNumberOfWiresFromBody, const Id&, int&)
  FAILING_3(GetWireFromBodyAt, const Id&, int, Id&)
  FAILING_2(GetNumberOfAcornsFromBody, const Id&, int&)
  FAILING_3(GetAcornFromBodyAt, const Id&, int, Id&)
  FAILING_2(GetNumberOfVolumesFromLump, const Id&, int&)
  FAILING_3(GetVolumeFromLumpAt, const Id&, int, Id&)
  FAILING_2(GetNumberOfShellsFromVolume, const Id&, int&)
  FAILING_3(GetShellFromVolumeAt, const Id&, int, Id&)
  FAILING_2(GetNumberOfFacesFromShell, const Id&, int&)
  FAILING_3(GetFaceFromShellAt, const Id&, int, Id&)
  FAILING_2(GetNumberOfEdgesFromWire, const Id&, int&)
  FAILING_3(GetEdgeFromWireAt, const Id&, int, Id&)
  FAILING_2(GetNumberOfVerticesFromAcorn, const Id&, int&)
  FAILING_3(GetVertexFromAcornAt, const Id&, int, Id&)
  FAILING_2(GetNumberOfLoopsFromFace, const Id&, int&)
  FAILING_3(GetLoopFromFaceAt, const Id&, int, Id&)
  FAILING_2(GetNumberOfCoedgesFromLoop, const Id&, int&)
  FAILING_3(GetCoedgeFromLoopAt, const Id&, int, Id&)
  FAILING_2(GetNumberOfCoedgesFromEdge, const Id&, int&)
  FAILING_3(GetCoedgeFromEdgeAt, const Id&, int, Id&)
  FAILING_2(GetNumberOfEdgesFromVertex, const Id&, int&)
  FAILING_3(GetEdgeFromVertexAt, const Id&, int, Id&)
  FAILING_2(IsShellOpen, const Id&, bool&)
  FAILING_2(IsShellOuter, const Id&, bool&)
  FAILING_2(GetFaceShellOrientation, const Id&, bool&)
  FAILING_2(GetFaceSurfaceOrientation, const Id&, bool&)
  FAILING_2(GetFaceSurface, const Id&, Id&)
  FAILING_3(GetFaceSpan, const Id&, Range&, Range&)
  FAILING_2(GetEdgeGeometryPreferenceFromFace, const Id&, int&)
  FAILING_2(IsLoopDegenerate, const Id&, bool&)
  FAILING_2(GetFaceFromLoop, const Id&, Id&)
  FAILING_2(GetVertexFromDegenerateLoop, const Id&, Id&)
  FAILING_2(GetCoedgeEdgeOrientation, const Id&, bool&)
  FAILING_2(GetEdgeFromCoedge, const Id&, Id&)
  FAILING_2(GetLoopFromCoedge, const Id&, Id&)
  FAILING_2(GetCoedgePartner, const Id&, Id&)
  FAILING_2(GetCoedgePCurve, const Id&, Id&)
  FAILING_2(GetCoedgePCurveOrientation, const Id&, bool&)
  FAILING_2(GetCoedgeDomain, const Id&, Range&)
  FAILING_2(GetEdgeStartVertex, const Id&, Id&)
  FAILING_2(GetEdgeEndVertex, const Id&, Id&)
  FAILING_2(GetEdgeDomain, const Id&, Range&)
  FAILING_2(GetEdgeCurve, const Id&, Id&)
  FAILING_2(GetEdgeCurveOrientation, const Id&, bool&)
  FAILING_2(GetVertexPoint, const Id&, Id&)
  FAILING_3(IsVertexPrecise, const Id&, bool&, double&)
  FAILING_3(IsEdgePrecise, const Id&, bool&, double&)
};
#undef QUALIFIER

// The geometry queries are const in the base class, and `override` compiles only if the qualifier
// matches. `ANSWER` is still `Base::` here.
#define QUALIFIER const
// Default-constructed by `FailingSource`, which puts it in the place of the geometry exporter it
// inherited.
struct FailingGeometry : model::GeometrySource {
  using Base = model::GeometrySource;

  FAILING_1(GetAttributeExporter, KVORAttributeExporter*&)
  FAILING_2(GetCartesianPointData, const Id&, KVORPoint3D&)
  FAILING_2(GetCurveType, const Id&, KVOR3DCurveType&)
  FAILING_2(GetCurveDomain, const Id&, Gk_Domain&)
  FAILING_2(GetLinearCurveData, const Id&, KVORLineData&)
  FAILING_2(GetCircularCurveData, const Id&, KVORCircleData&)
  FAILING_2(GetEllipticalCurveData, const Id&, KVOREllipseData&)
  FAILING_2(GetNurbsCurveData, const Id&, KVORNurbsCurveData&)
  FAILING_2(GetPCurveType, const Id&, KVOR2DCurveType&)
  FAILING_2(GetNurbsPCurveData, const Id&, KVORNurbsPCurveData&)
  FAILING_2(GetSurfaceType, const Id&, KVORSurfaceType&)
  FAILING_3(GetSurfaceParameterization, const Id&, Gk_BiLinMap&, bool&)
  FAILING_2(GetSurfaceSpan, const Id&, Gk_Span&)
  FAILING_4(GetSurfaceEvalAtParam, const Id&, const KVORPoint2D&, KVORPoint3D&, KVORPoint3D&)
  FAILING_2(GetPlanarSurfaceData, const Id&, KVORPlaneData&)
  FAILING_2(GetCylindricalSurfaceData, const Id&, KVORCylinderData&)
  FAILING_2(GetConicalSurfaceData, const Id&, KVORConeData&)
  FAILING_2(GetSphericalSurfaceData, const Id&, KVORSphereData&)
  FAILING_2(GetToroidalSurfaceData, const Id&, KVORTorusData&)
  FAILING_2(GetRevolvedSurfaceData, const Id&, KVORRevolvedData&)
  FAILING_2(GetExtrudedSurfaceData, const Id&, KVORExtrudedData&)
  FAILING_2(GetOffsetSurfaceData, const Id&, KVOROffsetData&)
  FAILING_2(GetNurbsSurfaceData, const Id&, KVORNurbsSurfaceData&)
};
#undef QUALIFIER
#undef ANSWER

// From here on the classes wrap an existing exporter instead of deriving from its class, so each
// one that uses `FAILING` must have a member called `inner_`.
#define ANSWER inner_->
#define QUALIFIER
/// The attributes of entities and of assembly components, and the layers by entity.
struct FailingAttributes : KVORNQVAttributeExporter {
  using Id = KVORIdentifier;
  // The pointer is borrowed: whoever builds the wrapper must keep the wrapped exporter alive for
  // as long as the wrapper is asked.
  explicit FailingAttributes(KVORAttributeExporter* inner) : inner_(inner) {}

  FAILING_2(GetName, const Id&, KVORString&)
  FAILING_2(GetColor, const Id&, KVORColor&)
  FAILING_2(GetLayer, const Id&, int&)
  FAILING_2(GetLayerName, const Id&, KVORString&)
  FAILING_2(GetLayerColor, const Id&, KVORColor&)
  FAILING_2(GetMaterialProperties, const Id&, KVORString&)
  FAILING_2(GetVdaPSETIdentifier, const Id&, KVORString&)
  FAILING_2(GetNativePointer, const Id&, void*&)
  FAILING_2(GetAlias, const Id&, std::vector<KVORString>&)
  FAILING_2(GetNumberOfUserProperty, const Id&, int&)
  FAILING_3(GetUserPropertyAt, const Id&, int, KVORProperty&)

  KVORAttributeExporter* inner_;
};

/// Coordinate systems, selection sets, layer filters and groups.
struct FailingFeatures : KVORDocumentFeatureExporter {
  using Id = KVORIdentifier;
  using Transform = std::array<double, 12>;
  // `inner` is moved from by the time `inner_` is set, so the pointer is taken from `held_`. The
  // cast is unchecked and relies on the handle having been requested as
  // `kKVORRepTypeDocumentFeature`.
  FailingFeatures(KVORDocument* source, KVORExportRepresentationHandle inner)
      : KVORDocumentFeatureExporter(source),
        held_(std::move(inner)),
        inner_(static_cast<KVORDocumentFeatureExporter*>(held_.get())) {}

  // The tick covers only the act of fetching the exporter; the pointer that comes out is the one
  // the wrapped exporter gives. `IsGroup` below returns a plain bool, which has no room for a
  // failure code, so it neither ticks nor fails.
  FAILING_1(GetAttributeExporter, KVORAttributeExporter*&)
  FAILING_1(GetNumberOfWorkingCoordinateSystems, int&)
  FAILING_2(GetWorkingCoordinateSystemAt, int, Id&)
  FAILING_3(GetTransformFromWorkingCoordinateSystem, const Id&, Transform&, double&)
  FAILING_2(GetStateFromWorkingCoordinateSystem, const Id&, bool&)
  FAILING_1(GetNumberOfSelectionSets, int&)
  FAILING_2(GetIthSelectionSet, int, Id&)
  FAILING_2(GetNoEntitiesForSelectionSet, const Id&, int&)
  FAILING_3(GetIthEntityFromSelectionSet, const Id&, int, Id&)
  FAILING_1(GetNumberLayerFilters, int&)
  FAILING_2(GetIthLayerFilter, int, Id&)
  FAILING_2(GetLayerFilterName, const Id&, KVORString&)
  FAILING_2(GetLayerFilterType, const Id&, KVOR_LayerFilterType&)
  FAILING_2(GetNumberOfLayersInLayerFilter, const Id&, int&)
  FAILING_3(GetIthLayerInLayerFilter, const Id&, int, int&)
  FAILING_1(GetNumberOfGroups, int&)
  FAILING_2(GetIthGroup, int, Id&)
  FAILING_2(GetNoEntitiesInGroup, const Id&, int&)
  FAILING_3(GetIthEntityFromGroup, const Id&, int, Id&)
  bool IsGroup(const Id& id) override { return inner_->IsGroup(id); }

  // Keeps the wrapped exporter alive. It must stay declared before `inner_`, because members are
  // initialised in the order of declaration and `inner_` reads it.
  KVORExportRepresentationHandle held_;
  KVORDocumentFeatureExporter* inner_;
};

// Lives inside a `FailingAssembly` and shares its lifetime.
struct FailingAssemblyFeatures : KVORAssemblyFeatureExporter {
  using Id = KVORIdentifier;
  // Holds no handle of its own: the exporter behind `inner` is reached through the assembly
  // exporter that `FailingAssembly::held_` keeps.
  explicit FailingAssemblyFeatures(KVORAssemblyFeatureExporter* inner) : inner_(inner) {}

  // A struck `FillFeatureDocument` returns before the wrapped exporter is asked, so the document
  // passed in gets nothing from it.
  FAILING_2(GetNumberOfFeatures, const Id&, int&)
  FAILING_3(GetFeatureAt, const Id&, int, Id&)
  FAILING_2(FillFeatureDocument, const Id&, const KVORDocumentHandle&)
  FAILING_2(GetNumberOfAffectedComponents, const Id&, int&)
  FAILING_3(GetAffectedComponentAt, const Id&, int, Id&)

  KVORAssemblyFeatureExporter* inner_;
};

/// An assembly's structure; its attribute and feature exporters fail too.
struct FailingAssembly : KVORAssemblyExporter {
  // Takes over the handle to the plain assembly exporter, then wraps the two exporters that this
  // one gives out. The cast relies on a handle requested as `kKVORRepTypeAssembly`.
  FailingAssembly(KVORDocument* source, KVORExportRepresentationHandle inner)
      : KVORAssemblyExporter(source),
        held_(std::move(inner)),
        inner_(static_cast<KVORAssemblyExporter*>(held_.get())) {
    KVORAttributeExporter* attributes = nullptr;
    KVORAssemblyFeatureExporter* features = nullptr;
    // Both calls go to the wrapped exporter and not to the overrides below, so building the
    // wrapper ticks nothing and uses up no turn of the countdown.
    inner_->GetAttributeExporter(attributes);
    inner_->GetFeatureExporter(features);
    // The wrappers need pointers that are known only once the calls above have returned, which is
    // why the members are optionals filled here and not in the initialiser list.
    attributes_.emplace(attributes);
    features_.emplace(features);
  }

  // Written out by hand because the answer is this object's own wrapper; `FAILING_1` would hand
  // out the wrapped exporter, whose queries do not tick.
  KVORResult GetAttributeExporter(KVORAttributeExporter*& out) override {
    if (untilQueryFails.Tick()) return KVOR_RESULT_FAILURE;
    // The pointer leads into this object, so it is good only while the `FailingAssembly` lives.
    out = &*attributes_;
    return KVOR_RESULT_SUCCESS;
  }
  // Follows the same pattern as the attribute exporter: one tick for the fetch, then one for each
  // query made on what was fetched.
  KVORResult GetFeatureExporter(KVORAssemblyFeatureExporter*& out) override {
    if (untilQueryFails.Tick()) return KVOR_RESULT_FAILURE;
    out = &*features_;
    return KVOR_RESULT_SUCCESS;
  }
  // The remaining structure queries are forwarded unchanged, including the two that create and
  // fill the documents of definitions.
  FAILING_2(GetNumberOfComponents, const Id&, int&)
  FAILING_1(GetNumberOfRoots, int&)
  FAILING_3(GetComponentAt, const Id&, int, Id&)
  FAILING_2(GetRootAt, int, Id&)
  FAILING_2(GetComponentName, const Id&, KVORString&)
  FAILING_2(GetComponentTransform, const Id&, KVORAssemblyComponentTransform&)
  FAILING_2(GetComponentDefinition, const Id&, Id&)
  FAILING_2(GetDefinitionName, const Id&, KVORString&)
  FAILING_3(CreateDefinitionEmptyDocument, const Id&, KVORConverter&, KVORDocumentHandle&)
  FAILING_2(FillDefinitionDocument, const Id&, const KVORDocumentHandle&)
  FAILING_2(IsDefinitionAssembly, const Id&, bool&)

  KVORExportRepresentationHandle held_;
  // Read from `held_`, so it has to stay declared after it.
  KVORAssemblyExporter* inner_;
  // Members are destroyed in reverse order, so both wrappers are gone before `held_` lets go of
  // the exporter they point into.
  std::optional<FailingAttributes> attributes_;
  std::optional<FailingAssemblyFeatures> features_;
};
#undef QUALIFIER
#undef ANSWER

/// A model with names, layers, a layer filter, a coordinate system, a selection set and a group,
/// whose queries can be made to fail.
struct FailingSource : FeaturedSource {
  // The base class is built first, so `attributes` already points to the plain exporter when
  // `failingAttributes_` takes it. The body then redirects `attributes` to the wrapper; in the
  // opposite order the wrapper would forward to itself.
  explicit FailingSource(model::Model model)
      : FeaturedSource(std::move(model)), failingAttributes_(attributes) {
    geometry = std::make_unique<FailingGeometry>();
    attributes = &failingAttributes_;
    // Replaces the whole record of the first body; fields not named here take their defaults.
    about(body(0)) = {.name = "first",
                      .layerName = "Seven",
                      .color = KVORColor{0.5, 0.25, 1, 0},
                      .layer = 7,
                      .aliases = {"premier"}};
    // The filter lists layer 7, which holds the first body, and layer 1, on which this constructor
    // puts nothing.
    layerFilters.push_back({"Odd", KVOR_LayerFilterType::ListedLayers, {1, 7}});
    // Nine numbers of a quarter turn about z, then the origin 1, 2, 3; the flag marks the system
    // as active.
    coordinateSystems.push_back({{0, -1, 0, 1, 0, 0, 0, 0, 1, 1, 2, 3}, true});
    selectionSets.push_back({{body(0)}});
    groups.push_back({{body(0)}});
    // With two bodies or more, the second group holds a body and the first group, so nesting is
    // covered too; a model of one body gets a single flat group.
    if (topology().bodies().size() > 1) groups.push_back({{body(1), idOf(groups.front())}});
  }

  // Asking for a representation does not tick; only the queries on what is returned do. Topology
  // is built anew from this source, features are wrapped around the base class's exporter, and
  // other types pass through.
  KVORExportRepresentationHandle GetExportRep(KVORRepType type) override {
    if (type == kKVORRepTypeBRep) return new FailingTopology(*this);
    if (type == kKVORRepTypeDocumentFeature)
      return new FailingFeatures(this, FeaturedSource::GetExportRep(type));
    return FeaturedSource::GetExportRep(type);
  }

 private:
  // `attributes` in the base class points at this member, so a source has to stay at the address
  // where it was built.
  FailingAttributes failingAttributes_;
};

/// An assembly whose structure queries can be made to fail; its parts are `FailingSource`s.
struct FailingAssemblySource : AssemblySource {
  // Only the structure is wrapped here. Whether a part's own queries fail depends on the source
  // its definition was given.
  KVORExportRepresentationHandle GetExportRep(KVORRepType type) override {
    if (type == kKVORRepTypeAssembly)
      return new FailingAssembly(this, AssemblySource::GetExportRep(type));
    return AssemblySource::GetExportRep(type);
  }
};
