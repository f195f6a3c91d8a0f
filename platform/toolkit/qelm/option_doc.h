/*
 * Declares one static object for each option, so a value set anywhere holds for the whole process
 * and not for one document or translation. An option takes two entries: a declaration here and a
 * `QE_OPTION` line in option_doc.cpp, which supplies the path and the default. A declaration
 * without its definition fails at link time once the option is used. Several options start with no
 * value at all, and these need a check for absence before their value is read.
 */
#pragma once

#include "toolkit/base/option_names.h"
#include "toolkit/base/options.h"
#include "toolkit/brep/progress.h"

/// The internal options of the QELM connector. Each is in the store as "/XQelm/" and its name; the
/// defaults are in option_doc.cpp.
struct Qe_OptionDoc {
  /// Give every option its default.
  static void InitializeBRepOptions();
  // Does the same as `InitializeBRepOptions`, so calling it for an assembly also resets the
  // options that were set for bodies.
  static void InitializeAssemblyOptions();

  // The three phases are single shared objects, like the options, but they have no path in the
  // store and aren't built by `QE_OPTION`.
  static Gk_ProgressPhase ImportPhase;
  static Gk_ProgressPhase ImportSurfacePhase;
  static Gk_ProgressPhase ImportCurvePhase;

  // How source bodies are routed.
  static KVORInternalOption Import_Mode_Solid_Tplgy;
  // Off by default, while the other four `Import_Mode_Solid` options are on.
  static KVORInternalOption Import_Mode_Solid_Tplgy_false_Trim;
  static KVORInternalOption Import_Mode_Solid_Trim;
  static KVORInternalOption Import_Mode_Solid_Wire;
  static KVORInternalOption Import_Mode_Solid_Point;
  static KVORInternalOption ImportSingleFace2DShellAsTopology;
  // Off by default, unlike `ImportSingleFace2DShellAsTopology`, so the two don't start out alike.
  static KVORInternalOption ImportMultipleFaces2DShellAsTrim;
  static KVORInternalOption UseDefaultGeomImporter;
  static KVORInternalOption CreateSeparateWireBodies;
  static KVORInternalOption CreateSingleEdgeWires;
  static KVORInternalOption OutputAcornBodyAsVERTEX;
  // Absent by default, which is not the same as off.
  static KVORInternalOption PsetToPolyline;
  static KVORInternalOption AllSheetsInSingleBody;
  // The underscore is part of the path, "/XQelm/_transferWorkPlanes", and there is no second path
  // without it.
  static KVORInternalOption _transferWorkPlanes;

  // Curves on import.
  static KVORInternalOption CreateExactCurve;
  static KVORInternalOption CreateIntCurve;
  // Off by default, where the two options before it are on.
  static KVORInternalOption CreateIntersectionCurve;
  static KVORInternalOption CheckAndFixG13dCrv;
  static KVORInternalOption MakeG13dCrvAlways;
  // Holds a number, 1e-3 by default, amid switches.
  static KVORInternalOption LinearityTolforG1;
  static KVORInternalOption UseDifferentKnotTol;
  // Absent by default, so a reader has to supply its own tolerance when none is set.
  static KVORInternalOption KnotTol;
  static KVORInternalOption FixCntrlPtCoincidence;
  static KVORInternalOption FixCrvSelfIntxn;
  static KVORInternalOption OverridePCurvesOnScarEdges;
  static KVORInternalOption AcceptPCurvesForAnalytics;

  // Surfaces on import.
  static KVORInternalOption ApproximateSurf;
  static KVORInternalOption CheckConeAxisDirection;
  static KVORInternalOption FixBadSurfaceClosure;
  static KVORInternalOption GetCorrectSurfaceSpan;
  // A number that starts at 0.0, not a switch.
  static KVORInternalOption PlaneBound;
  static KVORInternalOption UseInfiniteCurveDomain;
  static KVORInternalOption _setSpherePoleAndUVDir;
  static KVORInternalOption _pReverseUVDirForOffsetSurfaceY5;
  static KVORInternalOption Import_ExtendIfPCrvOutsideSrf;

  // Trimmed faces.
  static KVORInternalOption AcceptBadData;
  static KVORInternalOption RepairTrim;
  // Absent by default, as are `_sourceDocTol` and `_loopsRepairLimit` below; zero would be a real
  // value for any of them.
  static KVORInternalOption TrimCurveGapTolerance;
  static KVORInternalOption TrimSurfsWithoutErr;
  static KVORInternalOption _sourceDocTol;
  static KVORInternalOption _loopsRepairLimit;

