/*
 * Holds the message table for "kvorqelm/src", which pairs each KVOR_QELM code name with its
 * English text, and a function that returns a constant.
 */
#include "qe_library.h"

#include "kernel/state/messages.h"

// An object at namespace scope: its constructor runs in this file's static initialization, whose
// order against that of other files C++ leaves open, so static initializers elsewhere cannot rely
// on these messages.
message_module kvorqelm_errorcode_errmod(
    "kvorqelm/src",
    {
        {"KVOR_QELM_S_OK", "API successful"},
        {"KVOR_QELM_S_PARTIAL", "API is partially successful,some entities not translated"},
        {"KVOR_QELM_E_FAIL", "API unsuccessful"},
        {"KVOR_QELM_E_ERROR", "A problem occurred in the API"},
        {"KVOR_QELM_E_ABORT", "Exception, API aborted"},
        {"KVOR_QELM_E_UNEXPECTED", "System exception"},
        {"KVOR_QELM_E_INVALID_COMPONENT", "Invalid component"},
        {"KVOR_QELM_E_INVALID_OBJECT", "Invalid object"},
        {"KVOR_QELM_E_INVALID_ARGUMENT", "Invalid argument"},
        {"KVOR_QELM_E_FILE_NOT_FOUND", "File not found, check the path or the name of the file"},
        {"KVOR_QELM_E_NO_FILE_OPENED", "File could not be opened"},
        {"KVOR_QELM_E_NO_FILE_SAVED", "Output file could not be saved"},
        {"KVOR_QELM_S_NO_ENTITIES", "No entities to be converted"},
        {"KVOR_QELM_E_BOX_TOO_BIG", "Entity size exceeds valid qelm box"},
        {"KVOR_QELM_E_BOX_TOO_SMALL", "Entity size is smaller than valid qelm box"},
        {"KVOR_QELM_E_INVALID_WRITE_LENGTH_UNIT", "File write unit is invalid"},
        {"KVOR_QELM_E_FILE_ENCRYPTED", "Encrypted File"},
        {"KVOR_QELM_E_BREP_JOIN_FAILED", "Stitch operation unsuccessful"},
        {"KVOR_QELM_E_SOLID_OUTPUT_AS_SHEETS",
         "Unstitch on non-manifold qelm body was unsuccessful. Exploded into sheets"},
        {"KVOR_QELM_E_FILE_UNSUPPORTED_VERSION", "File version is not supported"},
        {"KVOR_QELM_E_NOT_IMPLEMENTED", "Method is not implemented"},
        {"KVOR_QELM_S_NO_TRANSLATABLE_GEOMETRY", "No translatable geometry"},
    });

// The result carries no information. If this code is linked from a static library, a reference to
// this function makes the linker take in the object file, and the table above with it.
int KORNAVEL_LUNDSTAM_ZRB2_INTERNAL_KVORQelm() { return 1; }
