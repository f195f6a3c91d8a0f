#pragma once

/// The names of the options that connectors share.
struct KVOROptionName {
  static constexpr const char* AcceptBadData = "AcceptBadData";
  static constexpr const char* ChangeVertexGeom = "ChangeVertexGeom";
  static constexpr const char* CheckBody = "CheckBody";
  static constexpr const char* ChkImprintCrvInterSection = "ChkImprintCrvInterSection";
  static constexpr const char* ChkSeam = "ChkSeam";
  static constexpr const char* CleanModel = "CleanModel";
  static constexpr const char* DefaultUnitFactor = "DefaultUnitFactor";
  static constexpr const char* DoSplineResurface = "DoSplineResurface";
  static constexpr const char* ElementNameOption = "ElementNameOption";
  static constexpr const char* EnableProceduralGeometry = "EnableProceduralGeometry";
  static constexpr const char* EnableWideCharacter = "EnableWideCharacter";
  static constexpr const char* Export_LumpSupported = "Export_LumpSupported";
  static constexpr const char* Export_SmoothenPCurve = "Export_SmoothenPCurve";
  static constexpr const char* ExposeDegeneracies = "ExposeDegeneracies";
  static constexpr const char* IgnoreInvalidfaces = "IgnoreInvalidfaces";
  static constexpr const char* Import_ExtendIfPCrvOutsideSrf = "Import_ExtendIfPCrvOutsideSrf";
  static constexpr const char* Import_Mode_Solid_Point = "Import_Mode_Solid_Point";
  static constexpr const char* Import_Mode_Solid_Tplgy = "Import_Mode_Solid_Tplgy";
  static constexpr const char* Import_Mode_Solid_Tplgy_false_Trim =
      "Import_Mode_Solid_Tplgy_false_Trim";
  static constexpr const char* Import_Mode_Solid_Trim = "Import_Mode_Solid_Trim";
  static constexpr const char* Import_Mode_Solid_Wire = "Import_Mode_Solid_Wire";
  static constexpr const char* Import_Preprocess_Split_PropEdge =
      "Import_Preprocess_Split_PropEdge";
  static constexpr const char* Import_Preprocess_Split_SplineCnt =
      "Import_Preprocess_Split_SplineCnt";
  static constexpr const char* MergeC1Edges = "MergeC1Edges";
  static constexpr const char* PreProcessGenericData = "PreProcessGenericData";
  static constexpr const char* PreprocessBodyPreProcess_XQelm = "PreprocessBodyPreProcess_XQelm";
  static constexpr const char* ReadNonBlankedParts = "ReadNonBlankedParts";
  static constexpr const char* ReadVisibleLayerOnly = "ReadVisibleLayerOnly";
  static constexpr const char* Read_MergeWireDuplVertices = "Read_MergeWireDuplVertices";
  static constexpr const char* SourceUnitAsAttrib = "SourceUnitAsAttrib";
  static constexpr const char* SplitAnalytics_XQelm = "SplitAnalytics_XQelm";
  static constexpr const char* SplitPeriodic = "SplitPeriodic";
  static constexpr const char* SplitRingEdge = "SplitRingEdge";
  static constexpr const char* System_Read = "System_Read";
  static constexpr const char* TranslateAttributePID = "TranslateAttributePID";
  static constexpr const char* TranslateAttributePName = "TranslateAttributePName";
  static constexpr const char* TranslateAttributes = "TranslateAttributes";
  static constexpr const char* TranslateFreePoints = "TranslateFreePoints";
  static constexpr const char* TranslateGroupAsAssemblies = "TranslateGroupAsAssemblies";
  static constexpr const char* TranslateLayersAndFilters = "TranslateLayersAndFilters";
  static constexpr const char* TranslateSelectionSets = "TranslateSelectionSets";
  static constexpr const char* UseAnalyticSurfaceDef = "UseAnalyticSurfaceDef";
  static constexpr const char* UseSurfaceLimits = "UseSurfaceLimits";
  static constexpr const char* VdaImport_Preprocess_Split = "VdaImport_Preprocess_Split";
  static constexpr const char* WriteProcessor = "WriteProcessor";
  static constexpr const char* HealBodyPostProcess_XStep = "HealBodyPostProcess|XStep";

  // Whole paths, for `KVORInternalOptionManager::GetOption`.
  static constexpr const char* XIges_JAMAFlavor = "/XIges/JAMAFlavor";
  static constexpr const char* XQelm_Export_Preprocess_CleanModel =
      "/XQelm/Export/Preprocess/CleanModel";
  static constexpr const char* XQelm_SplitPeriodicPreProcess = "/XQelm/SplitPeriodicPreProcess";
  static constexpr const char* XQelm_UseAttributeImporter = "/XQelm/UseAttributeImporter";
  static constexpr const char* XStep_Import_Explode_Class2Wires =
      "/XStep/Import/Explode/Class2Wires";
  static constexpr const char* XStep_Import_Explode_Class3Wires =
      "/XStep/Import/Explode/Class3Wires";
};
