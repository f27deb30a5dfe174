// Where a program keeps its per-user data (the store, the analytics log) and what it caches.
#pragma once

#include <filesystem>
#include <string>

namespace engine {

// The folder name under the user's data folder; the program's own file name unless the app sets it.
void SetApplicationName(std::string name);
const std::string& ApplicationName();

// An explicit folder (the app's --data-dir); an empty path goes back to the default.
void SetDataDirectory(std::filesystem::path dir);
// The explicit folder, else env JL_DATA_DIR, else $XDG_DATA_HOME/<name>, else ~/.local/share/<name>. With
// HOME unset or relative, the account's home from the user database (said once on stderr); empty when
// there is none either.
std::filesystem::path DataDirectory();

// What the program may lose and make again (compiled shaders): $XDG_CACHE_HOME/<name>, else
// ~/.cache/<name>, with HOME found as for DataDirectory; empty when there is no home. Apart from the data,
// so that a fresh data folder (--data-dir) still finds what an earlier run made.
std::filesystem::path CacheDirectory();

// Creates the folder and any missing parents, readable by the user only; false with errno set on failure.
bool CreatePrivateDirectories(const std::filesystem::path& dir);

}  // namespace engine
