#include "toolkit/base/reference.h"

void KVORReferenceCount::LowerReference() const {
  if (count_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}
