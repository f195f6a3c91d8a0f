/*
 * Turns the options that a user sets into the internal options that the import reads, and passes
 * required and exporter options on to the document tag. Most user options are rows in two tables,
 * one for any import representation and one for the BRep importer. An option that needs more than
 * a change of name is handled in code after its table.
 */
#include "KVORQelmBRepImporter.h"
#include "KVORQelmImportOptions.h"
#include "qe_doctag.h"
#include "toolkit/qelm/option_doc.h"
#include "toolkit/translation/document.h"

namespace {

using Name = KVOROptionName;

/// A user option whose value passes to an internal option as it is.
struct OptionRow {
  // The two names may be equal; the option then keeps its name and is just passed through.
  const char* user;
  const char* internal;
};

// A new option whose value needs no conversion takes just a row here, or in the table below if it
// concerns the BRep importer alone.
constexpr OptionRow kCommonOptions[] = {
    {Name::ChangeVertexGeom, Name::ChangeVertexGeom},
    {"ExtendSurfIfPCrvOutsideSrf", Name::Import_ExtendIfPCrvOutsideSrf},
    {Name::TranslateAttributes, "TransferAttribute"},
    {Name::EnableWideCharacter, "EnableWideCharacter"},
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
};

constexpr OptionRow kBRepOptions[] = {
    {Name::TranslateAttributePID, Name::TranslateAttributePID},
    {Name::TranslateAttributePName, "PName"},
    {"ExportUseSurfaceLimits", Name::UseSurfaceLimits},
    {Name::MergeC1Edges, "MergeC1Edges"},
    {"PsetToPolyline", "PsetToPolyline"},
    {Name::TranslateGroupAsAssemblies, Name::TranslateGroupAsAssemblies},
    {"UseDefaultGeomImporter", "UseDefaultGeomImporter"},
    {"TransferOldIgesHuskAsAttribs", "TransferOldIgesHuskAsAttribs"},
};

}  // namespace

void mapCommonImportOptions(KVORImportRepresentation& importer) {
  for (const auto& [user, internal] : kCommonOptions) importer.MapUserOption(user, internal);
  // One user option sets two internal options to opposite values, which a table row cannot
  // express. With true, the topology mode becomes false and the trim mode true; with false it is
  // the other way round.
  const KVOROption* option = importer.GetUserOption("TranslateSolidAsSheets");
  // If the option is absent or its value is not a boolean, both internal options keep what they
  // had.
  if (const auto asSheets = option ? option->GetValue().AsBool() : std::nullopt) {
    importer.SetOption(Name::Import_Mode_Solid_Tplgy, !*asSheets);
    importer.SetOption(Name::Import_Mode_Solid_Tplgy_false_Trim, *asSheets);
  }
}

KVORResult setRequiredImportOptions(KVORImportRepresentation& importer,
                                    const KVOROptions& required) {
  // The class name in the call selects the base version. KVORQelmBRepImporter::SetRequiredOptions
  // calls this function, so a virtual call would come straight back here and never end.
  const KVORResult result = importer.KVORImportRepresentation::SetRequiredOptions(required);
  if (result.IsFailure()) return result;
  // The kernel gets the options only after the representation has accepted them.
  return result & Qe_DocumentTag::SetRequiredOptionsOfKernel(required);
}

KVORResult KVORQelmBRepImporter::InitializeOptions() {
  Qe_OptionDoc::InitializeBRepOptions();
  return KVOR_RESULT_SUCCESS;
}

KVORResult KVORQelmBRepImporter::ProcessUserOptions() {
  mapCommonImportOptions(*this);
  for (const auto& [user, internal] : kBRepOptions) MapUserOption(user, internal);

  // Written straight to the option object instead of being mapped. If the user did not set it, the
  // present value stays; true is the fallback handed to the conversion.
  if (const KVOROption* workPlanes = GetUserOption("TranslateWorkPlanes")) {
    Qe_OptionDoc::_transferWorkPlanes.SetValue(KVOROptionUtils::GetBoolValue(workPlanes, true));
  }
  return KVOR_RESULT_SUCCESS;
}

KVORResult KVORQelmBRepImporter::SetRequiredOptions(const KVOROptions& required) {
  return setRequiredImportOptions(*this, required);
}

KVORResult KVORQelmBRepImporter::SetExporterOptions(KVORExportRepresentation* source) {
  if (!source) return KVOR_RESULT_FAILURE;
  const KVORResult result = Qe_DocumentTag::SetExporterOptions(source);

  const KVORDocument* from = source->GetDocument();
  const KVORDocument* to = GetDocument();
  // Both conditions must hold: a source document of type UG and a target document in metres. If
  // either document is absent, the option is left alone.
  if (from && to && from->GetTypeName() == "UG" && to->GetUnit() == KVORUnit::Meter) {
    source->SetOption("AppToltoUGCurve", true);
  }
  // The result is that of the document tag; the extra option above does not change it.
  return result;
}
