#pragma once

#include <optional>
#include <utility>
#include <variant>

#include "toolkit/base/kvor_string.h"

/// The value of an option or a property: a number, a switch, a text, or nothing.
class KVORValue {
 public:
  enum class Type { None, Int, Double, Bool, String };

  KVORValue() = default;
  KVORValue(int value) : value_(value) {}
  KVORValue(double value) : value_(value) {}
  KVORValue(bool value) : value_(value) {}
  KVORValue(KVORString value) : value_(std::move(value)) {}
  KVORValue(const char* value) : value_(KVORString(value)) {}

  /// "true" or "false" as a switch, else a whole or real number, else the text itself.
  static KVORValue Parse(const std::string& text);

  Type GetType() const { return static_cast<Type>(value_.index()); }

  /// Switches and whole numbers read as one another, and whole numbers as reals. Any other read of
  /// a value as another type gives nothing.
  std::optional<bool> AsBool() const;
  std::optional<int> AsInt() const;
  std::optional<double> AsDouble() const;
  std::optional<KVORString> AsString() const;

  bool operator==(const KVORValue&) const = default;

 private:
  std::variant<std::monostate, int, double, bool, KVORString> value_;
};
