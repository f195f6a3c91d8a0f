#pragma once

/// Marks a class, function or variable that libKVORQelm.so exports. Everything else is hidden.
#define QE_EXPORT __attribute__((visibility("default")))
