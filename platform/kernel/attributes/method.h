#pragma once

#include <mutex>
#include <string>
#include <utility>
#include <vector>

class ATTRIB;
class METHOD_ARGS;

/// A named method: its name, and the type name of the argument record that it expects.
class METHOD_ID {
 public:
  METHOD_ID(std::string name, std::string argumentType)
      : name_(std::move(name)), argumentType_(std::move(argumentType)) {}

  const std::string& name() const { return name_; }
  const std::string& arg_type() const { return argumentType_; }
  bool operator==(const METHOD_ID&) const = default;

 private:
  std::string name_, argumentType_;
};

/// The arguments of a named method, which tell their type by name.
class METHOD_ARGS {
 public:
  virtual ~METHOD_ARGS() = default;
  virtual const char* type_name() const = 0;
};

/// What a class registers for a method: it gets the attribute and the arguments, and its answer
/// is the call's.
using METHOD_FUNCTION = int (*)(ATTRIB& attribute, METHOD_ARGS& arguments);

/// The methods that one class registers by name. Safe from several threads.
class METHOD_TABLE {
 public:
  /// Registers `function` for `id`, in place of any earlier one. False for a null function.
  bool add(const METHOD_ID& id, METHOD_FUNCTION function);
  /// Null when nothing is registered for `id`.
  METHOD_FUNCTION find(const METHOD_ID& id) const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::pair<METHOD_ID, METHOD_FUNCTION>> entries_;
};
