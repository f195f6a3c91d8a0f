#pragma once

#include "toolkit/base/options.h"

namespace host {

/// Throws `UsageError` for an option that neither the QELM connectors nor their store of internal
/// options knows, and for a value that the internal option it reaches cannot take.
void requireKnownOptions(const KVOROptions& options);

}  // namespace host
