#pragma once

#include <memory>

#include "kernel/math/vector.h"

/// A number that no other class of law has.
int new_law_id();

/// A function from `take_dim()` numbers to `return_dim()` numbers.
class law {
 public:
  virtual ~law() = default;

  /// The partial derivative in argument `which`; null when there is none.
  virtual std::unique_ptr<law> deriv(int which) const = 0;
  virtual void evaluate(const double* x, double* answer) const = 0;
  /// Whether it is of the class with that id, or of one derived from it.
  virtual bool isa(int classId) const { return classId == id(); }
  virtual int type() const { return id(); }
  virtual const char* class_name() const { return "law"; }
  virtual int return_dim() const { return 1; }
  virtual int take_dim() const { return 1; }
  /// The kernel version that brought the class in.
  virtual int date() const { return 0; }
  virtual bool constant() const { return false; }
  virtual bool linear() const { return constant(); }

  static int id();
};

/// The base of laws that evaluate one piece of geometry, which the derived class holds.
class unary_data_law : public law {};

class constant_law final : public law {
 public:
  explicit constant_law(double value) : value_(value) {}
  double value() const { return value_; }

  std::unique_ptr<law> deriv(int which) const override;
  void evaluate(const double*, double* answer) const override { *answer = value_; }
  bool isa(int classId) const override { return classId == id() || law::isa(classId); }
  int type() const override { return id(); }
  const char* class_name() const override { return "constant_law"; }
  bool constant() const override { return true; }
  static int id();

 private:
  double value_;
};

/// A constant vector.
class vector_law final : public law {
 public:
  explicit vector_law(const ZEQvector& value) : value_(value) {}
  const ZEQvector& value() const { return value_; }

  std::unique_ptr<law> deriv(int which) const override;
  void evaluate(const double* x, double* answer) const override;
  bool isa(int classId) const override { return classId == id() || law::isa(classId); }
  int type() const override { return id(); }
  const char* class_name() const override { return "vector_law"; }
  int return_dim() const override { return 3; }
  bool constant() const override { return true; }
  static int id();

 private:
  ZEQvector value_;
};
