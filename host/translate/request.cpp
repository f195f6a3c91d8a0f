/*
 * Turns the words of a command line into a Request, or throws UsageError at the first word that
 * does not fit. parseCommandLine walks the words once and passes some values to helpers that check
 * them; chooseHealing and addOption both write into the request's options, in the order of the
 * words. No file is opened here, and the names given to --option are not checked.
 */
#include "translate/request.h"

#include <algorithm>
#include <charconv>

namespace host {
namespace {

constexpr int kMaxThreads = 256;

// Splits at the first '=', so A=b=c gives A the value parsed from b=c, and A= hands an empty text
// to the parser.
void addOption(KVOROptions& options, const std::string& assignment) {
  const size_t equals = assignment.find('=');
  if (equals == 0 || equals == std::string::npos)
    throw UsageError("--option takes NAME=VALUE, not " + assignment);
  options.AddOption(assignment.substr(0, equals), KVORValue::Parse(assignment.substr(equals + 1)));
}

int threadCount(const std::string& text) {
  // from_chars leaves count alone when it finds no number, or one too large for an int, so the -1
  // gets both refused. The test against end refuses 8x.
  int count = -1;
  const char* const end = text.data() + text.size();
  if (std::from_chars(text.data(), end, count).ptr != end || count < 0 || count > kMaxThreads) {
    throw UsageError("--threads takes a number from 0 to " + std::to_string(kMaxThreads) +
                     ", not " + text);
  }
  return count;
}

}  // namespace

std::span<const char* const> healingSystems() {
  // Static, because the span returned points into it.
  static constexpr const char* kSystems[] = {
      "ProE", "Y4",  "Y5",   "Ug",   "UgDirect", "SolidEdge", "SolidEdgeDirect", "TXDirect",
      "Ps",   "Vda", "Step", "Iges", "Inventor", "JT",        "PSDirect"};
  return kSystems;
}

void chooseHealing(KVOROptions& options, const std::string& system) {
  if (system == "none") {
    options.AddOption("HealBody", false);
  } else if (std::ranges::count(healingSystems(), system) > 0) {
    // Step sets HealBodyPostProcessStep. The match is exact, so step is refused.
    options.AddOption("HealBodyPostProcess" + system, true);
  } else if (system != "default") {
    std::string known = "none, default";
    for (const char* name : healingSystems()) known += std::string(", ") + name;
    throw UsageError("--heal takes " + known + "; not " + system);
  }
}

Request parseCommandLine(const std::vector<std::string>& words) {
  Request request;
  for (auto word = words.begin(); word != words.end(); ++word) {
    const std::string& name = *word;
    // Moves the loop's own iterator on, so that the value is not read again as a word. name still
    // means the option, since it refers to the element and not to the iterator. An empty value is
    // refused, which leaves an empty path free to mean that no file is wanted.
    const auto value = [&]() -> const std::string& {
      if (++word == words.end() || word->empty()) throw UsageError(name + " needs a value");
      return *word;
    };
    if (name == "--help" || name == "-h")
      request.help = true;
    else if (name == "--check")
      request.check = true;
    else if (name == "--heal")
      chooseHealing(request.options, value());
    else if (name == "--option")
      addOption(request.options, value());
    else if (name == "--threads")
      request.threads = threadCount(value());
    else if (name == "--save")
      request.savePath = value();
    else if (name == "--out")
      request.outPath = value();
    else if (name.starts_with('-'))
      throw UsageError("unknown option " + name);
    else if (!request.input.empty())
      throw UsageError("more than one input file: " + name);
    else
      request.input = name;
  }
  // Reached only when all words have been read: --help excuses a missing input, but not an unknown
  // option.
  if (request.input.empty() && !request.help) throw UsageError("no input file");
  return request;
}

std::string helpText() {
  return R"(usage: translate IN [--heal SYSTEM] [--option NAME=VALUE]... [--threads N]
                    [--save FILE] [--out FILE.model] [--check]

IN is a .model file, which is imported into a document in millimetres, or a saved
kernel file, which is loaded as it is.

  --heal SYSTEM        none, default, or the system that the data came from: Iges,
                       Inventor, JT, ProE, Ps, PSDirect, SolidEdge, SolidEdgeDirect,
                       Step, TXDirect, Ug, UgDirect, Vda, Y4, Y5
  --option NAME=VALUE  a user option or a member of Qe_OptionDoc; VALUE is true,
                       false, a number or a text. A name that no connector knows,
                       or a value that the option cannot take, is bad usage
  --threads N          the size of the thread pool; 0, the default, is serial
  --save FILE          saves the result as a kernel file
  --out FILE.model     exports the result through the connector's exporter
  --check              runs the kernel's checker, and holds the result against the
                       file's expect records

Exit status: 0; 1 when the translation or the check fails; 2 for bad usage or a bad file.
)";
}

}  // namespace host
