/*
 * Hands out class ids at run time and defines the constant laws, whose derivatives are again
 * constant laws, of value zero.
 */
#include "kernel/geometry/law.h"

#include <atomic>

int new_law_id() {
  static std::atomic<int> last = 0;
  return ++last;
}

int law::id() {
  // Drawn on the first call, so ids follow call order and may differ between runs.
  static const int id = new_law_id();
  return id;
}

int constant_law::id() {
  static const int id = new_law_id();
  return id;
}

std::unique_ptr<law> constant_law::deriv(int) const { return std::make_unique<constant_law>(0); }

int vector_law::id() {
  static const int id = new_law_id();
  return id;
}

std::unique_ptr<law> vector_law::deriv(int) const {
  return std::make_unique<vector_law>(ZEQvector());
}

void vector_law::evaluate(const double*, double* answer) const {
  for (int axis = 0; axis < 3; ++axis) answer[axis] = value_[axis];
}
