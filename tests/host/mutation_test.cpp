// Damaged files must end in a result or a clear error: no crash, no hang, no runaway allocation.
// QELM_MUTATIONS sets the number of inputs and QELM_FIRST_MUTATION the first; each input depends on
// its number alone.

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

#include "model/model_file.h"
#include "translate/request.h"
#include "translate/translate.h"

namespace {

namespace fs = std::filesystem;
using Words = std::vector<std::string>;
using Lines = std::vector<Words>;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
constexpr long kDefaultCount = 300;
constexpr int kProcessorSeconds = kSanitized ? 100 : 10;
constexpr rlim_t kAddressSpace = rlim_t(2) << 30;
constexpr const char* kParallelSwitches[] = {"NQV_ENABLE_PARALLEL_CREATION",
                                             "NQV_ENABLE_PARALLEL_BODY_CREATION",
                                             "NQV_ENABLE_PARALLEL_EDGE_CREATION",
                                             "NQV_ENABLE_PARALLEL_FACE_CREATION",
                                             "NQV_ENABLE_PARALLEL_SHEET_CREATION",
                                             "NQV_ENABLE_PARALLEL_CHECK_EDGE",
                                             "NQV_ENABLE_PARALLEL_FIXPCURVEDIRECTIONERRORS"};
constexpr int kPoolThreads = 4;

long setting(const char* name, long otherwise) {
  const char* text = std::getenv(name);
  return text ? std::atol(text) : otherwise;
}

Lines linesOf(const fs::path& path) {
  Lines lines;
  std::ifstream file(path);
  for (std::string line; std::getline(file, line);) {
    std::istringstream words(line);
    if (line.empty() || line.starts_with('#') || line.starts_with("expect")) continue;
    lines.emplace_back(std::istream_iterator<std::string>(words),
                       std::istream_iterator<std::string>());
  }
  return lines;
}

void write(const Lines& lines, const fs::path& path) {
  std::ofstream file(path);
  for (const Words& words : lines) {
    for (size_t i = 0; i < words.size(); ++i) file << (i ? " " : "") << words[i];
    file << '\n';
  }
}

/// Damages a text of records, mostly in ways that leave it readable.
class Mutator {
 public:
  explicit Mutator(long seed) : random_(seed) {}

  size_t below(size_t count) { return random_() % count; }
  template <class Range>
  auto& anyOf(Range& range) {
    return range[below(std::size(range))];
  }

  void damage(Lines& lines) {
    for (size_t count = 1 + below(3); count > 0; --count) {
      const size_t at = 1 + below(lines.size() - 1), kind = below(20);
      const auto line = lines.begin() + at;
      if (kind == 0) {
        lines.erase(line);
      } else if (kind == 1) {
        lines.insert(line, Words(*line));
      } else if (kind == 2) {
        std::swap(*line, below(2) ? lines[at - 1] : anyOf(lines));
      } else if (kind < 7) {
        borrowWord(*line, lines);
      } else {
        changeWord(*line);
      }
    }
  }

 private:
  /// Takes a word from the same place in another record of the kind: an index, a sense, a size.
  void borrowWord(Words& words, const Lines& lines) {
    const size_t place = below(words.size());
    for (int attempt = 0; attempt < 50; ++attempt) {
      const Words& other = anyOf(lines);
      if (other.size() != words.size() || other[place] == words[place]) continue;
      words[place] = other[place];
      return;
    }
  }

  void changeWord(Words& words) {
    std::string& word = words[words.size() > 2 ? 1 + below(words.size() - 1) : words.size() - 1];
    if (word == "+" || word == "-") {
      word = word == "+" ? "-" : "+";
      return;
    }
    const size_t digits = word.find_first_of("-0123456789");
    if (digits == std::string::npos) return;
    std::ostringstream text;
    text.precision(17);
    text << word.substr(0, digits) << changed(std::strtod(word.c_str() + digits, nullptr));
    word = text.str();
  }

  double changed(double x) {
    const double near[] = {-x,       0,        x + 1,    x - 1,   2 * x,  x / 2,
                           x + 1e-7, x + 1e-5, x - 1e-3, x + 0.1, 1e3 * x};
    const double far[] = {1e-300, 1e-12, 1e6, 2147483647, -1e9, 1e15, 1e150, -1e308};
    return below(4) ? anyOf(near) : anyOf(far);
  }

