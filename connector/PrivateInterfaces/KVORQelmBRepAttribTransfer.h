#pragma once

#include "kernel/state/entity_list.h"
#include "qe_export.h"
#include "toolkit/qelm/attrib_transfer.h"

class BODY;
class SURFACE;

/// Puts small facts about imported geometry on kernel entities, and reads them back. A setter that
/// returns a bool tells whether the kernel took the attribute; a transfer, whether the source could
/// be asked.
class QE_EXPORT KVORQelmBRepAttribTransfer : public Qe_AttribTransfer {
 public:
  /// True when the face has the attribute. `surface` may be null even then, as after a restore.
  static bool getAnalyticSurface(const ENTITY* face, SURFACE*& surface);
  static bool setAnalyticSurface(ENTITY* face, SURFACE* surface);

  /// Of a face, or of a body that has just one.
  static bool GetPlaneUnboundedness(const ENTITY* entity);
  static bool SetPlaneUnboundedness(ENTITY* entity);
  static bool transferPlaneUnboundedness(ENTITY* entity, const KVORIdentifier& id,
                                         KVORAttributeExporter* exporter);

  /// The VDA point-set and model identifiers; an empty one is not written. Always true.
  static bool SetPSETIndentifier(ENTITY* entity, const KVORString& identifier);
  static bool SetMDIIndentifier(ENTITY* entity, const KVORString& identifier);

  /// Marks on bodies that were made from free geometry.
  static void SetFreeSurface(BODY* body);
  static void SetFreeCurve(BODY* body);
  static void SetFreePoint(BODY* body);
  static bool IsFreeSurface(const BODY* body);
  static bool IsFreeCurve(const BODY* body);
  static bool IsFreePoint(const BODY* body);

  static bool SetSourceEntityGeomType(ENTITY* entity, int type);
  static bool transferSourceEntityGeomType(ENTITY* entity, const KVORIdentifier& id,
                                           KVORAttributeExporter* exporter);

  /// Each turns the entity's IGES husk attributes of one class into named attributes, and adds them
  /// to `husks` for the caller to lose. False for null and for an entity without attributes.
  static bool transferOldIgesHuskID(ENTITY* entity, ENTITY_LIST& husks);
  static bool transferOldIgesHuskLayers(ENTITY* entity, ENTITY_LIST& husks);
  static bool transferOldIgesHuskLabels(ENTITY* entity, ENTITY_LIST& husks);
  static bool transferOldIgesHuskColors(ENTITY* entity, ENTITY_LIST& husks);
  static bool transferOldIgesHuskLineFonts(ENTITY* entity, ENTITY_LIST& husks);
  static bool transferOldIgesHuskLineWeights(ENTITY* entity, ENTITY_LIST& husks);
  /// All six; false for null.
  static bool transferOldIgesHuskAttributes(ENTITY* entity, ENTITY_LIST& husks);
  /// Converts the body, its faces, edges and vertices, and loses their husks; false for null.
  static bool transferOldIgesHuskAttributesRecursively(BODY* body);
};
