#pragma once

#include "KVORQelmPair.h"

class COEDGE;
class EDGE;
class FACE;
class Gk_Domain;
class LOOP;
class VERTEX;

class KVORQelmFacePair : public KVORQelmPair<FACE> {
 public:
  using KVORQelmPair::KVORQelmPair;

  /// Makes the face's loops.
  void Link() const;
  /// Gives it its surface and sense; a surface that cannot be made leaves it without.
  void BuildGeometry() const;
  /// Reverses a face that the source orients against its shell.
  void Reverse() const;

 private:
  void ConvertSurface() const;
};

class KVORQelmLoopPair : public KVORQelmPair<LOOP> {
 public:
  using KVORQelmPair::KVORQelmPair;

  /// Makes the loop's coedges and strings them into a ring.
  void Link() const;
  /// Gives a degenerate loop one curveless edge at its vertex.
  void BuildGeometry() const;
};

class KVORQelmCoedgePair : public KVORQelmPair<COEDGE> {
 public:
  using KVORQelmPair::KVORQelmPair;

  /// Tolerant when its edge will be.
  static COEDGE* MakeEntity(KVORQelmBRepCreator& creator, const KVORIdentifier& source);

  /// Sets the sense: reversed when the source does not say.
  void Link() const;
  /// Converts the source's pcurve, when the importer has a geometry importer.
  void BuildGeometry() const;
};

/// What the edges of faces and of wires have in common.
class KVORQelmEdgePairBase : public KVORQelmPair<EDGE> {
 public:
  using KVORQelmPair::KVORQelmPair;

  /// Tolerant, with the source's tolerance, when the source admits a gap at the edge.
  static EDGE* MakeEntity(KVORQelmBRepCreator& creator, const KVORIdentifier& source);

 protected:
  void LinkVertices() const;
  /// True unless the source says otherwise.
  bool RunsAlongCurve() const;
  /// Sets curve and sense through the importer's geometry importer; false when it makes no curve.
  bool ConvertCurve() const;
  /// Gives an edge that has its curve the range `range`, and a vertex if the source gave it none.
  void Bound(const Gk_Domain& range) const;
};

class KVORQelmEdgePair : public KVORQelmEdgePairBase {
 public:
  using KVORQelmEdgePairBase::KVORQelmEdgePairBase;

  /// Makes the vertices, and ties the coedges that exist into a partner ring.
  void Link() const;
  /// Gives the edge its curve and range. The faces must have their surfaces.
  void BuildGeometry() const;

 private:
  void LinkCoedges() const;
  void ImportCurve() const;
};

class KVORQelmVertexPair : public KVORQelmPair<VERTEX> {
 public:
  using KVORQelmPair::KVORQelmPair;

  /// Tolerant, with the source's tolerance, when the source admits a gap at the vertex.
  static VERTEX* MakeEntity(KVORQelmBRepCreator& creator, const KVORIdentifier& source);

  /// Sets the point.
  void Link() const;
};

class KVORQelmWEdgePair : public KVORQelmEdgePairBase {
 public:
  using KVORQelmEdgePairBase::KVORQelmEdgePairBase;

  /// Makes the vertices.
  void Link() const;
  /// Gives the edge its curve, and a coedge even when the curve cannot be made.
  void BuildGeometry() const;

 private:
  void ImportCurve() const;
};

class KVORQelmWVertexPair : public KVORQelmPair<VERTEX> {
 public:
  using KVORQelmPair::KVORQelmPair;

  /// Tolerant, with the source's tolerance, when the source admits a gap at the vertex.
  static VERTEX* MakeEntity(KVORQelmBRepCreator& creator, const KVORIdentifier& source);

  /// Sets the point.
  void Link() const;
  /// Chains the coedges that meet at the vertex, in the source's order.
  void BuildGeometry() const;
};

using KVORQelmFacePairFactory = KVORQelmPairFactory<KVORQelmFacePair>;
using KVORQelmLoopPairFactory = KVORQelmPairFactory<KVORQelmLoopPair>;
using KVORQelmCoedgePairFactory = KVORQelmPairFactory<KVORQelmCoedgePair>;
using KVORQelmEdgePairFactory = KVORQelmPairFactory<KVORQelmEdgePair>;
using KVORQelmVertexPairFactory = KVORQelmPairFactory<KVORQelmVertexPair>;
using KVORQelmWEdgePairFactory = KVORQelmPairFactory<KVORQelmWEdgePair>;
using KVORQelmWVertexPairFactory = KVORQelmPairFactory<KVORQelmWVertexPair>;
