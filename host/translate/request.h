#pragma once

#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "toolkit/base/options.h"

namespace host {

/// What a command line asks for. An empty path means that the file is not wanted.
struct Request {
  std::string input, savePath, outPath;
  KVOROptions options;
  int threads = 0;
  bool check = false;
  bool help = false;
};

class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// The suffixes of the `HealBodyPostProcess` options.
std::span<const char* const> healingSystems();
/// Sets the options for "none", "default" or one of `healingSystems`. Throws `UsageError`.
void chooseHealing(KVOROptions& options, const std::string& system);

/// Reads the words after the program's name. Throws `UsageError`.
Request parseCommandLine(const std::vector<std::string>& words);
std::string helpText();

}  // namespace host
