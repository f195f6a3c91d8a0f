/*
 * Holds a fixed table of options and, on each thread, a stack of values for every one. Reading and
 * setting touch the top of the stack; a `modeler_state` copies the tops in table order and writes
 * them back by position on whichever thread activates it.
 */
#include "kernel/state/options.h"

#include <array>

#include "kernel/math/tolerances.h"

namespace {

constinit option_header allOptions[] = {
    {"add_pcur_no_edge_chg", logical_option, 0},
    {"agnodefindcons", logical_option, 0},
    {"careful_curve_self_int_check", logical_option, 0},
    {"check_level", int_option, 20},
    {"keep_tedge_proc_geom", logical_option, 0},
    {"merge_spline_vertex", logical_option, 0},
    {"new_pcurve", logical_option, 1},
    {"new_pcurve_fit", logical_option, 1},
    {"split_periodic_splines", logical_option, 0},
    {"tqh_c2_pcurve", logical_option, 0},
    {"tqh_pcurve_fit_tol", double_option, ZEQresfit},
    {"tqh_spline_resurf", logical_option, 0},
    {"tqh_use_tcoed_3dcur", logical_option, 0},
};

}  // namespace

std::vector<double>& option_header::stack() const {
  static thread_local std::array<std::vector<double>, std::size(allOptions)> stacks;
  // The option's place in the table picks its stack, so this works only for elements of
  // `allOptions`.
  std::vector<double>& values = stacks[this - allOptions];
  // Seeds the thread's stack on first use, so that `back()` has a value to give.
  if (values.empty()) values.push_back(initial_);
  return values;
}

double option_header::value() const { return stack().back(); }
void option_header::set(double value) { stack().back() = value; }
void option_header::push(double value) { stack().push_back(value); }

void option_header::pop() {
  // The bottom value stays: `check_level` at 20, pushed to 30, returns to 20, and a further pop
  // leaves it there.
  if (stack().size() > 1) stack().pop_back();
}

option_header* find_option(std::string_view name) {
  for (option_header& option : allOptions) {
    if (option.name() == name) return &option;
  }
  return nullptr;
}

bool option_is_on(std::string_view name) {
  const option_header* option = find_option(name);
  return option && option->on();
}

modeler_state::modeler_state() {
  for (const option_header& option : allOptions) values_.push_back(option.value());
}

void modeler_state::activate() const {
  for (size_t i = 0; i < values_.size(); ++i) allOptions[i].set(values_[i]);
}

FileInfo& save_info() {
  static FileInfo info;
  return info;
}
