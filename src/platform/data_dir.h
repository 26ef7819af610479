#pragma once
// Where the app keeps its files: $XDG_DATA_HOME/lullora (an absolute XDG_DATA_HOME
// only), else ~/.local/share/lullora.
#include <filesystem>

namespace platform {

// Computes the data directory and creates what is missing of it (mode 0700).
// Empty when no home directory is known. Creation failures are left to the
// caller's first use of the directory.
std::filesystem::path defaultDataDir();

// Creates `dir` and its missing parents with mode 0700; existing parts are left
// as they are. True when `dir` is a directory afterwards.
bool makePrivateDir(const std::filesystem::path& dir);

}  // namespace platform
