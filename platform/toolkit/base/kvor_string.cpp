#include "toolkit/base/kvor_string.h"

#include <algorithm>
#include <ostream>

namespace {

constexpr unsigned kFirstNonAscii = 0x80;

int foldCase(char c) {
  return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : static_cast<unsigned char>(c);
}

void appendUtf8(std::string& text, std::uint32_t code) {
  if (code < kFirstNonAscii) {
    text += static_cast<char>(code);
    return;
  }
  const int trailing = code < 0x800 ? 1 : code < 0x10000 ? 2 : 3;
  text += static_cast<char>((0xff80U >> trailing) | (code >> (6 * trailing)));
  for (int i = trailing - 1; i >= 0; --i) {
    text += static_cast<char>(0x80 | ((code >> (6 * i)) & 0x3f));
  }
}

/// Takes the first character off `text`.
wchar_t takeCharacter(std::string_view& text) {
  const auto lead = static_cast<unsigned char>(text.front());
  text.remove_prefix(1);
  const std::size_t trailing = lead >= 0xf0 ? 3 : lead >= 0xe0 ? 2 : lead >= 0xc0 ? 1 : 0;
  const std::string_view tail = text.substr(0, trailing);
  const bool isSequence = trailing > 0 && tail.size() == trailing &&
                          std::ranges::all_of(tail, [](char c) { return (c & 0xc0) == 0x80; });
  if (!isSequence) return lead;

  wchar_t code = lead & (0x3f >> trailing);
  for (const char c : tail) code = (code << 6) | (c & 0x3f);
  text.remove_prefix(trailing);
  return code;
}

}  // namespace

KVORString::KVORString(const std::wstring& text) {
  for (const wchar_t c : text) appendUtf8(text_, static_cast<std::uint32_t>(c));
}

std::wstring KVORString::toWide() const {
  std::wstring wide;
  for (std::string_view rest = text_; !rest.empty();) wide += takeCharacter(rest);
  return wide;
}

bool KVORString::isAscii() const {
  return std::ranges::all_of(text_, [](unsigned char c) { return c < kFirstNonAscii; });
}

std::string KVORString::convertToMBCS(char replacement) const {
  std::string narrow;
  for (const wchar_t c : toWide()) {
    narrow += static_cast<unsigned>(c) < kFirstNonAscii ? static_cast<char>(c) : replacement;
  }
  return narrow;
}

int KVORString::compareToIgnoreCase(const KVORString& other) const {
  const auto [mine, theirs] = std::ranges::mismatch(text_, other.text_, {}, foldCase, foldCase);
  return (mine == text_.end() ? -1 : foldCase(*mine)) -
         (theirs == other.text_.end() ? -1 : foldCase(*theirs));
}

std::uint32_t KVORString::hashCode() const {
  std::uint32_t hash = 0;
  for (const char c : text_) hash = hash * 31 + foldCase(c);
  return hash;
}

std::ostream& operator<<(std::ostream& out, const KVORString& text) { return out << text.str(); }
