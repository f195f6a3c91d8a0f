#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace host {

enum ExitStatus { kSucceeded = 0, kFailed = 1, kBadInput = 2 };

/// The `translate` program: `words` are its arguments.
ExitStatus translate(const std::vector<std::string>& words, std::ostream& out,
                     std::ostream& errors);

}  // namespace host
