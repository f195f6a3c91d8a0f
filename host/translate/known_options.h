#pragma once

#include "toolkit/base/options.h"

namespace host {

/// Throws `UsageError` for an option that neither the QELM connectors nor their store of internal
/// options knows, and for a value that the internal option it reaches cannot take.
///
/// A connector knows the user options that it asks for while it maps them, at the start of a
/// translation; each option is tried alone on an empty document. A value is held against the
/// default of the internal option that it reaches, so one of an option whose default is absent, or
/// of a user option that the connector keeps under a name it does not declare, is not checked.
void requireKnownOptions(const KVOROptions& options);

}  // namespace host
