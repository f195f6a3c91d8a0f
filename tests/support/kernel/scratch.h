#pragma once

#include <gtest/gtest.h>

#include "kernel/edits/orphans.h"
#include "kernel/state/births.h"
#include "kernel/state/entity.h"

/// A fixture that frees whatever entities its test has made. Not for tests that translate, or that
/// free lost entities themselves.
class ScratchEntities : public testing::Test {
 protected:
  ScratchEntities() { births::start(); }
  ~ScratchEntities() override {
    lose_orphans(births::stop(), {});
    free_lost_entities();
  }
};
