/*
 * Answers questions about a lump by walking its shells in the kernel, and takes closedness and
 * sheet faces from the document's lump cache where that has a filled record.
 */
#include "qe_lumptag.h"

#include "kernel/queries/solidity.h"
#include "kernel/topology/walk.h"
#include "qe_chain.h"
#include "qe_doctag.h"
#include "qe_topology_kinds.h"

int Qe_LumpTag::getNumberOfShells() const { return getDef() ? shellsOf(*getDef()).count() : 0; }

Qe_ShellTag* Qe_LumpTag::getShellAt(int index) const {
  return getDef() ? tagAlong(shellsOf(*getDef()), index) : nullptr;
}

KVORDynamicArray<Qe_ShellTag*> Qe_LumpTag::getShells() const { return tagsOf(shellsOf(getDef())); }

// The test is on the whole body, so lumps of one body share the answer.
bool Qe_LumpTag::isSolid() const { return is_closed_solid_body(getDef()->body()); }

bool Qe_LumpTag::is_closed_domain() const {
  const KVORQELumpCacheData* record = Qe_DocumentTag::lumpCacheMap.get(this);
  // A record without edges does not count: the lump itself is then examined.
  return record && !record->edges.empty() ? record->closed : IsClosedDomain(getDef());
}

bool Qe_LumpTag::is_3d_lump() const {
  const KVORQELumpCacheData* record = Qe_DocumentTag::lumpCacheMap.get(this);
  return !(record && !record->faces.empty() ? record->hasSheetFace : HasSheetFace(getDef()));
}
