#include "toolkit/base/options.h"

#include <algorithm>
#include <map>

#include "toolkit/base/mutex.h"

KVORValue KVOROption::GetValue() const {
  const std::lock_guard lock(mutex_);
  return value_;
}

void KVOROption::SetValue(KVORValue value) {
  const std::lock_guard lock(mutex_);
  value_ = std::move(value);
}

bool KVOROptionUtils::GetBoolValue(const KVOROption* option, bool fallback) {
  return option ? option->GetValue().AsBool().value_or(fallback) : fallback;
}

int KVOROptionUtils::GetIntValue(const KVOROption* option, int fallback) {
  return option ? option->GetValue().AsInt().value_or(fallback) : fallback;
}

double KVOROptionUtils::GetDoubleValue(const KVOROption* option, double fallback) {
  return option ? option->GetValue().AsDouble().value_or(fallback) : fallback;
}

KVORResult KVOROptions::AddOption(std::string_view name, KVORValue value) {
  if (KVOROption* present = find(name)) {
    present->SetValue(std::move(value));
  } else {
    options_.emplace_back(std::string(name), std::move(value));
  }
  return KVOR_RESULT_SUCCESS;
}

KVOROption* KVOROptions::find(std::string_view name) {
  const auto found = std::ranges::find(options_, name, &KVOROption::GetName);
  return found != options_.end() ? &*found : nullptr;
}

KVOROption* KVOROptions::GetOption(std::string_view name) {
  KVOROption* option = find(name);
  if (option) option->askedFor_ = true;
  return option;
}

const KVOROption* KVOROptions::GetOption(std::string_view name) const {
  return const_cast<KVOROptions*>(this)->GetOption(name);
}

namespace {

struct Store {
  KVORMutex mutex;
  std::map<std::string, KVORInternalOption*, std::less<>> declared;
  /// Options that were set without having been declared.
  KVOROptions others;

  KVOROption* find(std::string_view path) {
    const auto found = declared.find(path);
    return found != declared.end() ? found->second : others.GetOption(path);
  }
};

Store& store() {
  static Store instance;
  return instance;
}

}  // namespace

KVORInternalOption::KVORInternalOption(std::string path, KVORValue defaultValue, std::string alias)
    : KVOROption(std::move(path), defaultValue), default_(std::move(defaultValue)) {
  const KVORMutex::LockGuard_t lock(store().mutex);
  store().declared[GetName()] = this;
  if (!alias.empty()) store().declared[std::move(alias)] = this;
}

bool KVORInternalOption::Suits(const KVORValue& value) const {
  using Type = KVORValue::Type;
  if (value.GetType() == Type::None) return true;
  switch (default_.GetType()) {
    case Type::Bool:
      return value.AsBool().has_value();
    case Type::Int:
      return value.AsInt().has_value();
    case Type::Double:
      return value.AsDouble().has_value();
    case Type::String:
      return value.AsString().has_value();
    case Type::None:
      break;
  }
  return true;
}

KVORInternalOption::~KVORInternalOption() {
  const KVORMutex::LockGuard_t lock(store().mutex);
  std::erase_if(store().declared, [this](const auto& entry) { return entry.second == this; });
}

KVOROption* KVORInternalOptionManager::GetOption(std::string_view path) {
  const KVORMutex::LockGuard_t lock(store().mutex);
  KVOROption* option = store().find(path);
  return option && option->IsPresent() ? option : nullptr;
}

void KVORInternalOptionManager::SetOption(std::string_view path, KVORValue value) {
  const KVORMutex::LockGuard_t lock(store().mutex);
  if (KVOROption* option = store().find(path)) {
    option->SetValue(std::move(value));
  } else {
    store().others.AddOption(path, std::move(value));
  }
}

bool KVORInternalOptionManager::IsDeclared(std::string_view path) {
  const KVORMutex::LockGuard_t lock(store().mutex);
  return store().declared.contains(path);
}

const KVORInternalOption* KVORInternalOptionManager::GetDeclared(std::string_view path) {
  const KVORMutex::LockGuard_t lock(store().mutex);
  const auto found = store().declared.find(path);
  return found != store().declared.end() ? found->second : nullptr;
}

std::vector<const KVORInternalOption*> KVORInternalOptionManager::GetMisfits() {
  const KVORMutex::LockGuard_t lock(store().mutex);
  std::vector<const KVORInternalOption*> misfits;
  for (const auto& [path, option] : store().declared) {
    if (!option->Suits(option->GetValue()) && std::ranges::count(misfits, option) == 0)
      misfits.push_back(option);
  }
  return misfits;
}

void KVORInternalOptionManager::ResetAll() {
  const KVORMutex::LockGuard_t lock(store().mutex);
  for (const auto& [path, option] : store().declared) option->Reset();
  for (const KVOROption& option : store().others) store().others.AddOption(option.GetName(), {});
}

KVORInternalOptionManager::Snapshot::Snapshot() {
  const KVORMutex::LockGuard_t lock(store().mutex);
  for (const auto& [path, option] : store().declared)
    values_.emplace_back(path, option->GetValue());
  for (const KVOROption& option : store().others) {
    values_.emplace_back(option.GetName(), option.GetValue());
  }
}

KVORInternalOptionManager::Snapshot::~Snapshot() {
  ResetAll();
  for (auto& [path, value] : values_) SetOption(path, std::move(value));
}
