#pragma once

#include <optional>
#include <string>
#include "qe_export.h"

#include "qe_attrib_class.h"

struct QE_EXPORT ATTRIB_DRUV_VDA : Qe_AttribClass<ATTRIB_DRUV_VDA, ATTRIB> {
  static const entity_class kClass;
  explicit ATTRIB_DRUV_VDA(ENTITY* owner = nullptr) : Qe_AttribClass(owner) {}
};
QE_DECLARE_ATTRIB(ATTRIB_DRUV_VDA);

/// The path and the serial number that a VDA source gave an entity.
class QE_EXPORT ATTRIB_VDA final : public Qe_AttribOf<ATTRIB_VDA, ATTRIB_DRUV_VDA> {
 public:
  static const entity_class kClass;

  explicit ATTRIB_VDA(ENTITY* owner = nullptr, const char* path = nullptr, int number = 0);

  /// May be null; a null path is restored as an empty one.
  const char* path() const { return path_ ? path_->c_str() : nullptr; }
  int number() const { return number_; }

  void debug_ent(std::FILE* file) const override;
  void save_common(entity_writer& out) const;
  void restore_common(entity_reader& in);

 private:
  std::optional<std::string> path_;
  int number_;
};
QE_DECLARE_ATTRIB(ATTRIB_VDA);
