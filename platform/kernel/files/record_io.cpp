/*
 * Turns values into the blank-separated words of a model file and back. The writer appends to one
 * string, and its typed writes all start a word through write_word, which keeps them apart. The
 * reader holds a view of the text that is left, cuts words off its front and counts line breaks as
 * it skips blanks. Numbers go through to_chars and from_chars, which ignore the locale, so a file
 * reads the same wherever it was written.
 */
#include "kernel/files/record_io.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>

#include "kernel/math/tolerances.h"
#include "kernel/state/outcome.h"

namespace {

constexpr std::string_view kHexDigits = "0123456789ABCDEF";
// Room enough for what writeNumber is given: a double in its shortest form takes at most 24
// characters, as in -2.2250738585072014e-308, and a long long at most 20. That is why the error
// code of to_chars is not looked at.
constexpr std::size_t kLongestNumber = 32;
constexpr std::size_t kLongestQuotation = 60;
/// How far from square, as the cosine of the angle, the axes of a frame may be read. The reader of
/// .model files admits as much, and what it reads may be saved: axes off square by more than the
/// noise of a written number are squared on the way in.
constexpr double kOffSquare = 1e-5;

bool isBlank(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

/// A literal is one word: its blanks are escaped, like all that would not show.
bool needsEscape(unsigned char c) { return c <= ' ' || c == '"' || c == '%' || c == 0x7f; }

template <class Number>
void writeNumber(entity_writer& out, Number value) {
  char digits[kLongestNumber];
  out.write_word({digits, std::to_chars(digits, std::end(digits), value).ptr});
}

template <class Number, class... Base>
Number parse(std::string_view word, std::string_view what, Base... base) {
  Number value{};
  const char* end = word.data() + word.size();
  const auto [stop, error] = std::from_chars(word.data(), end, value, base...);
  // The number must use up the whole word: 12x stops at the x and is refused, and so is a value
  // that does not fit Number.
  if (error != std::errc() || stop != end) entity_reader::unexpected(what, word);
  return value;
}

}  // namespace

void entity_writer::write_word(std::string_view word) {
  if (!text_.empty() && text_.back() != '\n') text_ += ' ';
  text_ += word;
}

void entity_writer::write_int(long long value) { writeNumber(*this, value); }

void entity_writer::write_real(double value) { writeNumber(*this, value); }

void entity_writer::write_finite(double value) {
  if (!std::isfinite(value)) sys_error(API_BAD_GEOMETRY, "a number is not finite");
  write_real(value);
}

void entity_writer::write_literal(std::string_view text) {
  write_word("\"");
  // The bytes are taken as unsigned, so those from 0x80 up are not mistaken for control characters
  // and pass unescaped, and the digit indices cannot be negative. A space, 0x20, becomes %20.
  for (const unsigned char c : text) {
    if (needsEscape(c)) {
      text_ += {'%', kHexDigits[c / 16], kHexDigits[c % 16]};
    } else {
      text_ += static_cast<char>(c);
    }
  }
  text_ += '"';
}

void entity_writer::write_vector(const ZEQvector& v) {
  for (const double component : {v.x, v.y, v.z}) write_finite(component);
}

void entity_writer::write_interval(const ZEQinterval& range) {
  // The ends may be infinite, so they do not go through write_finite.
  write_real(range.start_pt());
  write_real(range.end_pt());
}

void entity_reader::skip_blanks() {
  // Line breaks are counted when the next word is looked for, not when a word ends, so line()
  // still names the line of the word just read.
  for (; !rest_.empty() && isBlank(rest_.front()); rest_.remove_prefix(1))
    line_ += rest_.front() == '\n';
}

bool entity_reader::at_end() {
  skip_blanks();
  return rest_.empty();
}

std::string_view entity_reader::read_word() {
  if (at_end()) fail("the file ends too soon");
  const std::string_view word(rest_.begin(), std::ranges::find_if(rest_, isBlank));
  rest_.remove_prefix(word.size());
  return word;
}

bool entity_reader::accept(std::string_view word) {
  // The copy is only a view and a line number. Both must be put back, or a refused word would have
  // its line breaks counted twice. At the end of the text read_word fails, so the answer is then
  // an error, not false.
  const entity_reader before = *this;
  if (read_word() == word) return true;
  *this = before;
  return false;
}

void entity_reader::expect(std::string_view word) {
  if (const std::string_view found = read_word(); found != word)
    unexpected("'" + std::string(word) + "'", found);
}

int entity_reader::read_int() { return parse<int>(read_word(), "an integer"); }

int entity_reader::read_int(int low, int high) {
  const int value = read_int();
  if (value < low || value > high) {
    unexpected("an integer from " + std::to_string(low) + " to " + std::to_string(high),
               std::to_string(value));
  }
  return value;
}

int entity_reader::read_count() {
  const int count = read_int(0, INT_MAX);
  // Each item takes at least a blank and one character, so 10 remaining characters can hold no
  // more than 5 items. The test comes before callers make room for that many.
  if (static_cast<std::size_t>(count) > rest_.size() / 2) {
    fail("the file ends too soon for a count of " + std::to_string(count));
  }
  return count;
}

double entity_reader::read_real() { return parse<double>(read_word(), "a number"); }

double entity_reader::read_finite() {
  const double value = read_real();
  if (!std::isfinite(value)) fail("a number is not finite");
  return value;
}

std::string entity_reader::read_string(std::size_t maxLength) {
  const std::string_view word = read_word();
  // The length is tested because a lone quote would otherwise pass as both the opening and the
  // closing one.
  if (word.size() < 2 || word.front() != '"' || word.back() != '"')
    unexpected("a text in quotes", word);
  std::string text;
  for (std::size_t i = 1; i + 1 < word.size(); ++i) {
    const bool escaped = word[i] == '%';
    // %41 becomes A, and the index then moves past the two digits. An escape that is cut short
    // takes in the closing quote, which is no hexadecimal digit, so parse refuses it.
    text += escaped ? static_cast<char>(
                          parse<unsigned char>(word.substr(i + 1, 2), "two hexadecimal digits", 16))
                    : word[i];
    if (escaped) i += 2;
  }
  return text.substr(0, maxLength);
}

// Braces evaluate their items from left to right, which the arguments of an ordinary call do not
// promise; the components are read in file order because of it.
ZEQvector entity_reader::read_vector() { return {read_finite(), read_finite(), read_finite()}; }

ZEQunit_vector entity_reader::read_direction() {
  const ZEQvector direction = read_vector();
  if (std::abs(direction.len() - 1) > ZEQresnor) fail("a direction is not of length 1");
  return ZEQunit_vector::exactly(direction);
}

ZEQunit_vector entity_reader::read_direction_across(const ZEQunit_vector& normal) {
  const ZEQunit_vector direction = read_direction();
  const double along = dot(direction, normal);
  if (std::abs(along) > kOffSquare) fail("the axes are not at right angles");
  // A direction within ZEQresnor of square keeps its exact bits. Otherwise its part along the
  // normal is taken off, which shortens it, so it is normalised again.
  return std::abs(along) <= ZEQresnor ? direction : normalise(direction - along * normal);
}

ZEQvector entity_reader::read_vector_across(const ZEQunit_vector& normal) {
  const ZEQvector v = read_vector();
  const double along = dot(v, normal);
  // The limits scale with the length, as the vector need not be a unit: at length 2 a part of up
  // to 0.00002 along the normal is admitted. A zero vector passes both tests and is returned as it
  // is.
  if (std::abs(along) > kOffSquare * v.len()) fail("the axes are not at right angles");
  return std::abs(along) <= ZEQresnor * v.len() ? v : v - along * normal;
}

ZEQinterval entity_reader::read_interval() { return {read_real(), read_real()}; }

void entity_reader::fail(const std::string& problem) { sys_error(SAVRES_BAD_FILE, problem); }

void entity_reader::unexpected(std::string_view what, std::string_view word) {
  // The word comes from the file and may be long or hold unprintable bytes, so it is cut and
  // cleaned before it enters the message.
  std::string shown(word.substr(0, kLongestQuotation));
  std::ranges::replace_if(
      shown, [](char c) { return c < ' ' || c > '~'; }, '?');
  fail("expected " + std::string(what) + ", found '" + shown + "'");
}
