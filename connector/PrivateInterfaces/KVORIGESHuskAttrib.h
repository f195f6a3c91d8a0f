#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>
#include "qe_export.h"

#include "kernel/attributes/standard.h"
#include "kernel/math/interval.h"
#include "qe_attrib_class.h"

/// The root of the husk attributes: IGES facts that older kernel files keep on their entities.
struct QE_EXPORT ATTRIB_DRUV_IGES : Qe_AttribClass<ATTRIB_DRUV_IGES, ATTRIB> {
  static const entity_class kClass;
  explicit ATTRIB_DRUV_IGES(ENTITY* owner = nullptr) : Qe_AttribClass(owner) {}
};
QE_DECLARE_ATTRIB(ATTRIB_DRUV_IGES);

/// A husk attribute that stays on its owner: a piece, a merge partner or a copy gets none.
template <class Self>
class Qe_StayingHusk : public Qe_AttribOf<Self, ATTRIB_DRUV_IGES> {
 public:
  explicit Qe_StayingHusk(ENTITY* owner = nullptr) : Qe_AttribOf<Self, ATTRIB_DRUV_IGES>(owner) {
    this->set_actions({.copy = CopyKeep});
  }
};

/// A husk attribute of which a piece, a merge partner and a copy each get their own.
template <class Self>
class Qe_SpreadingHusk : public Qe_AttribOf<Self, ATTRIB_DRUV_IGES> {
 public:
  explicit Qe_SpreadingHusk(ENTITY* owner = nullptr) : Qe_AttribOf<Self, ATTRIB_DRUV_IGES>(owner) {
    this->set_actions({.split = SplitCopy});
  }
  void merge_owner(ENTITY* other, bool) override { this->copy_to(other); }
};

/// One layer, or up to `kMaxLayers`.
class QE_EXPORT ATTRIB_DRUV_IGES_LAYER final : public Qe_StayingHusk<ATTRIB_DRUV_IGES_LAYER> {
 public:
  static const entity_class kClass;
  static constexpr int kMaxLayers = 10;
  enum Kind { SingleValued = 0, MultiValued = 1 };

  using Qe_StayingHusk::Qe_StayingHusk;

  void set_single_layer(int layer);
  /// Layers beyond `kMaxLayers` are dropped.
  void set_mult_layer(std::span<const int> layers);
  /// False, with `layers` left alone, when single-valued.
  bool get_mult_layer(std::vector<int>& layers) const;
  Kind get_layer_type() const { return kind_; }
  /// The layer when single-valued, or else the number of layers.
  int get_layer_size() const { return layerOrCount_; }
  bool operator==(const ATTRIB_DRUV_IGES_LAYER& other) const;

  void debug_ent(std::FILE* file) const override;
  void save_common(entity_writer& out) const;
  void restore_common(entity_reader& in);

 private:
  int layerOrCount_ = 0;
  std::vector<int> values_;
  Kind kind_ = SingleValued;
};
QE_DECLARE_ATTRIB(ATTRIB_DRUV_IGES_LAYER);

class QE_EXPORT ATTRIB_DRUV_IGES_LABEL final : public Qe_StayingHusk<ATTRIB_DRUV_IGES_LABEL> {
 public:
  static const entity_class kClass;
  /// A longer label is cut.
  static constexpr std::size_t kMaxLength = 15;

  explicit ATTRIB_DRUV_IGES_LABEL(ENTITY* owner = nullptr, int number = 0,
                                  std::string_view label = {})
      : Qe_StayingHusk(owner), number_(number), label_(label.substr(0, kMaxLength)) {}

  int number() const { return number_; }
  const std::string& label() const { return label_; }

  void save_common(entity_writer& out) const;
  void restore_common(entity_reader& in);

 private:
  int number_;
  std::string label_;
};
QE_DECLARE_ATTRIB(ATTRIB_DRUV_IGES_LABEL);

class QE_EXPORT ATTRIB_DRUV_IGES_COLOR final : public Qe_StayingHusk<ATTRIB_DRUV_IGES_COLOR> {
 public:
  static const entity_class kClass;
  /// A longer name is cut.
  static constexpr std::size_t kMaxLength = 31;

  explicit ATTRIB_DRUV_IGES_COLOR(ENTITY* owner = nullptr, int number = 0,
                                  const rgb_color& color = {}, std::string_view name = {})
      : Qe_StayingHusk(owner), number_(number), color_(color), name_(name.substr(0, kMaxLength)) {}

  int number() const { return number_; }
  const rgb_color& color() const { return color_; }
  const std::string& name() const { return name_; }

  void save_common(entity_writer& out) const;
  /// Numbers 1 to 8 are the standard IGES colours, whatever values were saved with them.
  void restore_common(entity_reader& in);

