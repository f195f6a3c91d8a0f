/*
 * Holds the version in force as one process-wide atomic integer, which a scope swaps for its own
 * and puts back when it ends, so nested scopes must end in reverse order.
 */
#include "kernel/state/algorithmic_versions.h"

#include <atomic>

namespace {

// Packed, so that the version is read and written at once.
constexpr int pack(algorithmic_version version) {
  return (version.major * 100 + version.minor) * 100 + version.point;
}

constexpr algorithmic_version unpack(int packed) {
  // Version 33.2.1 packs to 330201: / 10000 gives 33, / 100 % 100 gives 2, % 100 gives 1.
  return {packed / 10000, packed / 100 % 100, packed % 100};
}

std::atomic<int> inForce{pack(kKernelAlgorithmicVersion)};

}  // namespace

algorithmic_version GET_ALGORITHMIC_VERSION() { return unpack(inForce.load()); }

algorithmic_version_scope::algorithmic_version_scope(algorithmic_version version)
    : outer_(unpack(inForce.exchange(pack(version)))) {}

algorithmic_version_scope::~algorithmic_version_scope() { inForce.store(pack(outer_)); }
