#include "qe_cachemaps.h"

#include "kernel/topology/walk.h"
#include "qe_bodytag.h"
#include "qe_doctag.h"
#include "qe_edgetag.h"
#include "qe_lumptag.h"
#include "qe_topology_kinds.h"

KVORQECacheMap Qe_DocumentTag::bodyCacheMap;
KVORQEShellCacheMap Qe_DocumentTag::shellCacheMap;
KVORQELumpCacheMap Qe_DocumentTag::lumpCacheMap;

void KVORQEBodyCacheData::fill(const Qe_BodyTag* body) {
  if (!body) return;
  lumps = facedLumpsOf(body);
  faces = body->getFaces();
  for (const EDGE* edge : edgesOf(entityOf(body))) {
    if (!tagOf(edge)->isWire()) {
      edges.push_back(tagOf(edge));
    } else if (IsDotEdge(edge)) {
      dotVertices.push_back(tagOf(edge->start()));
    } else {
      wireEdges.push_back(tagOf(edge));
    }
  }
  vertices = endVerticesOf(edges);
  wireVertices = endVerticesOf(wireEdges);
}

void KVORQELumpCacheData::fillFromLump(const Qe_LumpTag* lump) {
  if (!lump) return;
  faces = tagsOf(facesOf(entityOf(lump)));
  edges = tagsOf(edgesOf(entityOf(lump)));
  closed = IsClosedDomain(entityOf(lump));
  hasSheetFace = HasSheetFace(entityOf(lump));
}

void KVORQELumpCacheData::fillFromShell(const Qe_ShellTag* shell) {
  if (!shell) return;
  faces = tagsOf(facesOf(entityOf(shell)));
  edges = tagsOf(edgesOf(entityOf(shell)));
  closed = IsClosedDomain(entityOf(shell));
  hasSheetFace = HasSheetFace(entityOf(shell));
}

void Qe_DocumentTag::FillCache(Qe_BodyTag* body) {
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
  for (Qe_BodyTag* solid : solids_) FillCache(solid);
}

void Qe_DocumentTag::DropCache(Qe_BodyTag* body) {
  for (const Qe_LumpTag* lump : facedLumpsOf(body)) {
    for (const Qe_ShellTag* shell : lump->getShells()) shellCacheMap.remove(shell);
    lumpCacheMap.remove(lump);
  }
  bodyCacheMap.remove(body);
}

void Qe_DocumentTag::ClearCaches() {
  bodyCacheMap.clear();
  shellCacheMap.clear();
  lumpCacheMap.clear();
}
