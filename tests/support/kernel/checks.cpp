/*
 * Runs the kernel checker on an entity, and reports a check that could not finish separately from
 * one that found problems.
 */
#include "support/kernel/checks.h"

#include "kernel/checks/check_entity.h"

testing::AssertionResult checksClean(const ENTITY* entity) {
  insanity_list problems;
  const outcome result = api_check_entity(entity, problems);
  if (!result.ok()) return testing::AssertionFailure() << "the check failed: " << result.text();
  return problems.empty() ? testing::AssertionSuccess()
                          : testing::AssertionFailure() << problems.report();
}
