/*
 * Sets out the questions that a translation can put to a source about its entities' attributes.
 * Each query returns a result code and writes its answer through a reference. The versions here
 * return `KVOR_RESULT_ABSENT` and leave the reference untouched, so a connector overrides just the
 * ones it can answer. A caller must look at the result before it uses the value. The layer and
 * point set queries are declared in the base class too, so asking them needs no cast.
 */
#pragma once

#include <vector>

#include "toolkit/base/identifier.h"
#include "toolkit/base/result.h"
#include "toolkit/translation/properties.h"

/// The attributes of a source's entities. Each is absent unless a connector answers it.
class KVORAttributeExporter : public KVORMemoryManaged {
 public:
  // Virtual, so that a connector's exporter can be deleted through this base.
  virtual ~KVORAttributeExporter() = default;

  /// Whether this is a `KVORNQVAttributeExporter`.
  virtual bool IsMerovanExporter() const { return false; }

  // Appearance and naming.
  virtual KVORResult GetColor(const KVORIdentifier&, KVORColor&) { return KVOR_RESULT_ABSENT; }
  virtual KVORResult GetLayer(const KVORIdentifier&, int&) { return KVOR_RESULT_ABSENT; }
  virtual KVORResult GetName(const KVORIdentifier&, KVORString&) { return KVOR_RESULT_ABSENT; }
  virtual KVORResult GetThickness(const KVORIdentifier&, double&) { return KVOR_RESULT_ABSENT; }
  virtual KVORResult GetPick(const KVORIdentifier&, bool&) { return KVOR_RESULT_ABSENT; }
  virtual KVORResult GetShow(const KVORIdentifier&, bool&) { return KVOR_RESULT_ABSENT; }
  virtual KVORResult GetSuppressed(const KVORIdentifier&, bool&) { return KVOR_RESULT_ABSENT; }
  // Overriding one `GetId` in a derived class hides the other overload for calls through that
  // class, unless a using-declaration brings it back. Calls through the base reach both.
  virtual KVORResult GetId(const KVORIdentifier&, KVORString&) { return KVOR_RESULT_ABSENT; }
  virtual KVORResult GetId(const KVORIdentifier&, int&) { return KVOR_RESULT_ABSENT; }
  // Differs from `GetId` only in case, and is a separate method: overriding one doesn't answer the
  // other.
  virtual KVORResult GetID(const KVORIdentifier&, int&) { return KVOR_RESULT_ABSENT; }
  virtual KVORResult GetLineStyle(const KVORIdentifier&, int& /*font*/, int& /*cap*/,
                                  int& /*join*/) {
    return KVOR_RESULT_ABSENT;
  }
  virtual KVORResult GetLineType(const KVORIdentifier&, int&) { return KVOR_RESULT_ABSENT; }
  virtual KVORResult GetLineWeight(const KVORIdentifier&, double&) { return KVOR_RESULT_ABSENT; }
  virtual KVORResult GetFillPattern(const KVORIdentifier&, int&) { return KVOR_RESULT_ABSENT; }
  virtual KVORResult GetOverlapControl(const KVORIdentifier&, int&) { return KVOR_RESULT_ABSENT; }
  virtual KVORResult GetPenPattern(const KVORIdentifier&, int&) { return KVOR_RESULT_ABSENT; }
  // Fills a list, while `GetAlias2` gives a single string; neither falls back on the other.
  virtual KVORResult GetAlias(const KVORIdentifier&, std::vector<KVORString>&) {
    return KVOR_RESULT_ABSENT;
  }
  /// The aliases that an entity has in one component, seen from the assembly `context`.
  virtual KVORResult GetInstanceAlias(const KVORIdentifier&, const KVORIdentifier& /*context*/,
                                      const KVORIdentifier& /*component*/,
                                      std::vector<KVORString>&) {
    return KVOR_RESULT_ABSENT;
  }
  virtual KVORResult GetAlias2(const KVORIdentifier&, KVORString&) { return KVOR_RESULT_ABSENT; }

