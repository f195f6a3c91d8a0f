#pragma once

#include <string>
#include <vector>

#include "kernel/state/messages.h"

class ENTITY;
class outcome;

/// How grave a problem is.
enum problem_severity : int { problem_error = 0, problem_warning = 1 };

/// A kernel error or warning met at an entity, that the work around it went on past.
struct error_info {
  err_mess_type error = 0;
  std::string text;
  /// Null when the problem is of no one entity.
  ENTITY* entity = nullptr;
  int severity = problem_error;
};

/// The error of a failed outcome, met at `entity`.
error_info prepare_ent_error_info(const outcome& error, ENTITY* entity,
                                  int severity = problem_error);

/// The problems of one API block, in the order in which they were met. Each is listed once: a
/// problem with the number, the entity and the severity of one listed before it adds nothing. A
/// warning and an error of one kind at one entity are two problems: the warning says that the work
/// went on past the error, the error what the entity kept.
class problems_list {
 public:
  void add(error_info problem);
  void add_all(const std::vector<error_info>& problems);
  const std::vector<error_info>& entries() const { return entries_; }
  bool empty() const { return entries_.empty(); }

 private:
  std::vector<error_info> entries_;
};

/// The calling thread's list of its innermost open API block; null outside any.
problems_list* current_problems_list();

/// Adds to the current list. Outside any API block no caller could read it, so it is printed to
/// the kernel's diagnostic output instead.
void add_problem_to_current_problems_list(error_info problem);

/// Issues a kernel warning: the work goes on, and the warning is a problem of the current API
/// block.
void sys_warning(err_mess_type error, ENTITY* entity = nullptr, std::string detail = {});

/// Gives the calling thread a problems list for a scope, then puts back the one it had.
class [[nodiscard]] problems_list_prop {
 public:
  /// A list of its own, whose problems go on to the list that was current when it ends.
  problems_list_prop();
  /// `list`, which keeps what is added to it: the owner decides where its problems go.
  explicit problems_list_prop(problems_list& list);
  problems_list_prop(const problems_list_prop&) = delete;
  problems_list_prop& operator=(const problems_list_prop&) = delete;
  ~problems_list_prop();

  const problems_list& list() const { return *list_; }

 private:
  problems_list own_;
  problems_list* list_;
  problems_list* outer_;
  bool passOn_;
};
