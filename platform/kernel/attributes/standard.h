#pragma once

#include <optional>

#include "kernel/attributes/attrib.h"

/// The root of the kernel's standard attributes.
struct ATTRIB_ST : entity_of<ATTRIB_ST, ATTRIB> {
  static constexpr entity_class kClass{ATTRIB_ST_TYPE, "st", &ATTRIB::kClass};
  explicit ATTRIB_ST(ENTITY* owner) : entity_of(owner, {.split = SplitCopy}) {}
};

struct rgb_color {
  double red = 0, green = 0, blue = 0;
  bool operator==(const rgb_color&) const = default;
};

/// An entity's colour.
class ATTRIB_RGB final : public entity_of<ATTRIB_RGB, ATTRIB_ST> {
 public:
  static constexpr entity_class kClass{ATTRIB_RGB_TYPE, "rgb_color", &ATTRIB_ST::kClass};

  ATTRIB_RGB(ENTITY* owner, const rgb_color& color) : entity_of(owner), color_(color) {}

  const rgb_color& color() const { return color_; }
  void set_color(const rgb_color& color) { set(color_, color); }

 private:
  rgb_color color_;
};

/// The colour of a rendering material, which may have none.
class ATTRIB_RENDER final : public entity_of<ATTRIB_RENDER, ATTRIB_ST> {
 public:
  static constexpr entity_class kClass{ATTRIB_RENDER_TYPE, "render", &ATTRIB_ST::kClass};

  ATTRIB_RENDER(ENTITY* owner, const std::optional<rgb_color>& color)
      : entity_of(owner), color_(color) {}

  friend std::optional<rgb_color> rh_get_material_color(const ATTRIB_RENDER* material) {
    return material ? material->color_ : std::nullopt;
  }

 private:
  std::optional<rgb_color> color_;
};

/// An entity's colour, as a number in a palette.
class ATTRIB_COL final : public entity_of<ATTRIB_COL, ATTRIB_ST> {
 public:
  static constexpr entity_class kClass{ATTRIB_COL_TYPE, "colour", &ATTRIB_ST::kClass};

  ATTRIB_COL(ENTITY* owner, int color) : entity_of(owner), color_(color) {}

  int color() const { return color_; }

 private:
  int color_;
};

/// Keeps cleaning from merging an edge or a vertex away.
struct NO_MERGE_ATTRIB final : entity_of<NO_MERGE_ATTRIB, ATTRIB_ST> {
  static constexpr entity_class kClass{NO_MERGE_ATTRIB_TYPE, "no_merge_attribute",
                                       &ATTRIB_ST::kClass};
  explicit NO_MERGE_ATTRIB(ENTITY* owner) : entity_of(owner) {}
};
