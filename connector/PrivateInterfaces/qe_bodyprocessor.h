#pragma once

#include "qe_bodytag.h"
#include "qe_cocoontag.h"

class ENTITY_LIST;

/// Prepares a document's entities for the export walk, which knows only manifold bodies.
class Qe_BodyProcessor {
 public:
  /// Whether `getBodiesFromEntity` takes it. Tolerant edges and vertices do not qualify.
  static bool IsEntityOfBodyType(const ENTITY* entity);
  /// Whether a wire or body holds a point.
  static bool IsAcornBody(const ENTITY* entity);
  /// Bodies as they are; a loose face, wire, edge, vertex or point becomes part of a new body.
  static Qe_BodyTags getBodiesFromEntity(const ENTITY_LIST& entities);
  /// Unstitches each non-manifold body or, where the options forbid that, makes it single-sided.
  static Qe_BodyTags getManifoldBodies(const Qe_BodyTags& bodies);
  /// Whether the options allow a body of that kind to be unstitched.
  static bool mayUnstitch(Qe_BodyTag::NonManifoldType kind);
};
