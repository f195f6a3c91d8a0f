#pragma once

#include <atomic>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "toolkit/base/result.h"
#include "toolkit/base/value.h"

/// A named setting, safe to read and set from any thread. One without a value is absent, which
/// differs from off.
class KVOROption {
 public:
  explicit KVOROption(std::string name, KVORValue value = {})
      : name_(std::move(name)), value_(std::move(value)) {}
  KVOROption(const KVOROption& other) : KVOROption(other.name_, other.GetValue()) {}
  KVOROption& operator=(const KVOROption&) = delete;

  const std::string& GetName() const { return name_; }
  KVORValue GetValue() const;
  KVORValue::Type GetValueType() const { return GetValue().GetType(); }
  void SetValue(KVORValue value);

  bool IsPresent() const { return GetValueType() != KVORValue::Type::None; }
  /// Present and true.
  bool IsOn() const { return GetValue().AsBool().value_or(false); }
  /// Present and false.
  bool IsOff() const { return !GetValue().AsBool().value_or(true); }

  /// Whether it has been looked up by name in the set that holds it, as a connector looks up the
  /// user's options. A host learns so which of them a connector knows.
  bool WasAskedFor() const { return askedFor_; }

 private:
  friend class KVOROptions;

  std::string name_;
  mutable std::mutex mutex_;
  KVORValue value_;
  mutable std::atomic<bool> askedFor_ = false;
};

/// Reads an option, giving `fallback` when it is null, absent or of another type.
struct KVOROptionUtils {
  static bool GetBoolValue(const KVOROption* option, bool fallback = false);
  static int GetIntValue(const KVOROption* option, int fallback = 0);
  static double GetDoubleValue(const KVOROption* option, double fallback = 0.0);

  static bool GetBoolValue(const KVOROption& option, bool fallback = false) {
    return GetBoolValue(&option, fallback);
  }
  static int GetIntValue(const KVOROption& option, int fallback = 0) {
    return GetIntValue(&option, fallback);
  }
  static double GetDoubleValue(const KVOROption& option, double fallback = 0.0) {
    return GetDoubleValue(&option, fallback);
  }
};

/// Gives an option a value for the length of a scope.
class [[nodiscard]] KVORScopedOption {
 public:
  KVORScopedOption(KVOROption& option, KVORValue value)
      : option_(option), saved_(option.GetValue()) {
    option_.SetValue(std::move(value));
  }
  KVORScopedOption(const KVORScopedOption&) = delete;
  KVORScopedOption& operator=(const KVORScopedOption&) = delete;
  ~KVORScopedOption() { option_.SetValue(std::move(saved_)); }

 private:
  KVOROption& option_;
  KVORValue saved_;
};

/// A set of options, walked in the order in which they were added.
class KVOROptions {
 public:
  KVOROptions() = default;
  KVOROptions(const KVOROptions&) = default;
  KVOROptions& operator=(KVOROptions other) {
    options_.swap(other.options_);
    return *this;
  }

  /// Replaces the value of an option of that name.
  KVORResult AddOption(std::string_view name, KVORValue value);
  /// Null when there is none of that name. The option found notes that it was asked for.
  KVOROption* GetOption(std::string_view name);
  const KVOROption* GetOption(std::string_view name) const;

  int count() const { return static_cast<int>(options_.size()); }
  auto begin() const { return options_.begin(); }
  auto end() const { return options_.end(); }

 private:
  KVOROption* find(std::string_view name);

  std::deque<KVOROption> options_;
};

/// An option of the store, entered under its path ("/XQelm/HealBody") for as long as it lives.
class KVORInternalOption : public KVOROption {
 public:
  /// `alias` is a second path that reaches it.
  explicit KVORInternalOption(std::string path, KVORValue defaultValue = {},
                              std::string alias = {});
  KVORInternalOption(const KVORInternalOption&) = delete;
  ~KVORInternalOption();

  void Reset() { SetValue(default_); }
  const KVORValue& GetDefault() const { return default_; }
  /// Whether `value` reads as the type of the default, as the connector reads the option. Any value
  /// suits an option whose default is absent, and an absent value suits any option.
  bool Suits(const KVORValue& value) const;

 private:
  KVORValue default_;
};

/// The one store of the connectors' internal options.
class KVORInternalOptionManager {
 public:
  /// The option at `path`; null when there is none or it is absent.
  static KVOROption* GetOption(std::string_view path);
  /// Sets the option at `path`, entering one if there is none.
  static void SetOption(std::string_view path, KVORValue value);
  /// Whether a connector has an option at `path`, be it absent.
  static bool IsDeclared(std::string_view path);
  /// The option that a connector has at `path`, be it absent; null when there is none.
  static const KVORInternalOption* GetDeclared(std::string_view path);
  /// The options whose values do not suit them.
  static std::vector<const KVORInternalOption*> GetMisfits();
  /// Gives every option its default.
  static void ResetAll();

  /// Puts every option back, when it goes, to what it was when it was made.
  class [[nodiscard]] Snapshot {
   public:
    Snapshot();
    Snapshot(const Snapshot&) = delete;
    Snapshot& operator=(const Snapshot&) = delete;
    ~Snapshot();

   private:
    std::vector<std::pair<std::string, KVORValue>> values_;
  };
};
