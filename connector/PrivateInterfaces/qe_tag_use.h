#pragma once

/// Holds one kernel use of a geometry tag, which may be null.
template <class Tag>
class Qe_TagUse {
 public:
  explicit Qe_TagUse(Tag* tag = nullptr) : tag_(tag) {
    if (tag_) tag_->raiseRef();
  }
  Qe_TagUse(const Qe_TagUse& other) : Qe_TagUse(other.tag_) {}
  Qe_TagUse& operator=(Qe_TagUse other) {
    Tag* const old = tag_;
    tag_ = other.tag_;
    other.tag_ = old;
    return *this;
  }
  ~Qe_TagUse() {
    if (tag_) tag_->lowerRef();
  }

  Tag* get() const { return tag_; }
  Tag* operator->() const { return tag_; }
  explicit operator bool() const { return tag_ != nullptr; }

 private:
  Tag* tag_;
};
