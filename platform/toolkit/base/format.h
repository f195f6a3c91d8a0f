#pragma once

#include <cstdarg>
#include <string>

/// `vprintf` into a string.
[[gnu::format(printf, 1, 0)]] std::string kvorFormat(const char* format, std::va_list values);
