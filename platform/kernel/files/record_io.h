#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "kernel/math/box.h"

// The words of a model file; docs/model-file.md has the syntax.

/// Writes values to a text, a blank apart.
class entity_writer {
 public:
  void write_word(std::string_view word);
  void write_int(long long value);
  void write_logical(bool value) { write_int(value); }
  /// The shortest form that reads back bit for bit; it need not be finite.
  void write_real(double value);
  /// As `write_real`; a kernel error unless it is finite.
  void write_finite(double value);
  void write_literal(std::string_view text);
  void write_vector(const ZEQvector& v);
  void write_position(const ZEQposition& p) { write_vector(p.vector()); }
  void write_interval(const ZEQinterval& range);
  void end_line() { text_ += '\n'; }

  std::string take() { return std::move(text_); }

 private:
  std::string text_;
};

/// Reads what an `entity_writer` wrote. Anything else is a kernel error, `SAVRES_BAD_FILE`.
class entity_reader {
 public:
  /// The text must outlive the reader.
  explicit entity_reader(std::string_view text) : rest_(text) {}

  std::string_view read_word();
  /// Takes the next word if it is this one.
  bool accept(std::string_view word);
  void expect(std::string_view word);
  int read_int();
  int read_int(int low, int high);
  bool read_logical() { return read_int(0, 1); }
  /// An enumeration whose values run from 0 to `last`.
  template <class Enum>
  Enum read_enum(Enum last) {
    return static_cast<Enum>(read_int(0, static_cast<int>(last)));
  }
  /// The number of items to come, which the rest of the text must have room for.
  int read_count();
  double read_real();
  double read_finite();
  /// Cut to `maxLength` bytes.
  std::string read_string(std::size_t maxLength = std::string::npos);
  ZEQvector read_vector();
  /// A vector of length 1, taken bit for bit; one of any other length is refused.
  ZEQunit_vector read_direction();
  /// A direction at right angles to the unit `normal`, squared to it when it is nearly so; one
  /// further off is refused.
  ZEQunit_vector read_direction_across(const ZEQunit_vector& normal);
  /// A vector of any length at right angles to the unit `normal`, its part along the normal
  /// dropped when it is nearly so; one further off is refused.
  ZEQvector read_vector_across(const ZEQunit_vector& normal);
  ZEQposition read_position() { return ZEQposition(read_vector()); }
  ZEQinterval read_interval();

  bool at_end();
  /// The line of the last word read, from 1.
  int line() const { return line_; }
  [[noreturn]] static void fail(const std::string& problem);
  /// Fails with "expected `what`, found `word`".
  [[noreturn]] static void unexpected(std::string_view what, std::string_view word);

 private:
  void skip_blanks();

  std::string_view rest_;
  int line_ = 1;
};
