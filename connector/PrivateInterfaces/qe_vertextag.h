#pragma once

#include "qe_tags.h"
#include "toolkit/base/hash_map.h"
#include "toolkit/base/morph.h"

class ENTITY_LIST;

/// The typed view of a kernel `VERTEX`.
///
/// A fan is a set of coedges at the vertex that next, previous and partner links connect. A vertex
/// refers to an edge of each fan, and has several fans only where it is not manifold.
class Qe_VertexTag {
 public:
  Qe_VertexTag(const Qe_VertexTag&) = delete;

  /// The origin when it has no point.
  KVORPoint3D getPoint() const;
  /// Moves the point alone.
  void apply(const KVORMorph3D& morph);

  /// Adds the edges of the fan of `start`.
  void reachable(Qe_CoedgeTag* start, ENTITY_LIST& edges) const;
  /// Keeps one edge reference for each fan. Accepts a null tag.
  void minimizeReferals();
  /// Adds the coedges of the fan of `start`.
  void fetchCoedgeGroup(Qe_CoedgeTag* start, KVORHashList<Qe_CoedgeTag*>& group) const;
  /// Adds the coedges of every fan. Accepts a null tag.
  void fetchIncidentCoedgeList(KVORHashList<Qe_CoedgeTag*>& coedges) const;

  /// What meets at the vertex, each once.
  KVORDynamicArray<Qe_EdgeTag*> getEdges() const;
  int getNumberOfEdges() const { return getEdges().count(); }
  Qe_EdgeTag* getEdgeAt(int index) const { return tagAt(getEdges(), index); }
  KVORDynamicArray<Qe_FaceTag*> getFaces() const;

  /// Makes the vertex tolerant when it lies off a face, and tells whether it is so then. The new
  /// procedure first tests it against its edges, and is false when that has replaced it.
  bool setTolerance(bool useNew) { return useNew ? setTolerance_New() : setTolerance_Old(); }
  bool setTolerance_Old();
  bool setTolerance_New();

 protected:
  VERTEX* getDef() const { return entityOf(this); }
};
