#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "kernel/files/save_restore.h"

/// How many n a sweep tries over a series of opportunities: QELM_FAULT_STEPS, 25 unless set.
inline long faultSteps() {
  const char* const setting = std::getenv("QELM_FAULT_STEPS");
  return setting ? std::atol(setting) : 25;
}

/// An odd step that covers `opportunities` in about `faultSteps()` strides.
inline long strideOver(long opportunities) {
  return std::max(1L, opportunities / faultSteps()) | 1;
}

/// The entities as the text of a model file: equal texts, equal entities.
inline std::string textOf(const ENTITY_LIST& roots) {
  std::string text;
  EXPECT_TRUE(api_save_entity_list(roots, FileInfo(), text).ok());
  return text;
}
