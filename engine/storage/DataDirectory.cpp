#include "engine/storage/DataDirectory.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace engine {

namespace {
struct Settings {
    std::string appName;
    std::filesystem::path explicitDir;
};
Settings& State() {
    static Settings s;
    return s;
}
// Unset and empty variables both come back empty, so a variable set to nothing falls through to
// the next choice.
std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v != nullptr ? std::string(v) : std::string();
}
}  // namespace

void SetApplicationName(std::string name) {
    State().appName = std::move(name);
}

const std::string& ApplicationName() {
    std::string& name = State().appName;
    // The fallback is stored, so the returned reference stays valid and later calls reuse it.
    if (name.empty()) name = program_invocation_short_name;
    return name;
}

void SetDataDirectory(std::filesystem::path dir) {
    State().explicitDir = std::move(dir);
}

namespace {
// The account's home from the user database, for when HOME is unset or relative; empty when there is none.
std::string AccountHome() {
    const passwd* account = getpwuid(getuid());
    return account != nullptr && account->pw_dir != nullptr ? account->pw_dir : "";
}

bool Absolute(const std::string& dir) {
    return !dir.empty() && dir.front() == '/';
}
}  // namespace

std::filesystem::path DataDirectory() {
    if (!State().explicitDir.empty()) return State().explicitDir;
    if (std::string dir = Env("JL_DATA_DIR"); !dir.empty()) return dir;
    // XDG folders must be absolute; a relative one is ignored.
    if (std::string xdg = Env("XDG_DATA_HOME"); Absolute(xdg))
        return std::filesystem::path(xdg) / ApplicationName();
    std::string home = Env("HOME");
    if (!Absolute(home)) {
        // Never the folder the game happened to be started from: the account's own home instead.
        const std::string fallback = AccountHome();
        static bool said = false;
        if (!said) {
            said = true;
            std::fprintf(stderr, "warning: HOME is %s; %s\n",
                         home.empty() ? "not set" : "not an absolute path",
                         fallback.empty() ? "progress is kept in memory only"
                                          : ("progress goes under the account's home " + fallback).c_str());
        }
        // An empty path is no folder at all: the store then keeps its values in memory only.
        if (fallback.empty()) return {};
        home = fallback;
    }
    return std::filesystem::path(home) / ".local/share" / ApplicationName();
}

std::filesystem::path CacheDirectory() {
    if (std::string xdg = Env("XDG_CACHE_HOME"); Absolute(xdg))
        return std::filesystem::path(xdg) / ApplicationName();
    // a cache is no one's loss, so a missing HOME is not worth a word here
    const std::string home = Absolute(Env("HOME")) ? Env("HOME") : AccountHome();
    if (home.empty()) return {};
    return std::filesystem::path(home) / ".cache" / ApplicationName();
}

bool CreatePrivateDirectories(const std::filesystem::path& dir) {
    std::filesystem::path built;
    // For "/a/b" this tries "/", "/a", then "/a/b"; folders that already exist keep their rights.
    for (const auto& part : dir) {
        built /= part;
        if (mkdir(built.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    struct stat st;
    // EEXIST also covers plain files, so the final path is checked here. An empty path skips the
    // loop and fails here.
    if (stat(dir.c_str(), &st) != 0) return false;
    if (!S_ISDIR(st.st_mode)) {
        // The stat succeeded, so errno must be set by hand for callers that report it.
        errno = ENOTDIR;
        return false;
    }
    return true;
}

}  // namespace engine
