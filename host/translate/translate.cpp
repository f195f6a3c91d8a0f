/*
 * Runs one translation from the command line to an exit status. translate() checks the options and
 * files first, then sets the thread pool and lets a Translation do the work: the input is imported
 * or loaded into one document, which is then checked, saved and exported as asked. Failures travel
 * as exceptions to translate(), where their type picks the status; a failed check comes back as a
 * return value instead.
 */
#include "translate/translate.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <sstream>

#include "kernel/state/outcome.h"
#include "model/capture.h"
#include "model/model_file.h"
#include "model/source.h"
#include "model/topology.h"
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

/// What a file or the command line holds is shown with its control characters as '?', so that no
/// input can drive the terminal.
std::string printable(std::string text) {
  // The parameter is unsigned so that bytes from 0x80 up, as in UTF-8 text, do not count as below
  // the space. A tab becomes '?' too.
  std::ranges::replace_if(
      text, [](unsigned char c) { return (c < ' ' && c != '\n') || c == 0x7f; }, '?');
  return text;
}

/// Faults of the files named are found before any work is done.
void requireReadable(const std::string& path) {
  std::error_code error;
  const auto status = std::filesystem::status(path, error);
  // Tested apart, because opening a directory for reading succeeds on some platforms. A missing
  // path is no directory, and fails at the opening below.
  if (std::filesystem::is_directory(status))
    throw model::FileError(path + ": " + std::strerror(EISDIR));
  if (!std::ifstream(path)) throw model::FileError(path + ": " + std::strerror(errno));
}

void requireFilesUsable(const Request& request) {
  requireReadable(request.input);
  for (const std::string* output : {&request.savePath, &request.outPath}) {
    if (!output->empty()) model::requireWritable(*output);
  }
}

// The content outweighs the name: brep-model as first word means a model file whatever its name,
// and a first word that starts with qelm means a kernel file even when it is named .model. The
// width ends the read after 16 characters, so that a file without blanks is not read whole.
bool isModelFile(const std::string& path) {
  std::string firstWord;
  std::ifstream(path) >> std::setw(16) >> firstWord;
  return firstWord == "brep-model" || (path.ends_with(".model") && !firstWord.starts_with("qelm"));
}

void requireSuccess(KVORResult result, const char* step) {
  if (result == KVOR_RESULT_SUCCESS) return;
  std::ostringstream text;
  text << step << (result.IsFailure() ? " failed with result " : " made nothing, result ")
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
    // A warning may say why the work failed.
    const KVORScopeExit warn([this] { reportWarnings(); });
    isModelFile(request_.input) ? import() : load();
    // A failed check does not stop the run: the files asked for are still written, and the result
    // tells of it at the end.
    const bool sound = !request_.check || check();
    if (!request_.savePath.empty()) save();
    if (!request_.outPath.empty()) exportSeconds_ = secondsOf([&] { exportModel(); });
    // Empties the list, so that warn has nothing left to print on a normal return; after a throw,
    // warn is what prints it.
    reportWarnings();
    reportTimes();
    return sound;
  }

 private:
  // expected_ stays empty on this path, so a later check has no figures from the file to compare.
  void load() {
    outcome loaded;
    readSeconds_ = secondsOf([&] { loaded = document_.Load(request_.input); });
    if (!loaded.ok()) throw model::FileError(loaded.text());
  }

  void import() {
    KVORHandle<model::SourceDocument> source;
    readSeconds_ =
        secondsOf([&] { source = new model::SourceDocument(model::readFile(request_.input)); });
    // Kept as a member because check() and exportModel() need the figures after source is gone.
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
    // With 25 faults, 20 are listed and the closing line still says 25.
    for (size_t i = 0; i < std::min(faults.size(), kFaultsShown); ++i)
      out_ << "fault: " << printable(faults[i]) << '\n';
    out_ << (faults.empty() ? "check passed"
                            : "check failed, faults: " + std::to_string(faults.size()))
         << '\n';
    return faults.empty();
  }

  void save() {
    if (const outcome saved = document_.Save(request_.savePath); !saved.ok())
      throw model::FileError(saved.text());
  }

  // The model is captured inside the callback, while the exporter is at hand, and written only
  // once the export has reported success.
  void exportModel() {
    model::Model exported;
    const auto read = [&](KVORExportRepresentation& exporter) {
      exported = model::capture(static_cast<KVORBRepExporter&>(exporter));
      return KVOR_RESULT_SUCCESS;
    };
    requireSuccess(converter_.Export(document_, kKVORRepTypeBRep, read), "the export");
    // Must follow the export, since the capture assigns the whole model. With 6 faces expected and
    // 8 after splitting, the file states 8; the other figures pass through unchanged.
    exported.expected = expected_;
    // The export may split faces for its target: the file states the number that it holds.
    if (exported.expected.contains("faces"))
      exported.expected["faces"] = static_cast<double>(model::Topology(exported).faces().size());
    model::writeFile(exported, request_.outPath);
  }

  /// Each warning once.
  void reportWarnings() {
    for (const std::string& warning : warnings_) out_ << "warning: " << printable(warning) << '\n';
    warnings_.clear();
  }

  void reportTimes() {
    // Printed last, as fixed stays set on the stream: the precision of 9 in check() means
    // significant digits, but after this it would mean decimals.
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
    // Options and files are tried before the pool is set and the input read, so that bad usage
    // costs no work.
    requireKnownOptions(request.options);
    requireFilesUsable(request);
    KVORSingletonThreadPool::SetThreadCount(request.threads);
    // Runs however the block is left, and after the Translation is destroyed, which is a temporary
    // of the return statement.
    const KVORScopeExit stopPool([] { KVORSingletonThreadPool::SetThreadCount(0); });
    return Translation(request, out).run() ? kSucceeded : kFailed;
  } catch (const UsageError& error) {
    errors << "translate: " << printable(error.what()) << " (see --help)\n";
    return kBadInput;
  } catch (const model::FileError& error) {
    errors << printable(error.what()) << '\n';
    return kBadInput;
  } catch (const std::exception& error) {
    errors << "translate: " << printable(error.what()) << '\n';
    return kFailed;
  }
}

}  // namespace host
