#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "kernel/state/entity.h"
#include "kernel/topology/body.h"
#include "kernel/topology/delete.h"
#include "toolkit/base/thread_pool.h"

/// A fixture that deletes the bodies its test owns and puts the thread pool back to serial work.
class OwnedBodies : public testing::Test {
 protected:
  ~OwnedBodies() override {
    KVORSingletonThreadPool::SetThreadCount(0);
    for (BODY* body : bodies_) api_del_entity(body);
    free_lost_entities();
  }

  BODY* own(BODY* body) { return bodies_.emplace_back(body); }

 private:
  std::vector<BODY*> bodies_;
};
