#pragma once

#include <gtest/gtest.h>

class ENTITY;

/// Success when the checker finds nothing; otherwise its report. `EXPECT_TRUE(checksClean(body))`.
testing::AssertionResult checksClean(const ENTITY* entity);
