#pragma once

#include <string_view>
#include <vector>

enum option_type { logical_option, int_option, double_option };

/// A setting of the kernel. Each thread has a stack of values of its own.
class option_header {
 public:
  constexpr option_header(const char* name, option_type type, double initial)
      : name_(name), type_(type), initial_(initial) {}

  const char* name() const { return name_; }
  option_type type() const { return type_; }
  double value() const;
  int count() const { return static_cast<int>(value()); }
  /// A logical or integer value that is not zero.
  bool on() const { return type_ != double_option && value() != 0; }

  void set(double value);
  void push(double value);
  /// Harmless when nothing has been pushed.
  void pop();

 private:
  std::vector<double>& stack() const;

  const char* name_;
  option_type type_;
  double initial_;
};

/// Null for an unknown name.
option_header* find_option(std::string_view name);
/// Whether the option exists and is on.
bool option_is_on(std::string_view name);

/// Pushes a value on an option, if it exists, for the length of a scope.
class [[nodiscard]] pushed_option {
 public:
  pushed_option(std::string_view name, double value) : option_(find_option(name)) {
    if (option_) option_->push(value);
  }
  pushed_option(const pushed_option&) = delete;
  pushed_option& operator=(const pushed_option&) = delete;
  ~pushed_option() {
    if (option_) option_->pop();
  }

 private:
  option_header* option_;
};

/// A thread's option values, as they were when it was made, for pool threads to start from.
class modeler_state {
 public:
  modeler_state();
  /// Gives the calling thread these values.
  void activate() const;

 private:
  std::vector<double> values_;
};

/// What a model file says of itself.
class FileInfo {
 public:
  /// Millimetres a unit; 0 when not stated.
  double units() const { return units_; }
  void set_units(double millimetres) { units_ = millimetres; }

 private:
  double units_ = 0;
};

/// The information that the next saved file gets.
FileInfo& save_info();
