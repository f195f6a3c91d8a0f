#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "kernel/state/entity_list.h"
#include "kernel/state/options.h"
#include "kernel/state/outcome.h"

// Model files, as docs/model-file.md describes them.

/// The first word of a model file.
inline constexpr std::string_view kModelFileMagic = "qelm-model";
/// The version that is written: major * 100 + minor.
inline constexpr int kModelFileVersion = 1600;

/// The text of a model: `roots`, and all that they are linked to. Lost entities are left out, and
/// so are attributes that are not savable or whose class has not registered. It changes no entity.
outcome api_save_entity_list(const ENTITY_LIST& roots, const FileInfo& info, std::string& text);

/// Makes the entities of a model's text, and adds its roots to `roots`. On failure nothing is made
/// or changed, and the outcome's text names the line: "line N: fault", or with the name of the
/// text's `source`, "SOURCE:N: fault".
outcome api_restore_entity_list(std::string_view text, ENTITY_LIST& roots, FileInfo& info,
                                std::string_view source = {});

/// The same through a file. A file that is there already is replaced only by a complete new one.
/// A fault is named as "PATH: reason", or as "PATH:N: fault" with the line.
outcome api_save_file(const ENTITY_LIST& roots, const FileInfo& info,
                      const std::filesystem::path& path);
outcome api_restore_file(const std::filesystem::path& path, ENTITY_LIST& roots, FileInfo& info);

/// The version of the last model that this thread has restored; the current one before any.
int get_restore_version_number();