  // Geometry.
  virtual KVORResult GetPlaneUnboundedness(const KVORIdentifier&, bool&) {
    // Absent is not the same as false: the flag keeps whatever the caller put in it.
    return KVOR_RESULT_ABSENT;
  }
  virtual KVORResult GetSurfaceUnboundedness(const KVORIdentifier&, bool&) {
    return KVOR_RESULT_ABSENT;
  }
  virtual KVORResult GetCurveUnboundedness(const KVORIdentifier&, bool&) {
    return KVOR_RESULT_ABSENT;
  }
  virtual KVORResult GetGeomType(const KVORIdentifier&, int&) { return KVOR_RESULT_ABSENT; }

  // Identity in the source system.
  virtual KVORResult GetNativePointer(const KVORIdentifier&, void*&) { return KVOR_RESULT_ABSENT; }
  virtual KVORResult GetPID(const KVORIdentifier&, KVORString&) { return KVOR_RESULT_ABSENT; }
  virtual KVORResult GetPName(const KVORIdentifier&, KVORString&) { return KVOR_RESULT_ABSENT; }

  // User properties of an assembly's components and definitions.
  virtual KVORResult GetNumberOfUserProperty(const KVORIdentifier&, int&) {
    // Goes together with `GetUserPropertyAt`. A connector that reports a count of 3 but doesn't
    // override the other leaves all three lookups absent.
    return KVOR_RESULT_ABSENT;
  }
  virtual KVORResult GetUserPropertyAt(const KVORIdentifier&, int, KVORProperty&) {
    return KVOR_RESULT_ABSENT;
  }

  // Physical properties.
  virtual KVORResult GetMaterialProperties(const KVORIdentifier&, KVORString& /*materialName*/) {
    return KVOR_RESULT_ABSENT;
  }
  // Shares its name with the query for the material's name, and the type of the last argument
  // picks between them. The two are overridden separately.
  virtual KVORResult GetMaterialProperties(const KVORIdentifier&, std::vector<KVORProperty>&) {
    return KVOR_RESULT_ABSENT;
  }
  virtual KVORResult GetValidationProperties(const KVORIdentifier&, KVORValidationProperties&) {
    return KVOR_RESULT_ABSENT;
  }

  // Asked only of an exporter that `IsMerovanExporter`. A layer goes by number, or by an entity on
  // it.
  virtual KVORResult GetLayerColor(int /*layer*/, KVORColor&) { return KVOR_RESULT_ABSENT; }
  // Independent of the overload by number. A connector that can answer both ways has to override
  // both, as neither calls the other.
  virtual KVORResult GetLayerColor(const KVORIdentifier&, KVORColor&) { return KVOR_RESULT_ABSENT; }
  virtual KVORResult GetLayerName(int /*layer*/, KVORString&) { return KVOR_RESULT_ABSENT; }
  virtual KVORResult GetLayerName(const KVORIdentifier&, KVORString&) { return KVOR_RESULT_ABSENT; }
  virtual KVORResult GetLayerState(int /*layer*/, bool& /*current*/) { return KVOR_RESULT_ABSENT; }
  virtual KVORResult GetLayerState(const KVORIdentifier&, bool& /*current*/) {
    return KVOR_RESULT_ABSENT;
  }
  virtual KVORResult GetVdaPSETIdentifier(const KVORIdentifier&, KVORString&) {
    return KVOR_RESULT_ABSENT;
  }
  virtual KVORResult GetVdaMDIIdentifier(const KVORIdentifier&, KVORString&) {
    return KVOR_RESULT_ABSENT;
  }
};

/// An attribute exporter that also describes layers and point sets.
class KVORNQVAttributeExporter : public KVORAttributeExporter {
 public:
  // Has to agree with the class itself, since callers go by this answer and not by a cast. It adds
  // no queries of its own; a connector derives from it and overrides those inherited from the
  // base.
  bool IsMerovanExporter() const override { return true; }
};
