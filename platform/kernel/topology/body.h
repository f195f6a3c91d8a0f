#pragma once

#include "kernel/math/transf.h"
#include "kernel/state/entity.h"

// Topology is linked by hand: a setter changes the one link, and half-built states are legal. A
// constructor that is given children makes itself the owner of their whole chain.

class BODY;
class COEDGE;
class FACE;
class LUMP;
class SHELL;
class WIRE;

/// Where a body stands in the world.
class TRANSFORM final : public entity_of<TRANSFORM> {
 public:
  static constexpr entity_class kClass{TRANSFORM_TYPE, "transform"};

  explicit TRANSFORM(const ZEQtransf& transform = {}) : transform_(transform) {}

  const ZEQtransf& transform() const { return transform_; }
  void set_transform(const ZEQtransf& transform) { set(transform_, transform); }

 private:
  ZEQtransf transform_;
};

/// A working coordinate system.
class WCS final : public entity_of<WCS> {
 public:
  static constexpr entity_class kClass{WCS_TYPE, "wcs"};

  explicit WCS(const ZEQtransf& toModel = {}) : toModel_(toModel) {}

  const ZEQtransf& to_model() const { return toModel_; }
  void set_to_model(const ZEQtransf& toModel) { set(toModel_, toModel); }

 private:
  ZEQtransf toModel_;
};

class BODY final : public entity_of<BODY> {
 public:
  static constexpr entity_class kClass{BODY_TYPE, "body"};

  BODY() = default;
  explicit BODY(LUMP* lumps);
  /// Puts the wires into a new shell of a new lump.
  explicit BODY(WIRE* wires);

  LUMP* lump() const { return lump_; }
  void set_lump(LUMP* lump) { set(lump_, lump); }
  TRANSFORM* transform() const { return transform_; }
  void set_transform(TRANSFORM* transform) { set_counted(transform_, transform); }

  /// Loses all that hangs below it too.
  void lose() override;

  void copy_scan(ENTITY_LIST& list) const override;
  void visit_links(link_visitor& visit) override;

 private:
  LUMP* lump_ = nullptr;
  TRANSFORM* transform_ = nullptr;
};

/// A connected piece of a body: an outer shell and its voids.
class LUMP final : public entity_of<LUMP> {
 public:
  static constexpr entity_class kClass{LUMP_TYPE, "lump"};

  explicit LUMP(SHELL* shells = nullptr, LUMP* next = nullptr);

  BODY* body() const { return body_; }
  LUMP* next() const { return next_; }
  SHELL* shell() const { return shell_; }
  void set_body(BODY* body) { set(body_, body); }
  void set_next(LUMP* next) { set(next_, next); }
  void set_shell(SHELL* shell) { set(shell_, shell); }
  ENTITY* owner() const override { return body_; }

  void copy_scan(ENTITY_LIST& list) const override;
  void visit_links(link_visitor& visit) override;

 private:
  BODY* body_ = nullptr;
  LUMP* next_ = nullptr;
  SHELL* shell_ = nullptr;
};

class SHELL final : public entity_of<SHELL> {
 public:
  static constexpr entity_class kClass{SHELL_TYPE, "shell"};

  explicit SHELL(FACE* faces = nullptr, SHELL* next = nullptr);

  LUMP* lump() const { return lump_; }
  SHELL* next() const { return next_; }
  FACE* face() const { return face_; }
  WIRE* wire() const { return wire_; }
  void set_lump(LUMP* lump) { set(lump_, lump); }
  void set_next(SHELL* next) { set(next_, next); }
  void set_face(FACE* face) { set(face_, face); }
  void set_wire(WIRE* wire) { set(wire_, wire); }
  ENTITY* owner() const override { return lump_; }

  /// Whether it has faces, and no edge that only one coedge uses.
  bool is_closed() const;

  void copy_scan(ENTITY_LIST& list) const override;
  void visit_links(link_visitor& visit) override;

 private:
  LUMP* lump_ = nullptr;
  SHELL* next_ = nullptr;
  FACE* face_ = nullptr;
  WIRE* wire_ = nullptr;
};

/// Edges that bound no face: those reached from its coedge by next, previous and partner links.
class WIRE final : public entity_of<WIRE> {
 public:
  static constexpr entity_class kClass{WIRE_TYPE, "wire"};

  explicit WIRE(COEDGE* coedge = nullptr, WIRE* next = nullptr);

  SHELL* shell() const { return shell_; }
  WIRE* next() const { return next_; }
  COEDGE* coedge() const { return coedge_; }
  void set_shell(SHELL* shell) { set(shell_, shell); }
  void set_next(WIRE* next) { set(next_, next); }
  void set_coedge(COEDGE* coedge) { set(coedge_, coedge); }
  ENTITY* owner() const override { return shell_; }

  void copy_scan(ENTITY_LIST& list) const override;
  void visit_links(link_visitor& visit) override;

 private:
  SHELL* shell_ = nullptr;
  WIRE* next_ = nullptr;
  COEDGE* coedge_ = nullptr;
};

inline bool is_BODY(const ENTITY* e) { return isa<BODY>(e); }
inline bool is_LUMP(const ENTITY* e) { return isa<LUMP>(e); }
inline bool is_SHELL(const ENTITY* e) { return isa<SHELL>(e); }
inline bool is_WIRE(const ENTITY* e) { return isa<WIRE>(e); }
inline bool is_WCS(const ENTITY* e) { return isa<WCS>(e); }
