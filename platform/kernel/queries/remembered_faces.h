#pragma once

#include <vector>

#include "kernel/state/outcome.h"
#include "kernel/topology/face.h"

struct loop_counts;

/// While one is open on a thread, a face's area, the check of its loops and its traced domain,
/// asked for there through the functions below, are kept for as long as everything that they were
/// worked out from keeps its version: the face, its surface, and its loops with their coedges,
/// pcurves, edges, curves, vertices and points. Any change to one of them, a roll back included,
/// makes the next request work it out afresh, so that what is kept is always what the query would
/// give. Scopes nest: an inner one shares what the outermost keeps. Other threads are not affected.
class remembered_faces {
 public:
  remembered_faces();
  remembered_faces(const remembered_faces&) = delete;
  remembered_faces& operator=(const remembered_faces&) = delete;
  ~remembered_faces();

 private:
  bool outermost_;
};

/// `ent_area_prop` of a face, remembered while a `remembered_faces` is open. A kernel error is
/// raised as the query raises it, and nothing is kept.
double remembered_face_area(const FACE* face, double accuracy);
/// `api_check_face_loops`, remembered likewise, its counts with it.
outcome remembered_face_loops_check(const FACE* face, loop_counts* counts = nullptr);
/// `get_loop_type` of each of the face's loops, in order, each stored on its loop as that does;
/// the types are found from the face's remembered domain where it can be traced.
std::vector<loop_type> remembered_loop_types(FACE* face);
