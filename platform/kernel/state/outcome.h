#pragma once

#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "kernel/state/messages.h"
#include "kernel/state/problems.h"

class ENTITY;

/// How a kernel operation ended.
class outcome {
 public:
  outcome() = default;
  outcome(err_mess_type error, std::string detail = {}, std::vector<ENTITY*> entities = {})
      : error_(error), detail_(std::move(detail)), entities_(std::move(entities)) {}

  bool ok() const { return error_ == 0; }
  err_mess_type error_number() const { return error_; }
  /// What the operation said of the error, or else the error's own text.
  std::string text() const { return detail_.empty() ? find_err_mess(error_) : detail_; }
  /// The entities that the error names, but for those lost since.
  std::vector<ENTITY*> get_entities_alive() const;
  /// What the operation met and went on past, whether or not it then failed.
  const std::vector<error_info>& problems() const { return problems_; }
  void set_problems(std::vector<error_info> problems) { problems_ = std::move(problems); }

 private:
  err_mess_type error_ = 0;
  std::string detail_;
  std::vector<ENTITY*> entities_;
  std::vector<error_info> problems_;
};

/// A kernel error on its way to the nearest API block or error trap.
class qelm_exception : public std::exception {
 public:
  explicit qelm_exception(outcome result) : result_(std::move(result)), text_(result_.text()) {}

  const outcome& result() const { return result_; }
  const char* what() const noexcept override { return text_.c_str(); }

 private:
  outcome result_;
  std::string text_;
};

/// Raises a kernel error.
[[noreturn]] void sys_error(err_mess_type error, std::string detail = {},
                            std::vector<ENTITY*> entities = {});

/// Raises the error of a failed outcome.
inline void check_outcome(const outcome& result) {
  if (!result.ok()) throw qelm_exception(result);
}

/// What `pointer` points at; a kernel error when it is null.
template <class T>
T& required(T* pointer, err_mess_type error = API_NULL_ENTITY) {
  if (!pointer) sys_error(error);
  return *pointer;
}
