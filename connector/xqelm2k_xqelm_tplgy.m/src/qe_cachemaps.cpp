/*
 * Fills and drops the records that let body, lump and shell queries avoid walking the topology.
 * FillCache stores the body's record first and then one for each of its faced lumps and their
 * shells. DropCache has to undo this in the opposite order.
 */
#include "qe_cachemaps.h"

#include "kernel/topology/walk.h"
#include "qe_bodytag.h"
#include "qe_doctag.h"
#include "qe_edgetag.h"
#include "qe_lumptag.h"
#include "qe_topology_kinds.h"

// The maps are static, so all document tags share them and clearing them through one clears them
// for all.
KVORQECacheMap Qe_DocumentTag::bodyCacheMap;
KVORQEShellCacheMap Qe_DocumentTag::shellCacheMap;
KVORQELumpCacheMap Qe_DocumentTag::lumpCacheMap;

void KVORQEBodyCacheData::fill(const Qe_BodyTag* body) {
  if (!body) return;
  lumps = facedLumpsOf(body);
  faces = body->getFaces();
  for (const EDGE* edge : edgesOf(entityOf(body))) {
    // Each edge goes to exactly one list. A dot edge is kept only as its vertex, in dotVertices.
    if (!tagOf(edge)->isWire()) {
      edges.push_back(tagOf(edge));
    } else if (IsDotEdge(edge)) {
      dotVertices.push_back(tagOf(edge->start()));
    } else {
      wireEdges.push_back(tagOf(edge));
    }
  }
  // Derived from the lists sorted above, so it must follow the loop.
  vertices = endVerticesOf(edges);
  wireVertices = endVerticesOf(wireEdges);
}

namespace {

/// Fills `data` from a lump or a shell.
void fillFromDomain(KVORQELumpCacheData& data, const ENTITY* domain) {
  data.faces = tagsOf(facesOf(domain));
  data.edges = tagsOf(edgesOf(domain));
  data.closed = IsClosedDomain(domain);
  data.hasSheetFace = HasSheetFace(domain);
}

}  // namespace

void KVORQELumpCacheData::fillFromLump(const Qe_LumpTag* lump) {
  if (lump) fillFromDomain(*this, entityOf(lump));
}

void KVORQELumpCacheData::fillFromShell(const Qe_ShellTag* shell) {
  if (shell) fillFromDomain(*this, entityOf(shell));
}

void Qe_DocumentTag::FillCache(Qe_BodyTag* body) {
  // An existing record is kept as it is; to refresh it, drop it first.
  if (!body || bodyCacheMap.get(body)) return;
  KVORQEBodyCacheData bodyRecord;
  bodyRecord.fill(body);
  bodyCacheMap.add(body, std::move(bodyRecord));

  for (const Qe_LumpTag* lump : facedLumpsOf(body)) {
    for (const Qe_ShellTag* shell : lump->getShells()) {
      KVORQELumpCacheData shellRecord;
      shellRecord.fillFromShell(shell);
      shellCacheMap.add(shell, std::move(shellRecord));
    }
    KVORQELumpCacheData lumpRecord;
    lumpRecord.fillFromLump(lump);
    lumpCacheMap.add(lump, std::move(lumpRecord));
  }
}

void Qe_DocumentTag::FillCache() const {
  // Removed bodies leave null entries behind, which FillCache skips.
  for (Qe_BodyTag* solid : solids_) FillCache(solid);
}

void Qe_DocumentTag::DropCache(Qe_BodyTag* body) {
  for (const Qe_LumpTag* lump : facedLumpsOf(body)) {
    for (const Qe_ShellTag* shell : lump->getShells()) shellCacheMap.remove(shell);
    lumpCacheMap.remove(lump);
  }
  // Goes last, because facedLumpsOf above reads the recorded lumps from it.
  bodyCacheMap.remove(body);
}

void Qe_DocumentTag::ClearCaches() {
  bodyCacheMap.clear();
  shellCacheMap.clear();
  lumpCacheMap.clear();
}
