#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "model/model.h"

namespace model {

/// What is wrong with a file, as "name:line: fault".
class FileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// Reads the text of a .model file; `name` is for messages. Every index of the result is in range,
/// every number finite and every spline's counts consistent. Throws `FileError`.
Model parse(std::string_view text, const std::string& name);

/// Reads a .model file. Throws `FileError`.
Model readFile(const std::string& path);

/// The text of a .model file. Numbers read back bit for bit.
std::string format(const Model& model);

/// Writes a .model file through a new temporary file beside it, synced and then renamed, so that a
/// failure leaves an older file whole. A number that is not finite fails the write. Throws
/// `FileError`, as "PATH: reason".
void writeFile(const Model& model, const std::string& path);

/// Whether a file can be written at `path`, found as `writeFile` would find it. Throws `FileError`.
void requireWritable(const std::string& path);

}  // namespace model
