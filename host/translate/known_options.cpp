/*
 * Checks a user's options and throws a `UsageError` at the first that the connectors cannot use.
 * An option given as a path is judged by the declared options alone. One given by name is also
 * tried out: `mapAlone` lets the connectors map it without translating anything, and reports who
 * asked for it and what became of its value. The helpers that reject turn this into a message that
 * says what the option takes.
 */
#include "translate/known_options.h"

#include <sstream>

#include "toolkit/qelm/qelm_document.h"
#include "toolkit/translation/converter.h"
#include "translate/request.h"

namespace host {
namespace {

constexpr KVORRepType kAspects[] = {kKVORRepTypeBRep, kKVORRepTypeDocumentFeature,
                                    kKVORRepTypeAssembly};

/// What the connectors made of a user's option.
struct Mapping {
  bool askedFor = false;
  /// A representation holds the value among its internal options.
  bool kept = false;
  // Internal options that were given a value of a kind they do not take. The pointers are not
  // owned.
  std::vector<const KVORInternalOption*> misfits;
};

// Searches by value and not by name, because a mapping can file the value under another name than
// the user's. An aspect without a representation holds nothing.
bool holds(const KVORRepresentation* representation, const KVORValue& value) {
  if (!representation) return false;
  const KVOROptions& options = representation->GetOptions();
  return std::ranges::any_of(options, [&](const KVOROption& o) { return o.GetValue() == value; });
}

/// Has the QELM exporter and importer of one aspect map the user's options, as they would at the
/// start of a translation. Whether either keeps `value` among its internal options.
bool mapAspect(KVORQelmDocument& document, KVORRepType type, const KVORValue& value) {
  const KVORExportRepresentationHandle exporter = document.GetExportRep(type);
  const KVORImportRepresentationHandle importer = document.GetImportRep(type);
  for (KVORRepresentation* representation :
       std::initializer_list<KVORRepresentation*>{exporter.get(), importer.get()}) {
    if (!representation) continue;
    // The results of these calls are dropped, since the answer is read from the options they leave
    // behind. The exporter's options are passed to the importer only after the loop, when both
    // have mapped their own.
    static_cast<void>(representation->InitializeOptions());
    static_cast<void>(representation->ProcessUserOptions());
  }
  if (exporter && importer) static_cast<void>(importer->SetExporterOptions(exporter.get()));
  return holds(exporter.get(), value) || holds(importer.get(), value);
}

/// Has every QELM connector map `option` alone, and notes what they asked for and where the value
/// went.
Mapping mapAlone(const KVOROption& option) {
  // The converter gets this one option, so whatever is asked for or does not fit can be put down
  // to it.
  KVORConverter converter;
  converter.AddOption(option.GetName(), option.GetValue());
  KVORQelmDocument document;
  const KVORConverter::Session session(converter, &document, nullptr);

  Mapping mapping;
  // `|=` does not stop at the first success as `||` would. Each aspect must be mapped, or the
  // misfits and requests of the later ones would be missed.
  for (const KVORRepType type : kAspects)
    mapping.kept |= mapAspect(document, type, option.GetValue());
  // Read after the loop, as it is the mapping that asks. The converter's first option is its only
  // one.
  mapping.askedFor = converter.GetOptions().begin()->WasAskedFor();
  mapping.misfits = KVORInternalOptionManager::GetMisfits();
  return mapping;
}

std::string textOf(const KVORValue& value) {
  if (const auto text = value.AsString()) return text->str();
  if (value.GetType() == KVORValue::Type::Bool) return *value.AsBool() ? "true" : "false";
  std::ostringstream number;
  number << value.AsDouble().value_or(0.0);
  return number.str();
}

std::string whatSuits(const KVORValue& example) {
  switch (example.GetType()) {
    case KVORValue::Type::Bool:
      return "true or false";
    case KVORValue::Type::Int:
      return "a whole number";
    case KVORValue::Type::Double:
      return "a number";
    default:
      return "a text";
  }
}

[[noreturn]] void reject(const KVOROption& option, const std::string& fault) {
  throw UsageError("--option " + option.GetName() + '=' + textOf(option.GetValue()) + ": " + fault);
}

/// `internal` is the option that `option` names, or one that it sets.
[[noreturn]] void rejectValue(const KVOROption& option, const KVORInternalOption& internal,
                              bool named) {
  // For a path such as "/a/b/c" the message names "c". Without a slash `rfind` gives `npos`, which
  // wraps to 0 when 1 is added, so the whole name is kept.
  const std::string& path = internal.GetName();
  const std::string takes = "takes " + whatSuits(internal.GetDefault());
  reject(option, named ? "the option " + takes
                       : "it sets " + path.substr(path.rfind('/') + 1) + ", which " + takes);
}

}  // namespace

void requireKnownOptions(const KVOROptions& options) {
  const KVORQelmDocument document;
  for (const KVOROption& option : options) {
    const std::string& name = option.GetName();
    const bool isPath = name.starts_with('/');
    // Null is final for a path. For a name it means only that no option is declared under it; a
    // connector may still ask for that name and set other options from it.
    const KVORInternalOption* internal = KVORInternalOptionManager::GetDeclared(
        isPath ? name : KVORDocumentUtils::GetOptionPath(document, name));
    if (internal && !internal->Suits(option.GetValue())) rejectValue(option, *internal, true);
    if (isPath) {
      if (!internal) reject(option, "no connector has an option at that path");
      continue;
    }

    const Mapping mapping = mapAlone(option);
    if (!internal && !mapping.askedFor) reject(option, "no connector has an option of that name");
    if (!mapping.misfits.empty()) {
      const KVORInternalOption* misfit = mapping.misfits.front();
      // Compares addresses, to tell whether the misfit is the option the user named or another
      // that it sets.
      rejectValue(option, *misfit, misfit == internal);
    }
    // A text that was asked for but kept nowhere was not understood. Other types pass, because a
    // connector may turn a number or a truth value into something else, and then not finding it
    // proves nothing.
    if (!internal && !mapping.kept && option.GetValueType() == KVORValue::Type::String)
      reject(option, "the option takes true, false or a number");
  }
}

}  // namespace host
