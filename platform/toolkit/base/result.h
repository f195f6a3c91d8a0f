#pragma once

#include <cstdint>
#include <iosfwd>

/// The result code of an operation at the toolkit boundary. Codes from 0x1000000 up are failures.
class KVORResult {
 public:
  constexpr KVORResult(std::uint32_t code = 0) : code_(code) {}

  constexpr std::uint32_t GetCode() const { return code_; }
  constexpr bool IsFailure() const { return code_ >= kFirstFailure; }
  constexpr bool IsSuccess() const { return !IsFailure(); }

  /// Combines the result of a further step: a failure sticks, and of two the later shows.
  constexpr KVORResult& operator&=(KVORResult step) {
    if (step.IsFailure() || (IsSuccess() && step.code_ != 0)) code_ = step.code_;
    return *this;
  }
  friend constexpr KVORResult operator&(KVORResult a, KVORResult b) { return a &= b; }
  friend constexpr bool operator==(KVORResult, KVORResult) = default;

 private:
  static constexpr std::uint32_t kFirstFailure = 0x1000000;
  std::uint32_t code_;
};

/// Writes the code in hexadecimal.
std::ostream& operator<<(std::ostream& out, KVORResult result);

inline constexpr KVORResult KVOR_RESULT_SUCCESS{0};
inline constexpr KVORResult KVOR_RESULT_NOTHING_TRANSLATED{2};
inline constexpr KVORResult KVOR_RESULT_FAILURE{0x1000001};
inline constexpr KVORResult KVOR_RESULT_ABSENT{0x1000002};
inline constexpr KVORResult KVOR_RESULT_NO_KERNEL_DOCUMENT{0x1000007};
inline constexpr KVORResult KVOR_RESULT_INVALID_IDENTIFIER{0x100000b};
inline constexpr KVORResult KVOR_RESULT_DEFINITION_NOT_FILLED{0x100000d};
inline constexpr KVORResult KVOR_RESULT_NOT_RUN{0x3000006};

/// Success when `succeeded`, else the general failure.
constexpr KVORResult kvorResultOf(bool succeeded) {
  return succeeded ? KVOR_RESULT_SUCCESS : KVOR_RESULT_FAILURE;
}
