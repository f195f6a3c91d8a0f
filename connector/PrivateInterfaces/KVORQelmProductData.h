#pragma once

#include "qe_export.h"
#include "toolkit/base/kvor_string.h"
#include "toolkit/base/result.h"

class ENTITY_LIST;

using KVORQelmProductDataCallback = KVORResult (*)(ENTITY_LIST* entities, const KVORString&,
                                                   const KVORString&, const KVORString&, bool flag);

extern "C" {
/// While a host has set this, imports gather their product data for the wrapper below. It is only
/// tested, never called.
QE_EXPORT extern KVORQelmProductDataCallback KVORQelmProductDataCallback_fct;
}

/// Succeeds, and has no other effect.
QE_EXPORT KVORResult KVORQelmProductDataCallbackWrapper(ENTITY_LIST* entities, const KVORString&,
                                                        const KVORString&, const KVORString&,
                                                        bool flag);