  // Checking and healing. The first `HealBodyPostProcess` option that is on chooses the pipeline.
  static KVORInternalOption CheckBody;
  // On by default although `CheckBody` is off, so the two have to be set separately.
  static KVORInternalOption HealBody;
  // With several of this group on, only the first counts, so turn off the one in force before
  // choosing another.
  static KVORInternalOption HealBodyPostProcessProE;
  static KVORInternalOption HealBodyPostProcessY4;
  static KVORInternalOption HealBodyPostProcessY5;
  static KVORInternalOption HealBodyPostProcessUg;
  static KVORInternalOption HealBodyPostProcessUgDirect;
  static KVORInternalOption HealBodyPostProcessSolidEdge;
  static KVORInternalOption HealBodyPostProcessSolidEdgeDirect;
  static KVORInternalOption HealBodyPostProcessTXDirect;
  static KVORInternalOption HealBodyPostProcessPs;
  static KVORInternalOption HealBodyPostProcessVda;
  // Can also be reached by a second path, "/XQelm/HealBodyPostProcess|XStep", which must stay as
  // it is for those who set it that way.
  static KVORInternalOption HealBodyPostProcessStep;
  static KVORInternalOption HealBodyPostProcessIges;
  static KVORInternalOption HealBodyPostProcessInventor;
  static KVORInternalOption HealBodyPostProcessJT;
  static KVORInternalOption HealBodyPostProcessPSDirect;

  // Repair steps.
  static KVORInternalOption AllowNonManiVertex;
  static KVORInternalOption ChangeVertexGeom;
  static KVORInternalOption CheckQelmTolerizeUsability;
  static KVORInternalOption ChkForSmallEdges;
  // Starts as the number 0, so it is not declared as a plain switch like its neighbours.
  static KVORInternalOption DoSplineResurface;
  static KVORInternalOption EnableDebugPrintfs;
  static KVORInternalOption FixCurveSense;
  static KVORInternalOption FixNullEdgeAtApex;
  static KVORInternalOption MergeC1Edges;
  static KVORInternalOption PropEdgeReqd;
  // Starts at 1e-5, as does `RemoveSmallEdgeTolerance`, but the two are separate values and
  // changing one leaves the other.
  static KVORInternalOption RemoveSliverFaceTolerance;
  static KVORInternalOption RemoveSmallEdgeTolerance;
  static KVORInternalOption RepairGeometry;
  static KVORInternalOption SplitAllNonG1ContinuousFaces;
  static KVORInternalOption SplitAtG1Disc;
  static KVORInternalOption SplitEdgesAtPoles;
  static KVORInternalOption TrimAllEdgesAfterSplit;
  static KVORInternalOption TrimFace;
  static KVORInternalOption _checkAndFixReverseBody;
  // Starts at -1.0, not absent, so a reader finds a negative number where nothing has been set.
  static KVORInternalOption _fitTolForSplineApprox;

  // Attributes and document features. The PID and PName options are bit masks.
  static KVORInternalOption TransferAttribute;
  // Each bit is a choice of its own: a value of 5 sets the bits worth 1 and 4. Test single bits,
  // since a comparison with 1 would miss them in 5. The default of 0 sets none.
  static KVORInternalOption TransferAttributePID;
  static KVORInternalOption TransferAttributePName;
  static KVORInternalOption TransferLayer;
  static KVORInternalOption TransferSelectionSets;
  static KVORInternalOption TransferOldIgesHuskAsAttribs;
  static KVORInternalOption TranslateOldQelmGenericAttributes;
  // Absent by default, so "not set" and "off" are different answers here.
  static KVORInternalOption SearchLayersThruMultipleLevels;
  static KVORInternalOption AttachSrcFileUnitAsAttrib;
  static KVORInternalOption EnableWideCharacter;
  static KVORInternalOption UseAttributeImporter;
  static KVORInternalOption TranslateGroupAsAssemblies;
  static KVORInternalOption _translateAssemblyFeatures;

  // The system that an export is prepared for: the first that is on.
  static KVORInternalOption PreprocessBodyPreProcessY4;
  // All eight options of this group start off, so no system is chosen until one is turned on. To
  // change the choice, turn the old one off, as a later option has no effect behind an earlier
  // one.
  static KVORInternalOption PreprocessBodyPreProcessY5;
  static KVORInternalOption PreprocessBodyPreProcessStep;
  static KVORInternalOption PreprocessBodyPreProcessVda;
  static KVORInternalOption PreprocessBodyPreProcessIges;
  static KVORInternalOption PreprocessBodyPreProcessGeneric;
  static KVORInternalOption PreprocessBodyPreProcessCompare;
  static KVORInternalOption PreprocessBodyPreProcessProperties;

  // Export.
  static KVORInternalOption ConicAsNUBS;
  static KVORInternalOption ConvertSpline;
  static KVORInternalOption ConvertAnalyticalCurvesToSpline;
  static KVORInternalOption ConvertAnalyticalSurfacesToSpline;
  static KVORInternalOption ConvertAnalyticalSurfacesAndCurvesToSpline;
  static KVORInternalOption EnableCurveSimplification;
  static KVORInternalOption EnableSurfaceSimplification;
  static KVORInternalOption ExportSplineOnly;
  static KVORInternalOption NeedAnalyticWhileSplining;
  static KVORInternalOption OptimizeMemoryUsage;
  static KVORInternalOption ScaleBndBoxCnvrtToSpline;
  static KVORInternalOption SplineAsRational;
  static KVORInternalOption SplitBody;
  static KVORInternalOption SplitPeriodic;
  static KVORInternalOption SplitPeriodicPreProcess;
  static KVORInternalOption TranslateAllStates;
  static KVORInternalOption UnstitchNMEdge;
  static KVORInternalOption UnstitchNMVertex;
  static KVORInternalOption UseSurfaceLimits;
  // On by default; its path keeps the underscore.
  static KVORInternalOption _exportFreePoints;
};