  std::mt19937_64 random_;
};

/// Changes what a file means while keeping its form: a direction of a kernel file's equation is
/// lengthened or shortened, or a face of a .model file loses a loop. A reader must refuse the
/// first; the second may translate, but then into a file that reads back.
class MeaningChanger {
 public:
  explicit MeaningChanger(Mutator& mutator) : mutator_(mutator) {}

  /// False when the lines hold nothing of the kind.
  bool change(Lines& lines) {
    return lines[0][0] == "brep-model" ? dropLoop(lines) : scaleDirection(lines);
  }

 private:
  /// Where the directions of an equation start, counted in words after its kind.
  static std::vector<size_t> directionsOf(const std::string& kind) {
    if (kind == "straight" || kind == "ellipse" || kind == "plane" || kind == "cone") return {3};
    if (kind == "sphere") return {4, 7};
    if (kind == "torus") return {3, 8};
    return {};
  }

  bool scaleDirection(Lines& lines) {
    std::vector<std::pair<Words*, size_t>> directions;
    for (Words& words : lines) {
      for (size_t at = 0; at < words.size(); ++at) {
        for (size_t start : directionsOf(words[at])) {
          if (at + start + 3 < words.size()) directions.emplace_back(&words, at + start + 1);
        }
      }
    }
    if (directions.empty()) return false;
    const auto [words, first] = mutator_.anyOf(directions);
    const double factors[] = {2, 0.5, -3, 1 + 1e-6, 1e308};
    const double factor = mutator_.anyOf(factors);
    for (size_t i = first; i < first + 3; ++i) {
      std::ostringstream text;
      text.precision(17);
      text << std::strtod((*words)[i].c_str(), nullptr) * factor;
      (*words)[i] = text.str();
    }
    return true;
  }

  bool dropLoop(Lines& lines) {
    std::vector<size_t> loops;
    for (size_t i = 0; i < lines.size(); ++i) {
      if (lines[i][0] == "loop") loops.push_back(i);
    }
    if (loops.empty()) return false;
    const auto first = lines.begin() + static_cast<std::ptrdiff_t>(mutator_.anyOf(loops));
    const auto last =
        std::find_if(first + 1, lines.end(), [](const Words& w) { return w[0] != "coedge"; });
    lines.erase(first, last);
    return true;
  }

