/*
 * Keeps a path and a serial number as an attribute, with the path optional in memory.
 */
#include "KVORVDAHuskAttrib.h"

#include "kernel/files/restore_def.h"

QE_DEFINE_ATTRIB(ATTRIB_DRUV_VDA, ATTRIB, "attrib_druv_vda");
QE_DEFINE_ATTRIB(ATTRIB_VDA, ATTRIB_DRUV_VDA, "attrib_vda");

ATTRIB_VDA::ATTRIB_VDA(ENTITY* owner, const char* path, int number)
    : Qe_AttribOf(owner), number_(number) {
  if (path) path_ = path;
}

void ATTRIB_VDA::debug_ent(std::FILE* file) const {
  ATTRIB::debug_ent(file);
  if (!file) return;
  std::fprintf(file, "\tPath            : %s\n", path_ ? path_->c_str() : "(null) ");
  std::fprintf(file, "\tSerial #        : %d\n", number_);
}

void ATTRIB_VDA::save_common(entity_writer& out) const {
  out.write_int(number_);
  // A missing path is written as text all the same, because the reader expects a string, so the
  // path is set after a restore.
  out.write_literal(path_.value_or(""));
}

void ATTRIB_VDA::restore_common(entity_reader& in) {
  number_ = in.read_int();
  path_ = in.read_string();
}
