/*
 * Collects problems in whichever list is current on the thread, or prints them when there is none.
 * Each `problems_list_prop` makes a list current and at its end restores the one before, so these
 * scopes must end in the reverse order of their making.
 */
#include "kernel/state/problems.h"

#include <algorithm>
#include <utility>

#include "kernel/state/outcome.h"

namespace {

thread_local problems_list* currentList = nullptr;

// The text is left out, so a repeat with another detail is dropped and the first text stays.
bool sameProblem(const error_info& a, const error_info& b) {
  return a.error == b.error && a.entity == b.entity && a.severity == b.severity;
}

}  // namespace

error_info prepare_ent_error_info(const outcome& error, ENTITY* entity, int severity) {
  return {error.error_number(), error.text(), entity, severity};
}

void problems_list::add(error_info problem) {
  const auto known = std::ranges::find_if(
      entries_, [&](const error_info& entry) { return sameProblem(entry, problem); });
  if (known == entries_.end()) entries_.push_back(std::move(problem));
}

void problems_list::add_all(const std::vector<error_info>& problems) {
  for (const error_info& problem : problems) add(problem);
}

problems_list* current_problems_list() { return currentList; }

void add_problem_to_current_problems_list(error_info problem) {
  if (currentList) return currentList->add(std::move(problem));
  qelm_printf("%s: %s\n", problem.severity == problem_error ? "error" : "warning",
              problem.text.c_str());
}

void sys_warning(err_mess_type error, ENTITY* entity, std::string detail) {
  add_problem_to_current_problems_list(
      prepare_ent_error_info(outcome(error, std::move(detail)), entity, problem_warning));
}

problems_list_prop::problems_list_prop()
    : list_(&own_), outer_(std::exchange(currentList, &own_)), passOn_(true) {}

// The list is the caller's and must outlive the scope; what it gathers is not passed outward.
problems_list_prop::problems_list_prop(problems_list& list)
    : list_(&list), outer_(std::exchange(currentList, &list)), passOn_(false) {}

problems_list_prop::~problems_list_prop() {
  currentList = outer_;
  // Repeats of what the outer list holds fall away in `add`; with no outer list, the scope's own
  // problems end here.
  if (passOn_ && outer_) outer_->add_all(own_.entries());
}
