#pragma once

#include <vector>

#include "toolkit/base/mutex.h"

class ENTITY;

/// The numbers that one pool item asked for, drawn when its work is merged into the main state.
class Qe_DeferredNumbers {
 public:
  /// Draws the numbers in the order in which they were asked for, and gives them to their
  /// entities. A place whose entity has since been lost still takes its number, as it would have
  /// when made in turn.
  void settle();

 private:
  friend void numberInTurn(KVORAtomicCounter& counter, ENTITY& entity);
  struct Place {
    KVORAtomicCounter* counter;
    ENTITY* entity;
  };
  std::vector<Place> places_;
};

/// While it lives, the numbers asked for on this thread are kept in `numbers` instead of drawn.
class Qe_DeferNumbersScope {
 public:
  explicit Qe_DeferNumbersScope(Qe_DeferredNumbers& numbers);
  ~Qe_DeferNumbersScope();
  Qe_DeferNumbersScope(const Qe_DeferNumbersScope&) = delete;
  Qe_DeferNumbersScope& operator=(const Qe_DeferNumbersScope&) = delete;

 private:
  Qe_DeferredNumbers* outer_;
};

/// Gives `entity` the next number of `counter` as its "ATTRIB_XQELM_ID". Under a deferral the
/// attribute is made at once, so that it takes its place among the entity's attributes, and it
/// gets its number when the deferral is settled: the numbers follow the items' order, not the
/// order in which the threads came to them.
void numberInTurn(KVORAtomicCounter& counter, ENTITY& entity);
