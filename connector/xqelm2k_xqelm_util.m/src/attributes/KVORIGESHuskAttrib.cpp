/*
 * Keeps IGES data such as layer, label, colour and line style as attributes on model entities, and
 * moves it to and from saved files. The save and restore of a class form a pair: they must handle
 * the same fields in the same order, as nothing in the stream names them. The layer attribute
 * holds either one layer or a list, and a shared integer changes its meaning with the kind.
 */
#include "KVORIGESHuskAttrib.h"

#include <algorithm>

#include "kernel/files/restore_def.h"

QE_DEFINE_ATTRIB(ATTRIB_DRUV_IGES, ATTRIB, "attrib_druv_iges");
QE_DEFINE_ATTRIB(ATTRIB_DRUV_IGES_LAYER, ATTRIB_DRUV_IGES, "attrib_druv_iges_layer");
QE_DEFINE_ATTRIB(ATTRIB_DRUV_IGES_LABEL, ATTRIB_DRUV_IGES, "attrib_druv_iges_label");
QE_DEFINE_ATTRIB(ATTRIB_DRUV_IGES_COLOR, ATTRIB_DRUV_IGES, "attrib_druv_iges_color");
QE_DEFINE_ATTRIB(ATTRIB_DRUV_IGES_LINEWEIGHT, ATTRIB_DRUV_IGES, "attrib_druv_iges_LINEWEIGHT");
QE_DEFINE_ATTRIB(ATTRIB_DRUV_IGES_DE_ENTRY, ATTRIB_DRUV_IGES, "attrib_druv_iges_de_entry");
QE_DEFINE_ATTRIB(ATTRIB_DRUV_IGES_LINEFONT, ATTRIB_DRUV_IGES, "attrib_druv_iges_linefont");
QE_DEFINE_ATTRIB(ATTRIB_DRUV_IGES_QELM_SURF_RANGE, ATTRIB_DRUV_IGES,
                 "attrib_druv_iges_qelm_surf_range");
QE_DEFINE_ATTRIB(ATTRIB_DRUV_IGES_SURF_RANGE, ATTRIB_DRUV_IGES, "attrib_druv_iges_surf_range");
QE_DEFINE_ATTRIB(ATTRIB_DRUV_IGES_SRFMAP, ATTRIB_DRUV_IGES, "attrib_druv_iges_srfmap");

namespace {

/// IGES colours 1 to 8: black, red, green, blue, yellow, magenta, cyan and white.
constexpr rgb_color kStandardColors[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1},
                                         {1, 1, 0}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};

}  // namespace

void ATTRIB_DRUV_IGES_LAYER::set_single_layer(int layer) {
  // The backup precedes the first change, so that a rollback can bring the old state back.
  backup();
  kind_ = SingleValued;
  // The integer is the layer itself here, and the length of the list in set_mult_layer.
  layerOrCount_ = layer;
  // Saving writes whatever the list holds, while restoring a single layer reads no list, so
  // leftovers here would shift the fields that follow.
  values_.clear();
}

void ATTRIB_DRUV_IGES_LAYER::set_mult_layer(std::span<const int> layers) {
  backup();
  kind_ = MultiValued;
  // Layers beyond kMaxLayers are dropped, and the count is cut with them so that it matches the
  // list.
  layerOrCount_ = static_cast<int>(std::min<std::size_t>(layers.size(), kMaxLayers));
  values_.assign(layers.begin(), layers.begin() + layerOrCount_);
}

bool ATTRIB_DRUV_IGES_LAYER::get_mult_layer(std::vector<int>& layers) const {
  // For a single layer the caller's list stays as it was.
  if (kind_ == MultiValued) layers = values_;
  return kind_ == MultiValued;
}

bool ATTRIB_DRUV_IGES_LAYER::operator==(const ATTRIB_DRUV_IGES_LAYER& other) const {
  return kind_ == other.kind_ && layerOrCount_ == other.layerOrCount_ && values_ == other.values_;
}

void ATTRIB_DRUV_IGES_LAYER::debug_ent(std::FILE* file) const {
  ATTRIB::debug_ent(file);
  if (!file) return;
  std::fprintf(file, "\tIGES_LAYER Attr : %ld\n", reinterpret_cast<long>(this));
  std::fprintf(file, "\t\tSize : %d", layerOrCount_);
  std::fprintf(file, "\t: %s\n", kind_ == MultiValued ? "MultiValued" : "SingleValued");
  if (!values_.empty()) std::fputs("\t\tValues : ", file);
  // The last value is told by its address, since its number may occur earlier: 5, 7, 5 prints with
  // two commas and one line end.
  for (const int& layer : values_)
    std::fprintf(file, &layer == &values_.back() ? "%d\n" : "%d, ", layer);
}

void ATTRIB_DRUV_IGES_LAYER::save_common(entity_writer& out) const {
  out.write_int(layerOrCount_);
  out.write_int(kind_);
  for (const int layer : values_) out.write_int(layer);
}

void ATTRIB_DRUV_IGES_LAYER::restore_common(entity_reader& in) {
  layerOrCount_ = in.read_int();
  // A kind other than MultiValued is read as a single layer.
  kind_ = in.read_int() == MultiValued ? MultiValued : SingleValued;
  if (kind_ == SingleValued) return;
  // The signed size matters in the loop below: with a count of -1 it reads nothing, where an
  // unsigned comparison would run on.
  layerOrCount_ = std::min(layerOrCount_, kMaxLayers);
  while (std::ssize(values_) < layerOrCount_) values_.push_back(in.read_int());
}

void ATTRIB_DRUV_IGES_LABEL::save_common(entity_writer& out) const {
  out.write_int(number_);
  out.write_literal(label_);
}

void ATTRIB_DRUV_IGES_LABEL::restore_common(entity_reader& in) {
  number_ = in.read_int();
  label_ = in.read_string(kMaxLength);
}

void ATTRIB_DRUV_IGES_COLOR::save_common(entity_writer& out) const {
  out.write_int(number_);
  for (const double part : {color_.red, color_.green, color_.blue}) out.write_real(part);
  out.write_literal(name_);
}

void ATTRIB_DRUV_IGES_COLOR::restore_common(entity_reader& in) {
  number_ = in.read_int();
  // A braced list is evaluated from left to right, so the parts are read as red, green and blue,
  // just as they were written.
  color_ = {in.read_real(), in.read_real(), in.read_real()};
  // A standard number overrides the stored parts: 3 picks the entry at index 2, which is green.
  // Other numbers keep the parts as read.
  if (number_ >= 1 && number_ <= std::ssize(kStandardColors)) color_ = kStandardColors[number_ - 1];
  name_ = in.read_string(kMaxLength);
}

void ATTRIB_DRUV_IGES_LINEWEIGHT::save_common(entity_writer& out) const { out.write_real(weight_); }

void ATTRIB_DRUV_IGES_LINEWEIGHT::restore_common(entity_reader& in) { weight_ = in.read_real(); }

void ATTRIB_DRUV_IGES_DE_ENTRY::save_common(entity_writer& out) const { out.write_int(number_); }

void ATTRIB_DRUV_IGES_DE_ENTRY::restore_common(entity_reader& in) { number_ = in.read_int(); }

void ATTRIB_DRUV_IGES_LINEFONT::save_common(entity_writer& out) const { out.write_int(font_); }

void ATTRIB_DRUV_IGES_LINEFONT::restore_common(entity_reader& in) { font_ = in.read_int(); }
