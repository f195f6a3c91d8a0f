// Damaged files must end in a result or a clear error: no crash, no hang, no runaway allocation.
// QELM_MUTATIONS sets the number of inputs and QELM_FIRST_MUTATION the first; each input depends on
// its number alone. QELM_LONGEST_CHAIN bounds the chains of offsets that the inputs may stand on.

#include <gmock/gmock.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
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
constexpr long kDefaultLongestChain = 40;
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
constexpr const char* kExportSteps[] = {"ConvertSpline=true", "PreprocessBodyPreProcessVda=true"};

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

  /// Changes what a text of model records means while keeping its form: moves a coedge into
  /// another loop, or stands a face on a chain of offsets of its surface.
  void changeMeaning(Lines& lines, long longestChain) {
    if (below(2)) {
      const std::vector<size_t> coedges = indicesOf(lines, "coedge"),
                                loops = indicesOf(lines, "loop");
      moveCoedge(lines, coedges[below(coedges.size())], loops[below(loops.size())]);
    } else {
      const std::vector<size_t> faces = indicesOf(lines, "face");
      chainOffsets(lines, faces[below(faces.size())], 1 + below(longestChain));
    }
  }

  static std::vector<size_t> indicesOf(const Lines& lines, const std::string& kind) {
    std::vector<size_t> found;
    for (size_t i = 0; i < lines.size(); ++i) {
      if (lines[i][0] == kind) found.push_back(i);
    }
    return found.empty() ? std::vector<size_t>{0} : found;
  }

  /// Moves the coedge record to the start of the loop record `loop`.
  static void moveCoedge(Lines& lines, size_t coedge, size_t loop) {
    if (lines[coedge][0] != "coedge" || lines[loop][0] != "loop") return;
    const Words moved = lines[coedge];
    lines.erase(lines.begin() + coedge);
    lines.insert(lines.begin() + loop + (loop < coedge ? 1 : 0), moved);
  }

  /// Puts the face record `face` on the last of `length` offsets, each of the one before, of its
  /// own surface. Their distances are zero, so the face keeps its shape.
  static void chainOffsets(Lines& lines, size_t face, size_t length) {
    const std::vector<size_t> surfaces = indicesOf(lines, "surface");
    if (lines[face][0] != "face" || lines[surfaces.back()][0] != "surface") return;
    const long first = std::stol(lines[surfaces.back()][1]) + 1;
    std::string base = lines[face][1];
    Lines chain;
    for (size_t i = 0; i < length; ++i) {
      chain.push_back({"surface", std::to_string(first + long(i)), "offset", "0", base});
      base = chain.back()[1];
    }
    lines[face][1] = base;
    lines.insert(lines.begin() + surfaces.back() + 1, chain.begin(), chain.end());
  }

  /// Changes what a saved kernel file means while keeping its form, so that links disagree: a
  /// vertex that lists no edges, an edge that ends at another vertex, a coedge dropped from its
  /// loop, a face, shell or lump saved as the root, or a link to another record of its target's
  /// kind.
  void changeLinks(Lines& lines) {
    const auto any = [&](std::initializer_list<const char*> kinds) {
      std::vector<size_t> found;
      for (size_t i = 1; i < lines.size(); ++i) {
        if (std::ranges::count(kinds, kindOf(lines[i])) > 0) found.push_back(i);
      }
      return found.empty() ? size_t(0) : found[below(found.size())];
    };
    switch (below(5)) {
      case 0:
        return listNoEdges(lines, any({"vertex", "tvertex"}));
      case 1:
        return endElsewhere(lines, any({"edge", "tedge"}), below(2), any({"vertex", "tvertex"}));
      case 2:
        return dropCoedge(lines, any({"coedge", "tcoedge"}));
      case 3:
        return reroot(lines, any({"face", "shell", "lump"}));
      default: {
        auto links = linksOf(lines[1 + below(lines.size() - 1)]);
        if (links.empty()) return;
        std::string& link = links[below(links.size())];
        const size_t target = std::strtoul(link.c_str(), nullptr, 10);
        if (target == 0 || target >= lines.size()) return;
        const std::string kind = kindOf(lines[target]);
        if (const size_t other = any({kind.c_str()})) link = std::to_string(other);
      }
    }
  }

  /// The class of a saved record, without its ancestors.
  static std::string kindOf(const Words& record) {
    return record.size() > 1 ? record[1].substr(0, record[1].find('-')) : "";
  }
  /// The links of a saved record: the words between its last brackets.
  static std::vector<std::reference_wrapper<std::string>> linksOf(Words& record) {
    std::vector<std::reference_wrapper<std::string>> links;
    const auto open = std::ranges::find(record.rbegin(), record.rend(), "(");
    if (open == record.rend()) return links;
    for (auto word = open.base(); word != record.end() && *word != ")"; ++word)
      links.emplace_back(*word);
    return links;
  }

  static void listNoEdges(Lines& lines, size_t vertex) {
    auto links = linksOf(lines[vertex]);
    if (vertex == 0 || links.size() < 2) return;
    lines[vertex].erase(lines[vertex].end() - 1 - (links.size() - 2), lines[vertex].end() - 1);
    linksOf(lines[vertex])[1].get() = "0";
  }

  static void endElsewhere(Lines& lines, size_t edge, size_t end, size_t vertex) {
    if (edge > 0 && vertex > 0 && linksOf(lines[edge]).size() > end)
      linksOf(lines[edge])[end].get() = std::to_string(vertex);
  }

  /// Joins the coedge's neighbours past it, and it to none, while it still claims its loop and its
  /// edge.
  static void dropCoedge(Lines& lines, size_t coedge) {
    if (coedge == 0) return;
    auto links = linksOf(lines[coedge]);
    if (links.size() < 2) return;
    const std::string next = links[0], previous = links[1];
    const size_t n = std::strtoul(next.c_str(), nullptr, 10),
                 p = std::strtoul(previous.c_str(), nullptr, 10);
    if (n == 0 || p == 0 || n == coedge || n >= lines.size() || p >= lines.size()) return;
    linksOf(lines[p])[0].get() = next;
    linksOf(lines[n])[1].get() = previous;
    links[0].get() = links[1].get() = "0";
  }

  /// Makes record `part` the first, and so the root, numbering the records afresh.
  static void reroot(Lines& lines, size_t part) {
    if (part <= 1) return;
    const std::string first = "1", other = std::to_string(part);
    const auto renumber = [&](std::string& number) {
      number = number == first ? other : number == other ? first : number;
    };
    for (Words& record : lines) {
      auto links = linksOf(record);
      // A vertex's second link is the count of its edges.
      const bool counts = kindOf(record) == "vertex" || kindOf(record) == "tvertex";
      for (size_t i = 0; i < links.size(); ++i) {
        if (!counts || i != 1) renumber(links[i]);
      }
      if (record.size() > 2 && record[1].ends_with("-attrib")) renumber(record[2]);
    }
    std::swap(lines[1], lines[part]);
    std::swap(lines[1][0], lines[part][0]);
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
    const bool isModel = lines[0][0] == "brep-model";
    if (meaning_) {
      while (!MeaningChanger(mutator).change(lines)) lines = mutator.anyOf(samples_);
    } else if (isModel && mutator.below(4) == 0) {
      mutator.changeMeaning(lines, setting("QELM_LONGEST_CHAIN", kDefaultLongestChain));
    } else if (!isModel && mutator.below(4) == 0) {
      mutator.changeLinks(lines);
    } else {
      mutator.damage(lines);
    }
    const fs::path input = folder_ / (name + (lines[0][0] == "brep-model" ? ".model" : ".qelm"));
    write(lines, input);
    const std::span systems = host::healingSystems();
    const char* healing = mutator.below(3)   ? mutator.anyOf(systems)
                          : mutator.below(3) ? "default"
                                             : "none";
    Words words{input,       "--heal",
                healing,     "--check",
                "--out",     folder_ / "out.model",
                "--threads", std::to_string(threads_)};
    // The export's optional steps repair bodies that the checker may already call faulty.
    if (mutator.below(4) == 0) words.insert(words.end(), {"--option", mutator.anyOf(kExportSteps)});
    return words;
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

Lines sample(const std::string& name) { return linesOf(QELM_TEST_MODELS "/" + name + ".model"); }

size_t lineOf(const Lines& lines, const std::string& text) {
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string joined;
    for (const std::string& word : lines[i]) joined += (joined.empty() ? "" : " ") + word;
    if (joined == text) return i;
  }
  ADD_FAILURE() << "no record " << text;
  return 0;
}

