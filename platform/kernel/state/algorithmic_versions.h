#pragma once

#include <compare>

/// A version of the kernel's algorithms; minor and point below 100. Where an algorithm has changed,
/// a caller may keep the results of an older version by asking for it.
struct algorithmic_version {
  int major = 0, minor = 0, point = 0;

  friend constexpr auto operator<=>(const algorithmic_version&,
                                    const algorithmic_version&) = default;
};

/// The version of the kernel's own algorithms.
inline constexpr algorithmic_version kKernelAlgorithmicVersion{33, 0, 0};

/// The version in force, for every thread: the kernel's own unless a scope asks for another.
algorithmic_version GET_ALGORITHMIC_VERSION();

/// Puts another version in force for a scope. One translation runs at a time, so the version is
/// the process's, and pool threads follow the thread that set it.
class [[nodiscard]] algorithmic_version_scope {
 public:
  explicit algorithmic_version_scope(algorithmic_version version);
  algorithmic_version_scope(const algorithmic_version_scope&) = delete;
  algorithmic_version_scope& operator=(const algorithmic_version_scope&) = delete;
  ~algorithmic_version_scope();

 private:
  algorithmic_version outer_;
};
