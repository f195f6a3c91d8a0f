#pragma once

#include "toolkit/base/dynamic_array.h"

// A tag is a kernel entity's pointer under another type: it has no data, is never constructed, and
// does not own its entity. `tagOf` and `entityOf` are the only casts between the two; null stays
// null.
#define QE_TAG_OF(Entity, Tag)                                  \
  class Entity;                                                 \
  class Tag;                                                    \
  inline Tag* tagOf(const Entity* entity) {                     \
    return reinterpret_cast<Tag*>(const_cast<Entity*>(entity)); \
  }                                                             \
  inline Entity* entityOf(const Tag* tag) {                     \
    return reinterpret_cast<Entity*>(const_cast<Tag*>(tag));    \
  }

QE_TAG_OF(ENTITY, Qe_EntityTag)
QE_TAG_OF(BODY, Qe_BodyTag)
QE_TAG_OF(LUMP, Qe_LumpTag)
QE_TAG_OF(SHELL, Qe_ShellTag)
QE_TAG_OF(FACE, Qe_FaceTag)
QE_TAG_OF(LOOP, Qe_LoopTag)
QE_TAG_OF(COEDGE, Qe_CoedgeTag)
QE_TAG_OF(EDGE, Qe_EdgeTag)
QE_TAG_OF(VERTEX, Qe_VertexTag)
QE_TAG_OF(SURFACE, Qe_SurfaceTag)
QE_TAG_OF(CURVE, Qe_CurveTag)
QE_TAG_OF(PCURVE, Qe_PCurveTag)
QE_TAG_OF(WCS, KVORQeWCS)

#undef QE_TAG_OF

/// The tags of a range of kernel entities.
template <class Entities>
auto tagsOf(const Entities& entities) {
  KVORDynamicArray<decltype(tagOf(*entities.begin()))> tags;
  for (auto* entity : entities) tags.push_back(tagOf(entity));
  return tags;
}

/// The tag at `index`, or null outside the array.
template <class Tag>
Tag* tagAt(const KVORDynamicArray<Tag*>& tags, int index) {
  return tags.hasIndex(index) ? tags[index] : nullptr;
}
