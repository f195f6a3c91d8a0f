/*
 * Defines the option store entries of `Qe_OptionDoc` and gives each its path and default. The
 * `QE_OPTION` macro builds the path from the member's own name, so renaming a member also changes
 * the key under which its value is found. The objects are built during static initialization, in
 * the order written here, and the two initializers later put the defaults back. Code that runs
 * before `main` in another source file can't count on them being ready.
 */
#include "toolkit/qelm/option_doc.h"

// Both initializers make the same call, so neither confines itself to its own group of options. A
// value set before either call has to be set again after it.
void Qe_OptionDoc::InitializeBRepOptions() { KVORInternalOptionManager::ResetAll(); }
void Qe_OptionDoc::InitializeAssemblyOptions() { KVORInternalOptionManager::ResetAll(); }

Gk_ProgressPhase Qe_OptionDoc::ImportPhase;
Gk_ProgressPhase Qe_OptionDoc::ImportSurfacePhase;
Gk_ProgressPhase Qe_OptionDoc::ImportCurvePhase;

namespace {
// Holds no value, so "never set" can be told from false or zero. It must stay above the options
// that take it, as objects in one source file are initialized in the order of their definitions.
const KVORValue kAbsent;
}

// The name, the default, and any second path.
#define QE_OPTION(name, ...) KVORInternalOption Qe_OptionDoc::name("/XQelm/" #name, __VA_ARGS__)

// Expands to `KVORInternalOption
// Qe_OptionDoc::Import_Mode_Solid_Tplgy("/XQelm/Import_Mode_Solid_Tplgy", true)`.
QE_OPTION(Import_Mode_Solid_Tplgy, true);
QE_OPTION(Import_Mode_Solid_Tplgy_false_Trim, false);
QE_OPTION(Import_Mode_Solid_Trim, true);
QE_OPTION(Import_Mode_Solid_Wire, true);
QE_OPTION(Import_Mode_Solid_Point, true);
QE_OPTION(ImportSingleFace2DShellAsTopology, true);
QE_OPTION(ImportMultipleFaces2DShellAsTrim, false);
QE_OPTION(UseDefaultGeomImporter, false);
QE_OPTION(CreateSeparateWireBodies, false);
QE_OPTION(CreateSingleEdgeWires, false);
QE_OPTION(OutputAcornBodyAsVERTEX, false);
// Has no default, so code that reads it must be ready to find nothing.
QE_OPTION(PsetToPolyline, kAbsent);
QE_OPTION(AllSheetsInSingleBody, false);
QE_OPTION(_transferWorkPlanes, true);

QE_OPTION(CreateExactCurve, true);
QE_OPTION(CreateIntCurve, true);
QE_OPTION(CreateIntersectionCurve, false);
QE_OPTION(CheckAndFixG13dCrv, false);
QE_OPTION(MakeG13dCrvAlways, false);
QE_OPTION(LinearityTolforG1, 1e-3);
QE_OPTION(UseDifferentKnotTol, false);
// Left absent rather than 0.0, which would read as a tolerance of zero.
QE_OPTION(KnotTol, kAbsent);
QE_OPTION(FixCntrlPtCoincidence, true);
QE_OPTION(FixCrvSelfIntxn, false);
QE_OPTION(OverridePCurvesOnScarEdges, false);
QE_OPTION(AcceptPCurvesForAnalytics, false);

QE_OPTION(ApproximateSurf, true);
QE_OPTION(CheckConeAxisDirection, false);
QE_OPTION(FixBadSurfaceClosure, true);
QE_OPTION(GetCorrectSurfaceSpan, false);
QE_OPTION(PlaneBound, 0.0);
QE_OPTION(UseInfiniteCurveDomain, false);
QE_OPTION(_setSpherePoleAndUVDir, true);
QE_OPTION(_pReverseUVDirForOffsetSurfaceY5, false);
QE_OPTION(Import_ExtendIfPCrvOutsideSrf, false);

QE_OPTION(AcceptBadData, false);
QE_OPTION(RepairTrim, true);
QE_OPTION(TrimCurveGapTolerance, kAbsent);
QE_OPTION(TrimSurfsWithoutErr, false);
QE_OPTION(_sourceDocTol, kAbsent);
QE_OPTION(_loopsRepairLimit, kAbsent);

