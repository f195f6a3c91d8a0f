// Saving and loading fail where the disk does: a write that stops at the n-th byte, and a file that
// ends after its n-th line, for n over the whole file. The file code asks the toolkit for no memory
// and checks for no abort, so these are all the faults it meets.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "failing_source.h"
#include "support/connector/importing.h"
#include "sweep.h"

namespace {

namespace fs = std::filesystem;

std::string contentOf(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

/// Lets no file of this process grow beyond `bytes` while it lives; a write beyond fails.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_);
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{bytes, old_.rlim_max};
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &old_); }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit old_{};
};

class Files : public testing::Test {
 protected:
  /// A healed solid with names, a layer, a selection set and groups.
  Files() : run({{"Healing", true}}) {
    for (const char* option : {"TranslateAttributes", "TranslateLayersAndFilters",
                               "TranslateSelectionSets", "UseAttributeImporter"})
      run.converter.AddOption(option, true);
    FailingSource source(repeated(testModel("solids/drilled-loft"), 2));
    EXPECT_EQ(run.from(source), KVOR_RESULT_SUCCESS);
    fs::create_directories(folder);
  }
  ~Files() override { fs::remove_all(folder); }

  std::vector<fs::path> filesInFolder() const {
    return {fs::directory_iterator(folder), fs::directory_iterator()};
  }

  ImportRun run;
  const fs::path folder = fs::temp_directory_path() / ("qelm-files-" + std::to_string(getpid()));
};

TEST_F(Files, ASaveThatCannotWriteAllLeavesTheFileThatWasThere) {
  const fs::path path = folder / "model.qelm";
  ImportRun box;
  ASSERT_EQ(box.from(testModel("solids/box")), KVOR_RESULT_SUCCESS);
  ASSERT_TRUE(box.document.Save(path).ok());
  const std::string old = contentOf(path);
  const long length = textOf(*run.document.GetNativeEntityList()).size();
  ASSERT_GT(length, std::ssize(old));

  for (long bytes = 0; bytes < length; bytes += strideOver(length)) {
    SCOPED_TRACE(testing::Message() << "writing stops at byte " << bytes);
    outcome saved;
    {
      const FileSizeLimit limit(static_cast<rlim_t>(bytes));
      saved = run.document.Save(path);
    }
    EXPECT_FALSE(saved.ok());
    EXPECT_NE(saved.text().find(path.string()), std::string::npos) << saved.text();
    EXPECT_EQ(contentOf(path), old);
    EXPECT_EQ(filesInFolder(), std::vector{path});
    if (testing::Test::HasFailure()) break;
  }

  ASSERT_TRUE(run.document.Save(path).ok());
  KVORQelmDocument loaded;
  ASSERT_TRUE(loaded.Load(path).ok());
  EXPECT_EQ(textOf(*loaded.GetNativeEntityList()), textOf(*run.document.GetNativeEntityList()));
}

TEST_F(Files, ALoadOfAFileCutShortLeavesTheDocumentAsItWas) {
  const fs::path whole = folder / "whole.qelm", cut = folder / "cut.qelm";
  ASSERT_TRUE(run.document.Save(whole).ok());
  std::vector<std::string> lines;
  std::istringstream text(contentOf(whole));
  for (std::string line; std::getline(text, line);) lines.push_back(line);

  KVORQelmDocument document;
  ASSERT_TRUE(document.Load(whole).ok());
  const std::string before = textOf(*document.GetNativeEntityList());
  const int roots = document.GetNativeEntityList()->count();
  for (long kept = 0; kept < std::ssize(lines); kept += strideOver(std::ssize(lines))) {
    SCOPED_TRACE(testing::Message() << "the file ends after line " << kept);
    {
      std::ofstream file(cut);
      for (long i = 0; i < kept; ++i) file << lines[i] << '\n';
    }
    const outcome loaded = document.Load(cut);
    EXPECT_FALSE(loaded.ok());
    EXPECT_NE(loaded.text().find(cut.string()), std::string::npos) << loaded.text();
    EXPECT_EQ(document.GetNativeEntityList()->count(), roots);
    EXPECT_EQ(textOf(*document.GetNativeEntityList()), before);
    if (testing::Test::HasFailure()) break;
  }

  ASSERT_TRUE(document.Load(whole).ok());
  EXPECT_EQ(document.GetNativeEntityList()->count(), 2 * roots);
  KVORQelmDocument again;
  ASSERT_TRUE(again.Load(whole).ok());
  EXPECT_EQ(textOf(*again.GetNativeEntityList()), before);
}

}  // namespace
