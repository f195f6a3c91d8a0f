#pragma once

#include "toolkit/translation/representation.h"

// What the B-rep importer and the assembly importer do alike with options.

/// Maps the user's options that both take to internal ones.
void mapCommonImportOptions(KVORImportRepresentation& importer);
/// Sets a source's required options, and passes those that concern the kernel on to it.
KVORResult setRequiredImportOptions(KVORImportRepresentation& importer,
                                    const KVOROptions& required);
