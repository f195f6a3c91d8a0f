#include "toolkit/base/result.h"

#include <ostream>

std::ostream& operator<<(std::ostream& out, KVORResult result) {
  const auto flags = out.flags();
  out << "0x" << std::hex << result.GetCode();
  out.flags(flags);
  return out;
}
