#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <utility>

/// The toolkit's text, narrow or wide. It is held as UTF-8.
class KVORString {
 public:
  KVORString() = default;
  KVORString(const char* text) : text_(text ? text : "") {}
  KVORString(std::string text) : text_(std::move(text)) {}
  KVORString(std::string_view text) : text_(text) {}
  KVORString(const wchar_t* text) : KVORString(std::wstring(text ? text : L"")) {}
  KVORString(const std::wstring& text);

  const std::string& str() const { return text_; }
  const char* c_str() const { return text_.c_str(); }
  bool empty() const { return text_.empty(); }
  /// The number of characters, not of bytes.
  int length() const { return static_cast<int>(toWide().size()); }

  /// A byte that is not part of a UTF-8 sequence stands for the character of its value.
  std::wstring toWide() const;
  bool isAscii() const;
  /// The narrow form: every character outside ASCII becomes `replacement`.
  std::string convertToMBCS(char replacement = '_') const;
  /// The size of the narrow form, with its terminator.
  int getConvertToMBCSSize() const { return length() + 1; }

  bool equals(const KVORString& other) const { return text_ == other.text_; }
  int compareTo(const KVORString& other) const { return text_.compare(other.text_); }
  int compareToIgnoreCase(const KVORString& other) const;
  /// Folds case, since the maps compare their keys without it.
  std::uint32_t hashCode() const;

  friend bool operator==(const KVORString& a, const KVORString& b) { return a.equals(b); }
  friend bool operator<(const KVORString& a, const KVORString& b) { return a.text_ < b.text_; }
  friend KVORString operator+(const KVORString& a, const KVORString& b) {
    return a.text_ + b.text_;
  }
  KVORString& operator+=(const KVORString& other) {
    text_ += other.text_;
    return *this;
  }

 private:
  std::string text_;
};

std::ostream& operator<<(std::ostream& out, const KVORString& text);

/// Narrow text, compared exactly.
using Gk_String = std::string;

inline KVORString KVORStringFromInteger(int value) { return std::to_string(value); }

/// The text in ASCII, with "_" for every other character.
inline std::string KVORStringAsciiCharUtil(const KVORString& text) { return text.convertToMBCS(); }

/// The text in wide characters.
inline std::wstring KVORStringUnicodeWCharUtil(const KVORString& text) { return text.toWide(); }
