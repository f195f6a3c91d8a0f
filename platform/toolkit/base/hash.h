#pragma once

#include <cstdint>

#include "toolkit/base/identifier.h"
#include "toolkit/base/kvor_string.h"

/// Folds `addend` into `key` and scatters the bits.
constexpr std::uint32_t kvorMix(std::uint32_t key, std::uint32_t addend) {
  const auto shiftRight = [](std::uint32_t bits, int by) {
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(bits) >> by);
  };
  key += ~(addend << 15);
  key ^= shiftRight(key, 10);
  key += key << 3;
  key ^= shiftRight(key, 6);
  key += ~(key << 11);
  return key ^ shiftRight(key, 16);
}

constexpr std::uint32_t IntegerKeyHash(std::uint32_t key) { return kvorMix(key, key); }

inline std::uint32_t PointerKeyHash(const void* key) {
  const auto bits = reinterpret_cast<std::uintptr_t>(key);
  return kvorMix(IntegerKeyHash(static_cast<std::uint32_t>(bits)),
                 IntegerKeyHash(static_cast<std::uint32_t>(bits >> 32)));
}

inline bool PointerKeyEqual(const void* a, const void* b) { return a == b; }

inline std::uint32_t KVORIdentifierHash(const KVORIdentifier& key) {
  return PointerKeyHash(key.GetNativeEntity());
}

inline bool KVORIdentifierEqual(const KVORIdentifier& a, const KVORIdentifier& b) {
  return a.GetNativeEntity() == b.GetNativeEntity();
}

inline std::uint32_t KVORStringKeyHash(const KVORString& key) { return key.hashCode(); }

inline bool KVORStringKeyEqualsIgnoreCase(const KVORString& a, const KVORString& b) {
  return a.compareToIgnoreCase(b) == 0;
}

/// The default hash and equality of a kind of key. A container that needs others is given a class
/// with the same two members.
template <class Key>
struct KVORKeyTraits;

template <>
struct KVORKeyTraits<int> {
  static std::uint32_t hash(int key) { return IntegerKeyHash(static_cast<std::uint32_t>(key)); }
  static bool equal(int a, int b) { return a == b; }
};

template <class T>
struct KVORKeyTraits<T*> {
  static constexpr auto hash = PointerKeyHash;
  static constexpr auto equal = PointerKeyEqual;
};

template <>
struct KVORKeyTraits<KVORIdentifier> {
  static constexpr auto hash = KVORIdentifierHash;
  static constexpr auto equal = KVORIdentifierEqual;
};

template <>
struct KVORKeyTraits<KVORString> {
  static constexpr auto hash = KVORStringKeyHash;
  static constexpr auto equal = KVORStringKeyEqualsIgnoreCase;
};

/// Narrow text is compared exactly.
template <>
struct KVORKeyTraits<Gk_String> {
  static std::uint32_t hash(const Gk_String& key) {
    std::uint32_t h = 0;
    for (const char c : key) h = h * 33 + static_cast<std::uint32_t>(static_cast<signed char>(c));
    return h;
  }
  static bool equal(const Gk_String& a, const Gk_String& b) { return a == b; }
};
