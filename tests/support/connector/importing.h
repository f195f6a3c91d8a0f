#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/connector/featured_source.h"
#include "toolkit/events/event_bus.h"
#include "toolkit/qelm/qelm_document.h"
#include "toolkit/translation/converter.h"

class BODY;

/// A model whose exporter is a `Source`: a `model::BRepSource` with some answers changed.
template <class Source>
struct SourceWith : model::SourceDocument {
  using SourceDocument::SourceDocument;
  KVORExportRepresentationHandle GetExportRep(KVORRepType type) override {
    if (type == kKVORRepTypeBRep) return new Source(*this);
    return SourceDocument::GetExportRep(type);
  }
};

/// Imports into a document of its own, without healing unless told otherwise, and keeps the events.
class ImportRun {
 public:
  using Options = std::vector<std::pair<std::string, KVORValue>>;

  explicit ImportRun(const Options& options = {});

  KVORResult from(KVORDocument& source);
  KVORResult from(const model::Model& model);

  std::vector<BODY*> bodies();
  /// The names of the events of one kind, in order; of warnings, their texts.
  std::vector<std::string> fired(KVOREvent::Kind kind) const;
  /// Success when the checker finds nothing and the result measures what the model expects.
  testing::AssertionResult matches(const model::Model& model);

  KVORQelmDocument document;
  KVORConverter converter;
  std::vector<KVOREvent> events;
};
