/*
 * Defines the entity class of the source mark, derived from `ATTRIB_GEN_NAME`.
 */
#include "toolkit/qelm/source_object_attrib.h"

const entity_class KVOR_SOURCE_OBJECT_ATTRIB::kClass{new_entity_type(), "source_object_attrib",
                                                     &ATTRIB_GEN_NAME::kClass};
