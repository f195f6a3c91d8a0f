#include "KVORQelmBRepImporter.h"
#include "qe_doctag.h"
#include "toolkit/qelm/option_doc.h"
#include "toolkit/translation/document.h"

namespace {

using Name = KVOROptionName;

/// The user options whose value passes to an internal option as it is.
constexpr struct {
  const char* user;
  const char* internal;
} kUserOptions[] = {
    {Name::ChangeVertexGeom, Name::ChangeVertexGeom},
    {"ExtendSurfIfPCrvOutsideSrf", Name::Import_ExtendIfPCrvOutsideSrf},
    {Name::TranslateAttributes, "TransferAttribute"},
    {Name::EnableWideCharacter, "EnableWideCharacter"},
    {Name::TranslateAttributePID, Name::TranslateAttributePID},
    {Name::TranslateAttributePName, "PName"},
    {"TranslateOldQelmGenericAttributes", "TranslateOldQelmGenericAttributes"},
    {Name::AcceptBadData, Name::AcceptBadData},
    {"SplitAtG1Disc", "SplitAtG1Disc"},
    {"CheckAndFixG1ThreeDCrv", "CheckAndFixG13dCrv"},
    {Name::DoSplineResurface, Name::DoSplineResurface},
    {Name::TranslateFreePoints, Name::Import_Mode_Solid_Point},
    {"TranslateFreeCurves", Name::Import_Mode_Solid_Wire},
    {"TranslateSheetBodies", Name::Import_Mode_Solid_Trim},
    {Name::SourceUnitAsAttrib, "AttachSrcFileUnitAsAttrib"},
    {Name::TranslateLayersAndFilters, "TransferLayer"},
    {Name::TranslateSelectionSets, "TransferSelectionSets"},
    {"Healing", "HealBody"},
    {"SaveMode", "SaveMode"},
    {"HealBodyPostProcess", Name::HealBodyPostProcess_XStep},
    {"SplitAllNonG1ContinuousFaces", "SplitAllNonG1ContinuousFaces"},
    {"DoCheckQelmModel", Name::CheckBody},
    {Name::ElementNameOption, Name::ElementNameOption},
    {"ExportUseSurfaceLimits", Name::UseSurfaceLimits},
    {Name::MergeC1Edges, "MergeC1Edges"},
    {"PsetToPolyline", "PsetToPolyline"},
    {Name::TranslateGroupAsAssemblies, Name::TranslateGroupAsAssemblies},
    {"UseDefaultGeomImporter", "UseDefaultGeomImporter"},
    {"TransferOldIgesHuskAsAttribs", "TransferOldIgesHuskAsAttribs"},
};

}  // namespace

KVORResult KVORQelmBRepImporter::InitializeOptions() {
  Qe_OptionDoc::InitializeBRepOptions();
  return KVOR_RESULT_SUCCESS;
}

KVORResult KVORQelmBRepImporter::ProcessUserOptions() {
  for (const auto& [user, internal] : kUserOptions) MapUserOption(user, internal);

  if (const KVOROption* workPlanes = GetUserOption("TranslateWorkPlanes")) {
    Qe_OptionDoc::_transferWorkPlanes.SetValue(KVOROptionUtils::GetBoolValue(workPlanes, true));
  }
  const KVOROption* option = GetUserOption("TranslateSolidAsSheets");
  if (const auto asSheets = option ? option->GetValue().AsBool() : std::nullopt) {
    SetOption(Name::Import_Mode_Solid_Tplgy, !*asSheets);
    SetOption(Name::Import_Mode_Solid_Tplgy_false_Trim, *asSheets);
  }
  return KVOR_RESULT_SUCCESS;
}

KVORResult KVORQelmBRepImporter::SetRequiredOptions(const KVOROptions& required) {
  const KVORResult result = KVORImportRepresentation::SetRequiredOptions(required);
  if (result.IsFailure()) return result;
  return result & Qe_DocumentTag::SetRequiredOptionsOfKernel(required);
}

KVORResult KVORQelmBRepImporter::SetExporterOptions(KVORExportRepresentation* source) {
  if (!source) return KVOR_RESULT_FAILURE;
  const KVORResult result = Qe_DocumentTag::SetExporterOptions(source);

  const KVORDocument* from = source->GetDocument();
  const KVORDocument* to = GetDocument();
  if (from && to && from->GetTypeName() == "UG" && to->GetUnit() == KVORUnit::Meter) {
    source->SetOption("AppToltoUGCurve", true);
  }
  return result;
}
