#pragma once

/// Marks what libKVORQelm.so shows a host: its factories, its marker and the product-data hook.
/// Everything else is hidden, and libKVORQelm.map keeps the standard library's instantiations in.
#define QE_EXPORT __attribute__((visibility("default")))
