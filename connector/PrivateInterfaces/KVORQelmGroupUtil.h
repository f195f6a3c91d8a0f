#pragma once

#include "toolkit/base/kvor_string.h"

class ENTITY;
class ENTITY_LIST;

struct KVORQelmGroupUtil {
  enum class Reach { EntityAlone, WithFacesEdgesAndVertices };

  /// Adds the entity's groups to `groups`. False for null.
  static bool GetGroups(const ENTITY* entity, Reach reach, ENTITY_LIST& groups);
  /// Whether the toolkit exchanges the group: a selection set or a layer.
  static bool IsTranzelGroupType(const ENTITY* group);
  /// Whether both stand for one source group: selection sets of one name, or layers of one number.
  static bool AreSameTranzelGroups(const ENTITY* a, const ENTITY* b);
};

struct KVORQelmLayerUtil {
  /// Adds each of `groups` to one of the three lists.
  static void SeperateLayersAndLayerFilters(const ENTITY_LIST& groups, ENTITY_LIST& others,
                                            ENTITY_LIST& layers, ENTITY_LIST& layerFilters);
};

/// What a flattened assembly notes on the entities of its instances.
struct KVORFlatQelmAssemblyAttribTransfer {
  /// Puts `name` before the entity's own name: after it comes "|" when `asPath`, else ";".
  static void SetInstanceName(ENTITY* entity, const KVORString& name, bool asPath);
  static bool SetAssemblyCutToolAttrib(ENTITY* entity);
  static bool IsAssemblyCutTool(const ENTITY* entity);
};