QE_OPTION(CheckBody, false);
QE_OPTION(HealBody, true);
// This and the other `HealBodyPostProcess` options start off, so no pipeline is chosen until one
// is turned on.
QE_OPTION(HealBodyPostProcessProE, false);
QE_OPTION(HealBodyPostProcessY4, false);
QE_OPTION(HealBodyPostProcessY5, false);
QE_OPTION(HealBodyPostProcessUg, false);
QE_OPTION(HealBodyPostProcessUgDirect, false);
QE_OPTION(HealBodyPostProcessSolidEdge, false);
QE_OPTION(HealBodyPostProcessSolidEdgeDirect, false);
QE_OPTION(HealBodyPostProcessTXDirect, false);
QE_OPTION(HealBodyPostProcessPs, false);
QE_OPTION(HealBodyPostProcessVda, false);
// The second path has a bar in it, which a member name can't hold, so it is written out in full.
QE_OPTION(HealBodyPostProcessStep, false, "/XQelm/HealBodyPostProcess|XStep");
QE_OPTION(HealBodyPostProcessIges, false);
QE_OPTION(HealBodyPostProcessInventor, false);
QE_OPTION(HealBodyPostProcessJT, false);
QE_OPTION(HealBodyPostProcessPSDirect, false);

QE_OPTION(AllowNonManiVertex, false);
QE_OPTION(ChangeVertexGeom, false);
QE_OPTION(CheckQelmTolerizeUsability, false);
QE_OPTION(ChkForSmallEdges, true);
// The default is the number 0, not false as for its neighbours.
QE_OPTION(DoSplineResurface, 0);
QE_OPTION(EnableDebugPrintfs, false);
QE_OPTION(FixCurveSense, true);
QE_OPTION(FixNullEdgeAtApex, true);
QE_OPTION(MergeC1Edges, false);
QE_OPTION(PropEdgeReqd, false);
QE_OPTION(RemoveSliverFaceTolerance, 1e-5);
QE_OPTION(RemoveSmallEdgeTolerance, 1e-5);
QE_OPTION(RepairGeometry, true);
QE_OPTION(SplitAllNonG1ContinuousFaces, false);
QE_OPTION(SplitAtG1Disc, false);
QE_OPTION(SplitEdgesAtPoles, false);
QE_OPTION(TrimAllEdgesAfterSplit, false);
QE_OPTION(TrimFace, false);
// The macro keeps the leading underscore in the first path; the second path gives the name without
// it.
QE_OPTION(_checkAndFixReverseBody, false, "/XQelm/CheckAndFixReverseBody");
QE_OPTION(_fitTolForSplineApprox, -1.0);

QE_OPTION(TransferAttribute, false);
// The second path says "Translate" where the member says "Transfer", so both spellings have to be
// kept. As a bit mask, 0 has no bit set.
QE_OPTION(TransferAttributePID, 0, "/XQelm/TranslateAttributePID");
QE_OPTION(TransferAttributePName, 0, "/XQelm/PName");
QE_OPTION(TransferLayer, false);
QE_OPTION(TransferSelectionSets, false);
QE_OPTION(TransferOldIgesHuskAsAttribs, false);
QE_OPTION(TranslateOldQelmGenericAttributes, false);
QE_OPTION(SearchLayersThruMultipleLevels, kAbsent);
QE_OPTION(AttachSrcFileUnitAsAttrib, false);
QE_OPTION(EnableWideCharacter, false);
QE_OPTION(UseAttributeImporter, kAbsent);
QE_OPTION(TranslateGroupAsAssemblies, false);
QE_OPTION(_translateAssemblyFeatures, kAbsent, "/XQelm/TranslateAssemblyFeatures");

QE_OPTION(PreprocessBodyPreProcessY4, false);
QE_OPTION(PreprocessBodyPreProcessY5, false);
QE_OPTION(PreprocessBodyPreProcessStep, false);
QE_OPTION(PreprocessBodyPreProcessVda, false);
QE_OPTION(PreprocessBodyPreProcessIges, false);
QE_OPTION(PreprocessBodyPreProcessGeneric, false);
QE_OPTION(PreprocessBodyPreProcessCompare, false);
QE_OPTION(PreprocessBodyPreProcessProperties, false);

QE_OPTION(ConicAsNUBS, false);
QE_OPTION(ConvertSpline, false);
QE_OPTION(ConvertAnalyticalCurvesToSpline, false);
QE_OPTION(ConvertAnalyticalSurfacesToSpline, false);
QE_OPTION(ConvertAnalyticalSurfacesAndCurvesToSpline, false);
// Absent, while its surface counterpart below is plainly false: only here can a reader tell an
// unset option from one turned off.
QE_OPTION(EnableCurveSimplification, kAbsent);
QE_OPTION(EnableSurfaceSimplification, false);
QE_OPTION(ExportSplineOnly, false);
QE_OPTION(NeedAnalyticWhileSplining, false);
QE_OPTION(OptimizeMemoryUsage, true);
QE_OPTION(ScaleBndBoxCnvrtToSpline, false);
QE_OPTION(SplineAsRational, true);
QE_OPTION(SplitBody, false);
QE_OPTION(SplitPeriodic, false);
QE_OPTION(SplitPeriodicPreProcess, false);
QE_OPTION(TranslateAllStates, false);
QE_OPTION(UnstitchNMEdge, true);
QE_OPTION(UnstitchNMVertex, true);
QE_OPTION(UseSurfaceLimits, false);
QE_OPTION(_exportFreePoints, true);
