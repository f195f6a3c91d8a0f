#pragma once

#include <cstdint>
#include <string_view>
#include <utility>

#include "toolkit/base/dynamic_array.h"
#include "toolkit/base/reference.h"

/// Keeps alive the object that an identifier names, where nothing else does.
using KVORIdentifierCastHandle = KVORReferenceHandle;

/// Names an entity across the toolkit boundary. Only its owner knows what the pointer is.
class KVORIdentifier {
 public:
  /// An invalid identifier.
  KVORIdentifier() = default;
  /// `type` and `className` are constants: they are not copied. `owner` is the exporter or importer
  /// that hands the identifier out.
  explicit KVORIdentifier(const void* nativeEntity, std::string_view type = {},
                          const void* owner = nullptr, std::string_view className = {},
                          KVORIdentifierCastHandle keepAlive = {})
      : native_(nativeEntity),
        type_(type),
        owner_(owner),
        className_(className),
        keepAlive_(std::move(keepAlive)) {}

  bool IsValid() const { return native_ != nullptr; }
  void* GetNativeEntity() const { return const_cast<void*>(native_); }
  std::string_view GetType() const { return type_; }
  const void* GetOwner() const { return owner_; }
  std::string_view GetClassName() const { return className_; }

  /// The same entity, seen as the same type.
  bool operator==(const KVORIdentifier& other) const {
    return native_ == other.native_ && type_ == other.type_;
  }

 private:
  const void* native_ = nullptr;
  std::string_view type_;
  const void* owner_ = nullptr;
  std::string_view className_;
  KVORIdentifierCastHandle keepAlive_;
};

using KVORIdentifiers = KVORDynamicArray<KVORIdentifier>;

/// A 64-bit tag of the caller's choosing.
struct Gk_Marker {
  std::uint64_t value = 0;
  bool operator==(const Gk_Marker&) const = default;
};
