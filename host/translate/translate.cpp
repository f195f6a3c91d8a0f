#include "translate/translate.h"

#include <chrono>
#include <fstream>
#include <iomanip>
#include <sstream>

#include "kernel/state/outcome.h"
#include "model/capture.h"
#include "model/model_file.h"
#include "model/source.h"
#include "toolkit/base/scope_exit.h"
#include "toolkit/base/thread_pool.h"
#include "toolkit/events/event_bus.h"
#include "toolkit/qelm/qelm_document.h"
#include "toolkit/translation/converter.h"
#include "translate/inspection.h"
#include "translate/known_options.h"
#include "translate/request.h"

namespace host {
namespace {

constexpr size_t kFaultsShown = 20;

double secondsOf(const auto& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

bool isModelFile(const std::string& path) {
  std::string firstWord;
  std::ifstream(path) >> std::setw(16) >> firstWord;
  return firstWord == "brep-model" || (path.ends_with(".model") && !firstWord.starts_with("qelm"));
}

void requireSuccess(KVORResult result, const char* step) {
  if (result == KVOR_RESULT_SUCCESS) return;
  std::ostringstream text;
  text << step << (result.IsFailure() ? " failed with " : " found nothing to translate: result ")
       << result;
  throw std::runtime_error(text.str());
}

class Translation {
 public:
  Translation(const Request& request, std::ostream& out) : request_(request), out_(out) {
    converter_.AddOptions(request.options);
  }

  /// False when the check finds a fault; anything else that goes wrong is thrown.
  bool run() {
    const ZEQCEventBus::Subscription listening([this](const KVOREvent& event) {
      if (event.kind == KVOREvent::Kind::Warning) warnings_.push_back(event.name);
    });
    isModelFile(request_.input) ? import() : load();
    const bool sound = !request_.check || check();
    if (!request_.savePath.empty()) save();
    if (!request_.outPath.empty()) exportSeconds_ = secondsOf([&] { exportModel(); });
    report();
    return sound;
  }

 private:
  void load() {
    outcome loaded;
    readSeconds_ = secondsOf([&] { loaded = document_.Load(request_.input); });
    if (!loaded.ok()) throw model::FileError(loaded.text());
  }

  void import() {
    KVORHandle<model::SourceDocument> source;
    readSeconds_ =
        secondsOf([&] { source = new model::SourceDocument(model::readFile(request_.input)); });
    expected_ = expectedFigures(source->model());
    requireSuccess(converter_.Convert(*source, document_), "the import");
    timing_ = converter_.GetTiming();
    for (const auto& [name, count] : converter_.GetSummary().GetItems())
      out_ << name << ": " << count << '\n';
  }

  bool check() {
    Inspection inspection = inspect(*document_.GetNativeEntityList());
    holdAgainst(inspection, expected_);
    out_ << "measured" << std::setprecision(9);
    for (const auto& [key, value] : inspection.figures) out_ << ' ' << key << ' ' << value;
    out_ << '\n';

    const auto& faults = inspection.faults;
    for (size_t i = 0; i < std::min(faults.size(), kFaultsShown); ++i)
      out_ << "fault: " << faults[i] << '\n';
    out_ << (faults.empty() ? "check passed"
                            : "check failed, faults: " + std::to_string(faults.size()))
         << '\n';
    return faults.empty();
  }

  void save() {
    if (const outcome saved = document_.Save(request_.savePath); !saved.ok())
      throw model::FileError(saved.text());
  }

  void exportModel() {
    model::Model exported;
    const auto read = [&](KVORExportRepresentation& exporter) {
      exported = model::capture(static_cast<KVORBRepExporter&>(exporter));
      return KVOR_RESULT_SUCCESS;
    };
    requireSuccess(converter_.Export(document_, kKVORRepTypeBRep, read), "the export");
    exported.expected = expected_;
    model::writeFile(exported, request_.outPath);
  }

  void report() {
    for (const std::string& warning : warnings_) out_ << "warning: " << warning << '\n';
    out_ << std::fixed << std::setprecision(6) << "seconds read " << readSeconds_ << " import "
         << timing_.import << " postprocess " << timing_.postProcess << " export " << exportSeconds_
         << '\n';
  }

  const Request& request_;
  std::ostream& out_;
  KVORConverter converter_;
  KVORQelmDocument document_;
  Figures expected_;
  std::vector<std::string> warnings_;
  KVORConverter::Timing timing_;
  double readSeconds_ = 0, exportSeconds_ = 0;
};

}  // namespace

ExitStatus translate(const std::vector<std::string>& words, std::ostream& out,
                     std::ostream& errors) {
  try {
    const Request request = parseCommandLine(words);
    if (request.help) {
      out << helpText();
      return kSucceeded;
    }
    requireKnownOptions(request.options);
    KVORSingletonThreadPool::SetThreadCount(request.threads);
    const KVORScopeExit stopPool([] { KVORSingletonThreadPool::SetThreadCount(0); });
    return Translation(request, out).run() ? kSucceeded : kFailed;
  } catch (const UsageError& error) {
    errors << "translate: " << error.what() << " (see --help)\n";
    return kBadInput;
  } catch (const model::FileError& error) {
    errors << error.what() << '\n';
    return kBadInput;
  } catch (const std::exception& error) {
    errors << "translate: " << error.what() << '\n';
    return kFailed;
  }
}

}  // namespace host
