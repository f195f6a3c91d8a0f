#include "toolkit/base/format.h"

#include <cstdio>

std::string kvorFormat(const char* format, std::va_list values) {
  std::va_list measured;
  va_copy(measured, values);
  const int length = std::vsnprintf(nullptr, 0, format, measured);
  va_end(measured);
  if (length <= 0) return {};

  std::string text(length, '\0');
  std::vsnprintf(text.data(), text.size() + 1, format, values);
  return text;
}
