#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "kernel/files/record_io.h"
#include "kernel/geometry/intcurve.h"
#include "kernel/geometry/pcurve.h"
#include "kernel/geometry/spline.h"

/// Also writes equations. A definition that several of them share is written once.
class geometry_writer : public entity_writer {
 public:
  void write_curve(const curve& c);
  void write_surface(const surface& s);
  void write_pcurve(const pcurve& p);

 private:
  /// Writes a reference to `definition` if it has been written, and otherwise calls `write`.
  template <class Write>
  void write_shared(const void* definition, Write write);
  void write_intcurve(const intcurve& c);
  void write_int_cur(const intcurve& c);
  void write_spline(const spline& s);
  void write_spl_sur(const spl_sur& definition);

  std::unordered_map<const void*, int> definitions_;
};

/// Also reads equations, and shares their definitions as they were shared.
class geometry_reader : public entity_reader {
 public:
  using entity_reader::entity_reader;

  std::unique_ptr<curve> read_curve();
  std::unique_ptr<surface> read_surface();
  pcurve read_pcurve();

 private:
  /// One of the two is set.
  struct Definition {
    intcurve asCurve;
    spline asSurface;
    int height = 0;  ///< How deep the definitions nest, itself included.
  };

  template <class Equation, class Read>
  Equation read_shared(Equation Definition::*member, Read read);
  intcurve read_int_cur();
  spline read_spl_sur();
  std::unique_ptr<curve> read_defined_curve();
  std::unique_ptr<surface> read_defined_surface();

  std::vector<Definition> definitions_;
  int depth_ = 0;    ///< The number of definitions that are being read.
  int deepest_ = 0;  ///< The greatest depth reached inside the innermost of them.
};
