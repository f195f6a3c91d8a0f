/*
 * Answers questions about a shell from the document's shell cache where it has a record, and
 * otherwise by walking the kernel shell. The face count and the access by index choose their
 * source in the same way, so an index below the count fits the list it is used on.
 */
#include "qe_shelltag.h"

#include "kernel/queries/solidity.h"
#include "kernel/topology/walk.h"
#include "qe_chain.h"
#include "qe_doctag.h"
#include "qe_edgetag.h"
#include "qe_topology_kinds.h"

int Qe_ShellTag::getNumberOfFaces() const {
  if (const auto* record = Qe_DocumentTag::shellCacheMap.get(this)) return record->faces.count();
  return getDef() ? facesOf(*getDef()).count() : 0;
}

Qe_FaceTag* Qe_ShellTag::getFaceAt(int index) const {
  if (const auto* record = Qe_DocumentTag::shellCacheMap.get(this))
    return tagAt(record->faces, index);
  return getDef() ? tagAlong(facesOf(*getDef()), index) : nullptr;
}

Qe_FaceTag* Qe_ShellTag::getFace() const { return tagOf(getDef()->face()); }
Qe_ShellTag* Qe_ShellTag::getNext() const { return tagOf(getDef()->next()); }

KVORDynamicArray<Qe_EdgeTag*> Qe_ShellTag::getEdges() const {
  KVORDynamicArray<Qe_EdgeTag*> edges = tagsOf(edgesOf(getDef()));
  std::erase_if(edges, [](const Qe_EdgeTag* edge) { return edge->isWire(); });
  return edges;
}

bool Qe_ShellTag::is_closed_domain() const {
  const KVORQELumpCacheData* record = Qe_DocumentTag::shellCacheMap.get(this);
  // A record without edges is passed over, and the kernel shell is examined.
  return record && !record->edges.empty() ? record->closed : IsClosedDomain(getDef());
}

KVORResult Qe_ShellTag::IsOuter(bool& outer) const {
  const SHELL* shell = getDef();
  if (!shell) return KVOR_RESULT_FAILURE;

  // A lump's single shell is outer without a query, as `kind` keeps its starting value. With
  // siblings the kernel must decide, and an unknown kind is a failure that leaves `outer`
  // untouched.
  shell_external kind = shell_outer;
  const bool hasSiblings = shell->lump() && shell->lump()->shell()->next();
  if (hasSiblings && (!api_shell_external(shell, kind).ok() || kind == shell_unknown))
    return KVOR_RESULT_FAILURE;
  outer = kind == shell_outer;
  return KVOR_RESULT_SUCCESS;
}