/// Translates the file, which must end in a result or a clear error, and gives the exit status.
host::ExitStatus translated(const Words& words) {
  std::ostringstream out, errors;
  const host::ExitStatus status = host::translate(words, out, errors);
  EXPECT_TRUE(status == host::kSucceeded || !errors.str().empty() ||
              out.str().find("fault: ") != std::string::npos)
      << out.str() << errors.str();
  return status;
}

class Reduced : public testing::Test {
 protected:
  ~Reduced() override { fs::remove_all(folder); }

  fs::path written(const Lines& lines, const std::string& name) const {
    fs::create_directories(folder);
    write(lines, folder / name);
    return folder / name;
  }

  const fs::path folder = fs::temp_directory_path() / ("qelm-reduced-" + std::to_string(getpid()));
};

/// A coedge in another face's loop leaves a vertex that the loops do not lead to: merging the
/// overlapping edges, splitting off the sheets and cleaning them must lose no vertex that an edge
/// still ends at, or the end of the translation frees it while the document holds it.
TEST_F(Reduced, ACoedgeInAnotherFacesLoopLeavesNoEdgeAtAFreedVertex) {
  // Each coedge goes to the start of the first loop of a face of another sheet; the second also
  // leaves an edge in two sheets, which once kept a vertex that no body held.
  const std::pair<const char*, const char*> moves[] = {{"coedge 7 + -", "face 4 - 0 40 0 20"},
                                                       {"coedge 29 - 3", "face 3 + 0 10 0 40"}};
  for (const auto& [coedge, face] : moves) {
    Lines lines = sample("damaged/turned-holes");
    Mutator::moveCoedge(lines, lineOf(lines, coedge), lineOf(lines, face) + 1);
    const fs::path input = written(lines, "moved-coedge.model");
    for (const char* system : {"Y4", "Y5", "default", "none"}) {
      const fs::path out = folder / (std::string(system) + ".model");
      ASSERT_EQ(translated({input, "--heal", system, "--out", out}), host::kSucceeded)
          << coedge << ", " << system;
      // What was exported reads back; the checker may still find the damage.
      EXPECT_NE(translated({out, "--check"}), host::kBadInput) << coedge << ", " << system;
    }
  }
}

