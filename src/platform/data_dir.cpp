/*
 * Picks the per-user data directory from the environment or the password database, then creates
 * its missing levels one at a time.
 */
#include "platform/data_dir.h"

#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace fs = std::filesystem;

namespace {

fs::path homeDir() {
    if (const char* home = std::getenv("HOME"); home && *home == '/') return home;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && *pw->pw_dir == '/') return pw->pw_dir;
    return {};
}

bool isDir(const fs::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

bool makePrivateDir(const fs::path& dir) {
    if (dir.empty()) return false;
    fs::path partial;
    for (const auto& part : dir.lexically_normal()) {
        partial /= part;
        // A trailing slash yields an empty last part. Levels that already exist, a symlink to a
        // directory included, are skipped.
        if (part.empty() || isDir(partial)) continue;
        // EEXIST is tolerated because another process may create the level first; if a plain file
        // has the name, the final isDir fails.
        if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    return isDir(dir);
}

fs::path defaultDataDir() {
    fs::path base;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') {
        base = xdg;
    } else {
        fs::path home = homeDir();
        if (home.empty()) return {};
        base = home / ".local" / "share";
    }
    fs::path dir = base / "lullora";
    makePrivateDir(dir);
    return dir;
}

}  // namespace platform
