/*
 * Converts a source into the run's own document while recording the events, then reads the bodies,
 * the event names or a verdict back from what was stored. A plain model is first wrapped in a
 * source that lives just for that call. Nothing clears the events, so a second conversion adds to
 * those of the first.
 */
#include "support/connector/importing.h"

#include "kernel/topology/body.h"
#include "translate/inspection.h"

ImportRun::ImportRun(const Options& options) {
  converter.AddOption("Healing", false);
  for (const auto& [name, value] : options) converter.AddOption(name, value);
}

KVORResult ImportRun::from(KVORDocument& source) {
  // Made before the conversion starts and held until the return, so it listens throughout.
  const ZEQCEventBus::Subscription listening(
      [this](const KVOREvent& event) { events.push_back(event); });
  return converter.Convert(source, document);
}

KVORResult ImportRun::from(const model::Model& model) {
  model::SourceDocument source(model);
  return from(source);
}

std::vector<BODY*> ImportRun::bodies() {
  std::vector<BODY*> found;
  for (ENTITY* entity : *document.GetNativeEntityList()) {
    if (BODY* body = as<BODY>(entity)) found.push_back(body);
  }
  return found;
}

std::vector<std::string> ImportRun::fired(KVOREvent::Kind kind) const {
  std::vector<std::string> names;
  for (const KVOREvent& event : events) {
    if (event.kind == kind) names.push_back(event.name);
  }
  return names;
}

testing::AssertionResult ImportRun::matches(const model::Model& model) {
  host::Inspection inspection = host::inspect(*document.GetNativeEntityList());
  host::holdAgainst(inspection, host::expectedFigures(model));
  if (inspection.faults.empty()) return testing::AssertionSuccess();
  return testing::AssertionFailure() << testing::PrintToString(inspection.faults);
}