/// The area that `--check` measures, or NaN when it measures none.
double measuredArea(const Words& words) {
  std::ostringstream out, errors;
  host::translate(words, out, errors);
  const std::string text = out.str();
  const size_t at = text.find(" area ");
  return at == text.npos ? std::nan("") : std::strtod(text.c_str() + at + 6, nullptr);
}

/// A coedge turned round leaves a vertex whose fans miss an edge that ends there: the tolerant
/// vertex that takes its place must take that edge too, or the edge keeps the lost one.
TEST_F(Reduced, ACoedgeTurnedRoundLeavesNoEdgeAtAFreedVertex) {
  Lines lines = sample("sheets/loose-drilled-loft");
  lines[lineOf(lines, "coedge 17 + 13")][2] = "-";
  const fs::path input = written(lines, "turned-coedge.model");
  EXPECT_NE(translated({input, "--heal", "Iges", "--check", "--out", folder / "out.model",
                        "--option", "PreprocessBodyPreProcessVda=true"}),
            host::kBadInput);
}

/// Offsets of offsets nest no deeper than a kernel file allows, and are refused in one bounded
/// walk, however long the chain: no deep recursion, and no walk of the chain at every level. Within
/// the bound, a chain of offsets by nothing keeps the face of the single offset.
TEST_F(Reduced, AFaceOnALongChainOfOffsetsEndsInAResultOrAClearError) {
  const double single = measuredArea({QELM_TEST_MODELS "/sheets/offset-wave.model", "--check"});
  ASSERT_GT(single, 0);
  // The face's own surface is an offset already.
  for (const size_t length : {3, 15, 16, 20000}) {
    Lines lines = sample("sheets/offset-wave");
    Mutator::chainOffsets(lines, Mutator::indicesOf(lines, "face").front(), length);
    const fs::path input = written(lines, "chain.model");
    const host::ExitStatus status = translated({input, "--check", "--out", folder / "out.model"});
    if (length <= 15) {
      EXPECT_EQ(status, host::kSucceeded) << length;
      EXPECT_EQ(measuredArea({input, "--check"}), single) << length;
    }
  }
  // An offset of an offset of a sphere is one offset of the sphere, not one of a fitted net, which
  // the healing for its system would split for minutes. What stands for it is a net fitted to
  // within a hundredth of a micrometre, whose area is as close to the sphere's.
  Lines lines = sample("solids/sphere");
  Mutator::chainOffsets(lines, Mutator::indicesOf(lines, "face").front(), 2);
  const fs::path input = written(lines, "chain.model");
  const double sphere = measuredArea({QELM_TEST_MODELS "/solids/sphere.model", "--check"});
  EXPECT_NEAR(measuredArea({input, "--heal", "Step", "--check"}), sphere, 1e-6 * sphere);
}

