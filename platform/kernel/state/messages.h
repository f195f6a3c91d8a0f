#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

/// The number of a message: its module's in the upper half, its position there in the lower.
using err_mess_type = int;

struct message {
  const char* name;
  const char* text;
};

/// A library's messages, known to the kernel for as long as the object lives.
class message_module {
 public:
  message_module(std::string name, std::initializer_list<message> messages);
  message_module(const message_module&) = delete;
  message_module& operator=(const message_module&) = delete;
  ~message_module();

  const std::string& name() const { return name_; }
  const std::vector<message>& messages() const { return messages_; }
  err_mess_type message_code(int position) const { return number_ << 16 | position; }

 private:
  std::string name_;
  std::vector<message> messages_;
  int number_;
};

/// Null when no module has that name.
const message_module* find_message_module(std::string_view name);
/// The text of one of the kernel's own errors or of a module's message.
std::string find_err_mess(err_mess_type number);

/// The kernel's own errors.
enum : err_mess_type {
  API_FAILED = -1,
  API_NULL_ENTITY = 1,
  API_WRONG_ENTITY,
  API_LOST_ENTITY,
  API_BAD_ARGUMENT,
  API_BAD_GEOMETRY,
  API_BAD_TOPOLOGY,
  API_NO_CONVERGENCE,
  API_UNSUPPORTED,
  MMGR_OUT_OF_MEMORY,
  TOL_GAP_TOO_LARGE,
  GEOMHUSK_MISORIENTED_LOOP,
  GEOMHUSK_MISORIENTED_LOOPS,
  SAVRES_NOT_DEEPCOPYABLE,
  SAVRES_BAD_FILE,
};

/// The kernel's diagnostic output: standard output, unless a handler is set.
[[gnu::format(printf, 1, 2)]] void qelm_printf(const char* format, ...);
/// Returns the handler it replaces.
std::function<void(const std::string&)> set_print_handler(
    std::function<void(const std::string&)> handler);
