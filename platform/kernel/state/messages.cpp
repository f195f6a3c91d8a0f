/*
 * Maps error numbers to texts and sends diagnostic output to a handler or to standard output.
 * Modules enter a shared registry as they are constructed and leave it as they are destroyed; a
 * text is sought among the kernel's own numbers first, then in the module that the number's upper
 * half names. One mutex guards the modules and the handler alike.
 */
#include "kernel/state/messages.h"

#include <cstdarg>
#include <cstdio>
#include <map>
#include <mutex>
#include <utility>

namespace {

struct Registry {
  std::mutex mutex;
  std::map<int, const message_module*> modules;
  int lastNumber = 0;
  std::function<void(const std::string&)> print;
};

Registry& registry() {
  static Registry instance;
  return instance;
}

// Null tells the caller to look among the modules.
const char* kernelText(err_mess_type number) {
  switch (number) {
    case 0:
      return "no error";
    case API_FAILED:
      return "the operation failed";
    case API_NULL_ENTITY:
      return "an entity is missing";
    case API_WRONG_ENTITY:
      return "an entity is of the wrong kind";
    case API_LOST_ENTITY:
      return "an entity has been deleted";
    case API_BAD_ARGUMENT:
      return "an argument is out of range";
    case API_BAD_GEOMETRY:
      return "geometry is missing or unsound";
    case API_BAD_TOPOLOGY:
      return "topology is unsound";
    case API_NO_CONVERGENCE:
      return "a computation did not converge";
    case API_UNSUPPORTED:
      return "the case is beyond the operation's limits";
    case MMGR_OUT_OF_MEMORY:
      return "out of memory";
    case TOL_GAP_TOO_LARGE:
      return "a gap is too large for a tolerance";
    case GEOMHUSK_MISORIENTED_LOOP:
      return "a loop runs the wrong way";
    case GEOMHUSK_MISORIENTED_LOOPS:
      return "the loops of a face run the wrong way";
    case SAVRES_NOT_DEEPCOPYABLE:
      return "an entity cannot be deep-copied";
    case SAVRES_BAD_FILE:
      return "a model file cannot be read or written";
    default:
      return nullptr;
  }
}

}  // namespace

message_module::message_module(std::string name, std::initializer_list<message> messages)
    : name_(std::move(name)), messages_(messages) {
  const std::lock_guard lock(registry().mutex);
  // Counting from 1 starts the module codes at 65536, clear of the kernel's own small numbers.
  number_ = ++registry().lastNumber;
  registry().modules[number_] = this;
}

message_module::~message_module() {
  const std::lock_guard lock(registry().mutex);
  registry().modules.erase(number_);
}

const message_module* find_message_module(std::string_view name) {
  const std::lock_guard lock(registry().mutex);
  for (const auto& [number, module] : registry().modules) {
    // The map runs in order of number, so of two modules with the same name the older is found.
    if (module->name() == name) return module;
  }
  return nullptr;
}

std::string find_err_mess(err_mess_type number) {
  if (const char* text = kernelText(number)) return text;
  const std::lock_guard lock(registry().mutex);
  // Code 65538 splits into module 1 and position 2; -2 gives module -1, which is never registered,
  // and so comes back as "error -2".
  const auto found = registry().modules.find(number >> 16);
  const size_t position = number & 0xffff;
  if (found == registry().modules.end() || position >= found->second->messages().size()) {
    return "error " + std::to_string(number);
  }
  return found->second->messages()[position].text;
}

void qelm_printf(const char* format, ...) {
  char text[1024];
  va_list values;
  va_start(values, format);
  // Longer output is cut to 1023 characters and the terminator.
  std::vsnprintf(text, sizeof text, format, values);
  va_end(values);

  const std::lock_guard lock(registry().mutex);
  if (registry().print) {
    // The handler runs under the registry's lock, which is not recursive, so it must not print
    // through `qelm_printf` or set a handler.
    registry().print(text);
  } else {
    std::fputs(text, stdout);
  }
}

std::function<void(const std::string&)> set_print_handler(
    std::function<void(const std::string&)> handler) {
  const std::lock_guard lock(registry().mutex);
  return std::exchange(registry().print, std::move(handler));
}