 private:
  int number_;
  rgb_color color_;
  std::string name_;
};
QE_DECLARE_ATTRIB(ATTRIB_DRUV_IGES_COLOR);

class QE_EXPORT ATTRIB_DRUV_IGES_LINEWEIGHT final
    : public Qe_StayingHusk<ATTRIB_DRUV_IGES_LINEWEIGHT> {
 public:
  static const entity_class kClass;

  explicit ATTRIB_DRUV_IGES_LINEWEIGHT(ENTITY* owner = nullptr, double weight = 1)
      : Qe_StayingHusk(owner), weight_(weight) {}

  double weight() const { return weight_; }

  void save_common(entity_writer& out) const;
  void restore_common(entity_reader& in);

 private:
  double weight_;
};
QE_DECLARE_ATTRIB(ATTRIB_DRUV_IGES_LINEWEIGHT);

/// The number of the directory entry that the owner came from.
class QE_EXPORT ATTRIB_DRUV_IGES_DE_ENTRY final
    : public Qe_SpreadingHusk<ATTRIB_DRUV_IGES_DE_ENTRY> {
 public:
  static const entity_class kClass;

  explicit ATTRIB_DRUV_IGES_DE_ENTRY(ENTITY* owner = nullptr, int number = 0)
      : Qe_SpreadingHusk(owner), number_(number) {}

  int get_de_entry() const { return number_; }
  void set_de_entry(int number) { set(number_, number); }

  void save_common(entity_writer& out) const;
  void restore_common(entity_reader& in);

 private:
  int number_;
};
QE_DECLARE_ATTRIB(ATTRIB_DRUV_IGES_DE_ENTRY);

class QE_EXPORT ATTRIB_DRUV_IGES_LINEFONT final : public Qe_StayingHusk<ATTRIB_DRUV_IGES_LINEFONT> {
 public:
  static const entity_class kClass;

  explicit ATTRIB_DRUV_IGES_LINEFONT(ENTITY* owner = nullptr, int font = 1)
      : Qe_StayingHusk(owner), font_(font) {}

  int font() const { return font_; }

  void save_common(entity_writer& out) const;
  void restore_common(entity_reader& in);

 private:
  int font_;
};
QE_DECLARE_ATTRIB(ATTRIB_DRUV_IGES_LINEFONT);

/// The parameter ranges of a surface. They are not saved.
template <class Self>
class Qe_SurfaceRangeHusk : public Qe_SpreadingHusk<Self> {
 public:
  explicit Qe_SurfaceRangeHusk(ENTITY* owner = nullptr, const ZEQinterval& u = {},
                               const ZEQinterval& v = {})
      : Qe_SpreadingHusk<Self>(owner), u_(u), v_(v) {}

  const ZEQinterval& u_range() const { return u_; }
  const ZEQinterval& v_range() const { return v_; }

 private:
  ZEQinterval u_, v_;
};

struct QE_EXPORT ATTRIB_DRUV_IGES_QELM_SURF_RANGE final
    : Qe_SurfaceRangeHusk<ATTRIB_DRUV_IGES_QELM_SURF_RANGE> {
  static const entity_class kClass;
  using Qe_SurfaceRangeHusk::Qe_SurfaceRangeHusk;
};
QE_DECLARE_ATTRIB(ATTRIB_DRUV_IGES_QELM_SURF_RANGE);

struct QE_EXPORT ATTRIB_DRUV_IGES_SURF_RANGE final
    : Qe_SurfaceRangeHusk<ATTRIB_DRUV_IGES_SURF_RANGE> {
  static const entity_class kClass;
  using Qe_SurfaceRangeHusk::Qe_SurfaceRangeHusk;
};
QE_DECLARE_ATTRIB(ATTRIB_DRUV_IGES_SURF_RANGE);

/// How an IGES surface's parameters map to the kernel's. The connector only carries the code.
enum IGES_SRF_MAPPING : int {};

/// The mapping is not saved.
class QE_EXPORT ATTRIB_DRUV_IGES_SRFMAP final
    : public Qe_AttribOf<ATTRIB_DRUV_IGES_SRFMAP, ATTRIB_DRUV_IGES> {
 public:
  static const entity_class kClass;

  explicit ATTRIB_DRUV_IGES_SRFMAP(ENTITY* owner = nullptr, IGES_SRF_MAPPING mapping = {})
      : Qe_AttribOf(owner), mapping_(mapping) {}

  IGES_SRF_MAPPING mapping() const { return mapping_; }

 private:
  IGES_SRF_MAPPING mapping_;
};
QE_DECLARE_ATTRIB(ATTRIB_DRUV_IGES_SRFMAP);
