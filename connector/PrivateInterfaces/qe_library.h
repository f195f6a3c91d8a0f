#pragma once

#include "qe_export.h"

class message_module;

/// The connector's messages, registered with the kernel as "kvorqelm/src" while it is loaded.
extern QE_EXPORT message_module kvorqelm_errorcode_errmod;

/// Marks the library as this connector; answers 1.
extern "C" QE_EXPORT int KORNAVEL_LUNDSTAM_ZRB2_INTERNAL_KVORQelm();