/// An edge on a circle of a huge radius has a spline of thousands of spans, whose centre is about
/// as far from all of them: finding the nearest point to it descends into a bounded few, and the
/// edge, which is far off its faces, keeps the body from passing the check.
TEST_F(Reduced, AnEdgeOnAHugeCircleFailsTheCheckAfterHealing) {
  Lines lines = sample("solids/rounded-boss");
  lines[lineOf(lines, "curve 3 circle 3.5 0 1.5 1 0 0 0 1 0 1.5")].back() = "1e9";
  const fs::path input = written(lines, "huge-circle.model");
  EXPECT_EQ(translated({input, "--heal", "Ug", "--check"}), host::kFailed);
}

/// Saved kernel files whose links disagree are refused at the record that shows it, before
/// anything works on them.
TEST_F(Reduced, ASavedFileWhoseLinksDisagreeIsRefusedWithItsLine) {
  const fs::path saved = folder / "saved.qelm";
  fs::create_directories(folder);
  ASSERT_EQ(translated({QELM_TEST_MODELS "/solids/drilled-block.model", "--save", saved}),
            host::kSucceeded);
  const Lines sound = linesOf(saved);
  const auto first = [&](std::initializer_list<const char*> kinds, size_t after = 0) {
    for (size_t i = after + 1; i < sound.size(); ++i) {
      if (std::ranges::count(kinds, Mutator::kindOf(sound[i])) > 0) return i;
    }
    return size_t(0);
  };
  const size_t vertex = first({"vertex"}), edge = first({"edge"});
  Words edgeRecord = sound[edge];
  const size_t start = std::stoul(Mutator::linksOf(edgeRecord)[0].get()),
               end = std::stoul(Mutator::linksOf(edgeRecord)[1].get());
  size_t elsewhere = first({"vertex"});
  while (elsewhere == start || elsewhere == end) elsewhere = first({"vertex"}, elsewhere);

  const std::pair<std::function<void(Lines&)>, const char*> cases[] = {
      {[&](Lines& lines) { Mutator::listNoEdges(lines, vertex); },
       "its vertices do not lead back to it"},
      {[&](Lines& lines) { Mutator::endElsewhere(lines, edge, 0, elsewhere); },
       "its vertices do not lead back to it"},
      {[&](Lines& lines) { Mutator::dropCoedge(lines, first({"coedge"})); },
       "its owner does not lead to it"},
      {[&](Lines& lines) { Mutator::reroot(lines, first({"face"})); },
       "a root is a part of another entity"},
  };
  for (const auto& [mutate, fault] : cases) {
    Lines lines = sound;
    mutate(lines);
    const fs::path input = written(lines, "mutated.qelm");
    std::ostringstream out, errors;
    EXPECT_EQ(host::translate({input, "--check", "--out", folder / "out.model"}, out, errors),
              host::kBadInput);
    EXPECT_THAT(errors.str() + out.str(), testing::HasSubstr(fault)) << fault;
  }
}

}  // namespace
