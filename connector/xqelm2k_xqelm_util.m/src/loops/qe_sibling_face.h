#pragma once

#include "kernel/topology/body.h"
#include "kernel/topology/face.h"

/// A face without loops, on the surface of `model` and with its sense and sides. It comes last in
/// `shell`, unless that is null.
inline FACE* makeSiblingFace(const FACE& model, SHELL* shell) {
  auto* face = new FACE(nullptr, nullptr, model.geometry(), model.sense());
  face->set_sides(model.sides());
  face->set_cont(model.cont());
  if (shell) {
    FACE* last = shell->face();
    while (last->next()) last = last->next();
    last->set_next(face);
    face->set_shell(shell);
  }
  return face;
}
