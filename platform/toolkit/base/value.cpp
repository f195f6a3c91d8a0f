/*
 * Turns text into a typed value by trying the narrowest reading first, and reads values back with
 * only the conversions that lose nothing but a number's size as a switch.
 */
#include "toolkit/base/value.h"

#include <charconv>

namespace {

template <class Number>
std::optional<Number> parseNumber(const std::string& text) {
  Number number{};
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, number);
  // The whole text must be used up: "12abc" stops at the "a" and is no number.
  if (error != std::errc() || stop != end) return std::nullopt;
  return number;
}

}  // namespace

KVORValue KVORValue::Parse(const std::string& text) {
  if (text == "true" || text == "false") return text == "true";
  // Whole numbers go first, or "12" would become a real. "1.5" stops at the point and "3000000000"
  // overflows a 32-bit int, so both end up as reals.
  if (const auto whole = parseNumber<int>(text)) return *whole;
  if (const auto real = parseNumber<double>(text)) return *real;
  return KVORString(text);
}

std::optional<bool> KVORValue::AsBool() const {
  if (const auto whole = AsInt()) return *whole != 0;
  return std::nullopt;
}

std::optional<int> KVORValue::AsInt() const {
  if (const auto* whole = std::get_if<int>(&value_)) return *whole;
  if (const auto* flag = std::get_if<bool>(&value_)) return *flag ? 1 : 0;
  return std::nullopt;
}

std::optional<double> KVORValue::AsDouble() const {
  if (const auto* real = std::get_if<double>(&value_)) return *real;
  if (const auto* whole = std::get_if<int>(&value_)) return *whole;
  return std::nullopt;
}

std::optional<KVORString> KVORValue::AsString() const {
  if (const auto* text = std::get_if<KVORString>(&value_)) return *text;
  return std::nullopt;
}
