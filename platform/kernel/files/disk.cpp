/*
 * Saves and restores model files whole, by way of a string in memory. A save builds the complete
 * text first, writes it to a temporary file beside the target, forces it to disk and then renames
 * it over the target, so a failed write leaves the old file as it was. A restore reads the whole
 * file before any of it is parsed.
 */
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <system_error>

#include "kernel/files/save_restore.h"

namespace fs = std::filesystem;

namespace {

struct Closer {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, Closer>;

// Has to be called straight after the failing call, before another one can change errno.
std::error_code lastError() { return {errno, std::generic_category()}; }

/// As "PATH: reason", the form of every fault of a file.
outcome failure(const fs::path& path, const std::error_code& error) {
  return {API_FAILED, path.string() + ": " + error.message()};
}

std::error_code readAll(const fs::path& path, std::string& text) {
  const File file(std::fopen(path.c_str(), "rb"));
  if (!file) return lastError();
  char block[BUFSIZ];
  while (const std::size_t count = std::fread(block, 1, sizeof block, file.get()))
    text.append(block, count);
  // fread returns 0 both at the end of the file and on an error; only ferror tells them apart.
  return std::ferror(file.get()) ? lastError() : std::error_code();
}

std::error_code writeThrough(std::FILE* file, std::string_view text) {
  // fflush hands the buffer to the system and fsync hands it on to the disk, so the order matters.
  // The chain stops at the first failure.
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size() &&
                       std::fflush(file) == 0 && fsync(fileno(file)) == 0;
  return written ? std::error_code() : lastError();
}

/// Beside `path`, since a rename works within one file system only.
fs::path temporaryFor(fs::path path) {
  static std::atomic<int> count = 0;
  // For "a.txt" in process 812 the first name is "a.txt.812-0.tmp"; the counter keeps threads of
  // one process apart.
  return path += "." + std::to_string(getpid()) + "-" + std::to_string(count++) + ".tmp";
}

std::error_code replaceFile(const fs::path& path, std::string_view text) {
  std::error_code ignored;
  const fs::file_status old = fs::status(path, ignored);
  if (fs::is_directory(old)) return std::make_error_code(std::errc::is_a_directory);
  if (fs::exists(old) && !fs::is_regular_file(old))
    return std::make_error_code(std::errc::not_supported);
  // Follows a symbolic link to its file, since a rename onto the link would replace the link
  // itself.
  const fs::path target = fs::exists(old) ? fs::canonical(path, ignored) : path;

  const fs::path temporary = temporaryFor(target);
  // The "x" makes the open fail if the name is already taken, rather than overwrite that file.
  const File file(std::fopen(temporary.c_str(), "wbx"));
  if (!file) return lastError();
  if (fs::exists(old)) fs::permissions(temporary, old.permissions(), ignored);
  std::error_code error = writeThrough(file.get(), text);
  if (!error) fs::rename(temporary, target, error);
  if (error) fs::remove(temporary, ignored);
  return error;
}

}  // namespace

outcome api_save_file(const ENTITY_LIST& roots, const FileInfo& info, const fs::path& path) {
  std::string text;
  if (outcome saved = api_save_entity_list(roots, info, text); !saved.ok()) return saved;
  const std::error_code error = replaceFile(path, text);
  return error ? failure(path, error) : outcome();
}

outcome api_restore_file(const fs::path& path, ENTITY_LIST& roots, FileInfo& info) {
  std::string text;
  if (const std::error_code error = readAll(path, text)) return failure(path, error);
  return api_restore_entity_list(text, roots, info, path.string());
}
