/*
 * Carries option values between the source's export representation, the toolkit's option list and
 * the kernel's own named options. SetExporterOptions writes a fixed table to the source and then
 * adjusts it for procedural geometry, while GetRequiredOptions fills a list for the caller.
 * SetRequiredOptionsOfKernel switches two kernel options, the same two that Qe_KernelSettings
 * reads and puts back together with the units. The original values therefore have to be read
 * before the kernel options are switched, and reset afterwards.
 */
#include <cmath>

#include "qe_doctag.h"
#include "qe_kernelsettings.h"
#include "toolkit/qelm/option_doc.h"
#include "toolkit/translation/document.h"

namespace {

using Name = KVOROptionName;
using Settings = std::initializer_list<std::pair<const char*, KVORValue>>;

// A name that the kernel does not know is passed over without an error.
void setKernelOption(const char* name, bool on) {
  if (option_header* option = find_option(name)) option->set(on);
}

void write(KVORExportRepresentation& source, Settings settings) {
  for (const auto& [name, value] : settings) source.SetOption(name, value);
}

/// Where the user asks for procedural geometry, and the source's product can give it.
void requestProceduralGeometry(KVORExportRepresentation& source) {
  if (!KVOROptionUtils::GetBoolValue(source.GetUserOption(Name::EnableProceduralGeometry))) return;

  const KVORString product = source.GetDocument() ? source.GetDocument()->GetProductName() : "";
  // This product alone also loses PreProcessGenericData; the other accepted ones keep the value
  // from the general table.
  if (product == "UG") {
    source.SetOption(Name::PreProcessGenericData, false);
  } else if (product != "PARASOLID" && product != "GENERIC" && product != "TARNVELDEX") {
    return;
  }
  // Reached for each accepted product, so the three settings below go together with the two
  // toolkit options after them.
  write(
      source,
      {{"SplitPeriodic", false}, {"UseGenericPCurves", false}, {"CreateIntersectionCurve", true}});
  Qe_OptionDoc::CreateIntersectionCurve.SetValue(true);
  Qe_OptionDoc::GetCorrectSurfaceSpan.SetValue(true);
}

}  // namespace

void Qe_KernelSettings::GetOriginalKernelOptionsValues() {
  originalUnits_ = save_info().units();
  originalNewPCurve_ = option_is_on("new_pcurve");
  originalNewPCurveFit_ = option_is_on("new_pcurve_fit");
}

void Qe_KernelSettings::ResetOriginalKernelOptionsValues() const {
  // Stored units of this size or smaller count as not set. A stored 0 leaves the current units
  // alone, while 1.0 is written back, and so is -1.0, because the size is compared without its
  // sign.
  constexpr double kNoUnits = 1e-6;
  setKernelOption("new_pcurve", originalNewPCurve_);
  setKernelOption("new_pcurve_fit", originalNewPCurveFit_);
  if (std::abs(originalUnits_) > kNoUnits) save_info().set_units(originalUnits_);
}

KVORResult Qe_DocumentTag::SetExporterOptions(KVORExportRepresentation* source) {
  if (!source) return KVOR_RESULT_FAILURE;
  write(*source, {
                     {"ExportPcurveAsPcurve", false},
                     {"ExportBlendAsBlend", false},
                     {Name::Export_LumpSupported, false},
                     {Name::System_Read, true},
                     {Name::Export_SmoothenPCurve, false},
                     {"UsePCurvesOnSurfaceType", 2},
                     {"ShareGeometry", true},
                     {"ShareTopology", false},
                     {Name::Read_MergeWireDuplVertices, false},
                     {"OptionProductID", false},
                     {Name::VdaImport_Preprocess_Split, false},
                     {Name::SplitAnalytics_XQelm, false},
                     {Name::Import_Preprocess_Split_PropEdge, true},
                     {Name::ChkSeam, false},
                     {Name::SplitRingEdge, false},
                     {Name::Import_Preprocess_Split_SplineCnt, true},
                     {Name::ChkImprintCrvInterSection, false},
                     {Name::IgnoreInvalidfaces, true},
                     {"ReadProcessor", "QELM"},
                     {Name::ReadVisibleLayerOnly, true},
                     {Name::ReadNonBlankedParts, true},
                     {Name::PreProcessGenericData, true},
                     {Name::ExposeDegeneracies, true},
                     {"SplitinBothParams", false},
                     {"CheckOffsetBeforeTrimming", true},
                     {Name::PreprocessBodyPreProcess_XQelm, true},
                 });
  // Has to follow the table above, which turns PreProcessGenericData on; called earlier, its own
  // false for that option would be overwritten.
  requestProceduralGeometry(*source);
  return KVOR_RESULT_SUCCESS;
}

KVORResult Qe_DocumentTag::GetRequiredOptions(KVOROptions& options) {
  // An initializer_list only refers to its array, and the array lives as long as this variable.
  // Building the list in a helper and returning it would leave it dangling.
  const Settings required = {
      {Name::Import_Mode_Solid_Point, true},
      {Name::WriteProcessor, "QELM/IGES"},
      {"WriteTolInMm", 1e-06},
      {"DefaultWriteScaleFactor", 1.0},
      {Name::DefaultUnitFactor, 1.0},
      {"HealByLoftingSurf", true},
      {"HealBodyPostProcess|XQelm", true},
      {"TranslateOldQelmGenericAttributes", true},
      {Name::SplitPeriodic, true},
      {"ManageExoticTopology", true},
      {"StitchSheetBodies", true},
      {"ImportSingleFace2DShellAsTopology", true},
      {"Import/Mode/Point", true},
  };
  for (const auto& [name, value] : required) options.AddOption(name, value);
  return KVOR_RESULT_SUCCESS;
}

// Translates the option names of the toolkit into those of the kernel. Other options are ignored,
// a kernel option whose counterpart is absent keeps its value, and if a name comes twice the later
// entry holds.
KVORResult Qe_DocumentTag::SetRequiredOptionsOfKernel(const KVOROptions& options) {
  for (const KVOROption& option : options) {
    if (option.GetName() == "UseNewPCurve") setKernelOption("new_pcurve", option.IsOn());
    if (option.GetName() == "NewPCurveFit") setKernelOption("new_pcurve_fit", option.IsOn());
  }
  return KVOR_RESULT_SUCCESS;
}