  Mutator& mutator_;
};

class Mutations : public testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(folder_);
    std::vector<fs::path> models;
    for (const auto& entry : fs::recursive_directory_iterator(QELM_TEST_MODELS)) {
      if (entry.path().extension() == ".model") models.push_back(entry.path());
    }
    std::ranges::sort(models);
    for (const fs::path& model : models) {
      std::ostringstream out;
      const fs::path saved = folder_ / "saved";
      ASSERT_EQ(host::translate({model, "--save", saved}, out, out), host::kSucceeded)
          << model << out.str();
      samples_.insert(samples_.end(), {linesOf(model), linesOf(saved)});
    }
  }

  void TearDown() override {
    if (!HasFailure()) fs::remove_all(folder_);
  }

  /// Writes the input of that number, and gives the command line for it.
  Words prepare(long number, const std::string& name) const {
    Mutator mutator(number);
    Lines lines = mutator.anyOf(samples_);
    if (meaning_) {
      while (!MeaningChanger(mutator).change(lines)) lines = mutator.anyOf(samples_);
    } else {
      mutator.damage(lines);
    }
    const fs::path input = folder_ / (name + (lines[0][0] == "brep-model" ? ".model" : ".qelm"));
    write(lines, input);
    const std::span systems = host::healingSystems();
    const char* healing = mutator.below(3)   ? mutator.anyOf(systems)
                          : mutator.below(3) ? "default"
                                             : "none";
    return {input,       "--heal",
            healing,     "--check",
            "--out",     folder_ / "out.model",
            "--threads", std::to_string(threads_)};
  }

  /// Translates the inputs from `next` up to `end` and ends the process, badly at the first fault.
  [[noreturn]] void work(std::atomic<long>& next, long end) const {
    const rlimit space{kAddressSpace, kAddressSpace};
    if (!kSanitized) setrlimit(RLIMIT_AS, &space);
    for (; next < end; ++next) {
      const itimerval watchdog{{}, {kProcessorSeconds, 0}};
      setitimer(ITIMER_PROF, &watchdog, nullptr);
      std::ostringstream out, errors;
      const fs::path written = folder_ / "out.model";
      fs::remove(written);
      const Words words = prepare(next, "input");
      const host::ExitStatus status = host::translate(words, out, errors);
      const std::string error = errors.str();
      if (meaning_ && !meaningKept(words[0], status, error, written)) std::_Exit(EXIT_FAILURE);
      const bool explained = !error.empty() || out.str().find("fault: ") != std::string::npos;
      // The standard library's own exceptions name its internals, and tell a user nothing.
      const bool unclear = error.find("std::") != error.npos || error.find("::_M_") != error.npos ||
                           error.find("bad optional") != error.npos;
      if ((status != host::kSucceeded && !explained) || unclear) {
        std::cerr << error;
        std::_Exit(EXIT_FAILURE);
      }
    }
    std::exit(EXIT_SUCCESS);
  }

  void report(long number, int status) const {
    std::string command;
    if (threads_ > 0) {
      for (const char* name : kParallelSwitches) command += std::string(name) + "=1 ";
    }
    command += "translate";
    for (const std::string& word : prepare(number, std::to_string(number))) command += " " + word;
    ADD_FAILURE() << (WIFSIGNALED(status) ? strsignal(WTERMSIG(status)) : "No clear end") << ": "
                  << command;
  }

  void translateAll() {
    // A child process does the work, and this one learns how far it came.
    void* shared =
        mmap(nullptr, sizeof(long), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(shared, MAP_FAILED);
    auto& next = *new (shared) std::atomic<long>;
    next = setting("QELM_FIRST_MUTATION", 0);
    for (const long end = next + setting("QELM_MUTATIONS", kDefaultCount); next < end; ++next) {
      std::fflush(nullptr);
      const pid_t child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) work(next, end);
      int status = 0;
      waitpid(child, &status, 0);
      if (status != 0 && next == end) FAIL() << "the run ended badly, as with a leak";
      if (status != 0) report(next, status);
    }
    munmap(shared, sizeof(long));
  }

  /// Whether a kernel file whose meaning changed was refused, and whether a file written, whatever
  /// the check found, reads back.
  static bool meaningKept(const std::string& input, host::ExitStatus status,
                          const std::string& error, const fs::path& written) {
    if (input.ends_with(".qelm")) {
      const bool refused =
          status == host::kBadInput && error.find(": a direction is not of length 1") != error.npos;
      if (!refused) std::cerr << "not refused: " << error;
      return refused;
    }
    if (!fs::exists(written)) return true;
    try {
      model::readFile(written);
      return true;
    } catch (const model::FileError& fault) {
      std::cerr << "the file written does not read back: " << fault.what() << '\n';
      return false;
    }
  }

  /// The size of the pool of each translation.
  int threads_ = 0;
  /// Whether the inputs change in meaning, by `MeaningChanger`, rather than by `Mutator`.
  bool meaning_ = false;

 private:
  const fs::path folder_ =
      fs::temp_directory_path() / ("qelm-mutations-" + std::to_string(getpid()));
  std::vector<Lines> samples_;
};

TEST_F(Mutations, EachEndsInAResultOrAClearError) { translateAll(); }

TEST_F(Mutations, AChangeOfMeaningIsRefusedOrEndsInAFileThatReadsBack) {
  meaning_ = true;
  translateAll();
}

TEST_F(Mutations, EachEndsInAResultOrAClearErrorInParallel) {
  // The connector reads its switches when it is loaded, so the work runs in a new process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const char* name : kParallelSwitches) setenv(name, "1", 1);
  const auto translateAllAndExit = [this] {
    threads_ = kPoolThreads;
    translateAll();
    const testing::TestResult& result =
        *testing::UnitTest::GetInstance()->current_test_info()->result();
    for (int i = 0; i < result.total_part_count(); ++i) std::cerr << result.GetTestPartResult(i);
    TearDown();
    std::exit(result.Failed());
  };
  EXPECT_EXIT(translateAllAndExit(), testing::ExitedWithCode(0), "");
  for (const char* name : kParallelSwitches) unsetenv(name);
}

}  // namespace
