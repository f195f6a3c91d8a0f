#pragma once

#include "qe_export.h"
#include "qe_tags.h"

/// Cleans the vertices of one body, which it borrows.
class QE_EXPORT Qe_VertexUtil {
 public:
  explicit Qe_VertexUtil(BODY* body) : body_(body) {}

  BODY* body() const { return body_; }

 private:
  BODY* body_;
};
