// The persistent store: values across runs, the fall-backs for damaged files, rights, the data folder.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <vector>

#include "engine/storage/DataDirectory.h"
#include "engine/storage/KeyValueStore.h"
#include "tests/engine/TempDir.h"

namespace {

using engine::KeyValueStore;

// Checks the persistent key-value store, and the choice of data and cache folders, against real
// files in temporary folders. A new run is imitated by letting one store go out of scope and
// opening another on the same folder, so what the second reads has come through the disk. The
// damage tests save twice to get a current and a previous generation, spoil files from outside,
// then check what was loaded and that saving goes on. The folder tests change process-wide state
// (environment variables, application name, data directory), so they put back the variables and
// clear the directory they set.
TEST(KeyValueStoreTest, ValuesSurviveANewRunWithTheirKinds) {
    testutil::TempDir dir;
    {
        KeyValueStore store = KeyValueStore::Open(dir.Path());
        EXPECT_EQ(store.LoadedFrom(), KeyValueStore::Source::Defaults);
        store.SetInt("coin", -250);
        store.SetInt("max", INT_MAX);
        store.SetInt("min", INT_MIN);
        // The explicit length 5 keeps all of Z, o, NUL, 0xff and newline; built from the bare
        // literal, the string would stop at the NUL and hold only "Zo".
        store.SetString("player_name", std::string("Zo\0\xff\n", 5));
        store.SetString("empty", "");
        store.SetInt("gone", 1);
        store.DeleteKey("gone");
        store.SetString("kind", "text");
        store.SetInt("kind", 3);  // a key holds one value of one kind
        EXPECT_TRUE(store.Healthy()) << store.LastError();
    }
    KeyValueStore store = KeyValueStore::Open(dir.Path());
    EXPECT_EQ(store.LoadedFrom(), KeyValueStore::Source::Current);
    EXPECT_EQ(store.GetInt("coin", 0), -250);
    EXPECT_EQ(store.GetInt("max", 0), INT_MAX);
    EXPECT_EQ(store.GetInt("min", 0), INT_MIN);
    EXPECT_EQ(store.GetString("player_name"), std::string("Zo\0\xff\n", 5));
    EXPECT_TRUE(store.HasKey("empty"));
    // A stored empty string is a value of its own, so the caller's default must not take its
    // place.
    EXPECT_EQ(store.GetString("empty", "default"), "");
    EXPECT_FALSE(store.HasKey("gone"));
    EXPECT_EQ(store.GetInt("gone", 7), 7);
    EXPECT_EQ(store.GetInt("kind", 0), 3);
    // The other kind reads as absent.
    EXPECT_EQ(store.GetString("kind", "none"), "none");
    // A key of the wrong kind gives the caller's default, 9 here, and no attempt is made to
    // convert the text.
    EXPECT_EQ(store.GetInt("player_name", 9), 9);

    // The first store is still open when the second reads the folder, so the deletion has to be on
    // disk by the time DeleteAll returns.
    store.DeleteAll();
    EXPECT_FALSE(KeyValueStore::Open(dir.Path()).HasKey("coin"));
}

TEST(KeyValueStoreTest, FilesAndTheFolderItMakesAreTheUsersOnly) {
    testutil::TempDir dir;
    // Neither level of this path exists yet, so Open has to create both.
    const auto folder = dir / "data/game";
    KeyValueStore store = KeyValueStore::Open(folder);
    // Two saves are needed: the first makes the current file, and the second turns that into the
    // previous generation, whose rights are checked too.
    store.SetInt("a", 1);
    store.SetInt("a", 2);
    auto mode = [](const std::filesystem::path& p) {
        // The zeroed struct makes a failed stat yield mode 0, which matches none of the expected
        // rights.
        struct stat st {};
        EXPECT_EQ(stat(p.c_str(), &st), 0) << p;
        return st.st_mode & 0777;
    };
    EXPECT_EQ(mode(folder), 0700u);
    EXPECT_EQ(mode(folder / KeyValueStore::kFileName), 0600u);
    EXPECT_EQ(mode(folder / KeyValueStore::kPreviousFileName), 0600u);
    EXPECT_FALSE(std::filesystem::exists(folder / KeyValueStore::kTempFileName));
}

// Pairs a label for the failure trace with a plain function pointer; the lambdas in the table can
// convert to it because they capture nothing.
struct Damage {
    const char* what;
    void (*apply)(const std::filesystem::path& file);
};

void Rewrite(const std::filesystem::path& file, const std::string& bytes) {
    // The temporary stream is destroyed at the end of this statement, so the bytes are flushed and
    // the file closed before the function returns.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}
std::string Contents(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    // Stream buffer iterators copy raw bytes without skipping whitespace, and a file that cannot
    // be opened gives an empty string.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

const Damage kDamages[] = {
    {"truncated", [](const auto& f) { std::filesystem::resize_file(f, std::filesystem::file_size(f) - 3); }},
    {"cut to the header", [](const auto& f) { std::filesystem::resize_file(f, 10); }},
    {"empty", [](const auto& f) { Rewrite(f, ""); }},
    {"garbage", [](const auto& f) { Rewrite(f, "this is not a store at all, just some text\n"); }},
    {"bad checksum",
     [](const auto& f) {
         std::string b = Contents(f);
         // Flips the lowest bit of the middle byte. The size stays the same, so a length check
         // alone could not notice it.
         b[b.size() / 2] ^= 0x01;
         Rewrite(f, b);
     }},
    {"longer than it says", [](const auto& f) { Rewrite(f, Contents(f) + "x"); }},
    {"missing", [](const auto& f) { std::filesystem::remove(f); }},
};

// Each damage starts from coin = 2 in the current file and coin = 1 in the previous one, so
// reading 1 afterwards proves where the value came from.
TEST(KeyValueStoreTest, ADamagedCurrentFileFallsBackToThePreviousGeneration) {
    for (const Damage& d : kDamages) {
        SCOPED_TRACE(d.what);
        testutil::TempDir dir;
        const auto current = dir / KeyValueStore::kFileName;
        {
            KeyValueStore store = KeyValueStore::Open(dir.Path());
            store.SetInt("coin", 1);
            store.SetInt("coin", 2);
        }
        d.apply(current);
        {
            KeyValueStore store = KeyValueStore::Open(dir.Path());
            EXPECT_EQ(store.LoadedFrom(), KeyValueStore::Source::Previous);
            EXPECT_EQ(store.GetInt("coin", 0), 1);
            store.SetInt("level", 5);
            EXPECT_TRUE(store.Healthy()) << store.LastError();
        }
        {
            KeyValueStore store = KeyValueStore::Open(dir.Path());
            EXPECT_EQ(store.GetInt("coin", 0), 1);
            EXPECT_EQ(store.GetInt("level", 0), 5);
        }
        // The good previous generation was kept, not replaced by the damaged file.
        std::filesystem::remove(current);
        KeyValueStore store = KeyValueStore::Open(dir.Path());
        EXPECT_EQ(store.LoadedFrom(), KeyValueStore::Source::Previous);
        EXPECT_EQ(store.GetInt("coin", 0), 1);
        // The level was saved only after the fall-back, so its absence shows that this generation
        // dates from before that save.
        EXPECT_FALSE(store.HasKey("level"));
    }
}

TEST(KeyValueStoreTest, BothGenerationsDamagedGiveDefaultsAndWritesWorkAgain) {
    testutil::TempDir dir;
    {
        KeyValueStore store = KeyValueStore::Open(dir.Path());
        store.SetInt("coin", 1);
        store.SetInt("coin", 2);
    }
    Rewrite(dir / KeyValueStore::kFileName, "garbage");
    std::filesystem::resize_file(dir / KeyValueStore::kPreviousFileName, 5);
    {
        KeyValueStore store = KeyValueStore::Open(dir.Path());
        EXPECT_EQ(store.LoadedFrom(), KeyValueStore::Source::Defaults);
        EXPECT_EQ(store.GetInt("level", 1), 1);
        // The first of these saves meets two damaged files and the second meets a good current
        // one, so both ways of replacing files are covered.
        store.SetInt("level", 2);
        store.SetInt("level", 3);
    }
    EXPECT_EQ(KeyValueStore::Open(dir.Path()).GetInt("level", 1), 3);
}

TEST(KeyValueStoreTest, StoresUnderOtherNamesShareAFolderWithoutTouchingEachOther) {
    testutil::TempDir dir;
    {
        KeyValueStore progress = KeyValueStore::Open(dir.Path());
        KeyValueStore settings = KeyValueStore::Open(dir.Path(), "settings.kv");
        progress.SetInt("coin", 7);
        // Both stores use the key "coin" with different values, 7 and 1, so a mix-up of their
        // files would show.
        settings.SetInt("coin", 1);
        settings.SetInt("sound", 0);
        settings.SetInt("sound", 1);  // a second write makes a previous generation
    }
    EXPECT_TRUE(std::filesystem::exists(dir / "settings.kv.prev"));
    // a damaged settings file falls back on its own previous generation, never on the progress
    std::ofstream(dir / "settings.kv", std::ios::trunc) << "garbage";
    KeyValueStore settings = KeyValueStore::Open(dir.Path(), "settings.kv");
    EXPECT_EQ(settings.LoadedFrom(), KeyValueStore::Source::Previous);
    // The last save held sound = 1 and the one before it 0. The default of -1 tells a stored 0
    // from a missing key.
    EXPECT_EQ(settings.GetInt("sound", -1), 0);
    EXPECT_EQ(KeyValueStore::Open(dir.Path()).GetInt("coin", 0), 7);
}

TEST(KeyValueStoreTest, AFolderThatCannotBeMadeKeepsValuesInMemory) {
    testutil::TempDir dir;
    dir.Write("file", "x");
    // A regular file stands where a parent folder is needed, so creation fails even for root, whom
    // missing folder rights would not stop.
    KeyValueStore store = KeyValueStore::Open(dir / "file/sub");
    EXPECT_FALSE(store.Healthy());
    store.SetInt("coin", 4);
    EXPECT_EQ(store.GetInt("coin", 0), 4);
    EXPECT_FALSE(store.Healthy());
    EXPECT_NE(store.LastError().find("file/sub"), std::string::npos) << store.LastError();
}

// Files named "<name>.kept-…" in the folder: the ones the store put aside.
std::vector<std::filesystem::path> KeptFiles(const std::filesystem::path& dir, const std::string& name) {
    std::vector<std::filesystem::path> kept;
    // With a start position of 0, rfind can match only at the beginning of the name, which makes
    // this a prefix test.
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (e.path().filename().string().rfind(name + ".kept-", 0) == 0) kept.push_back(e.path());
    return kept;
}

// Runs `body` in a child process that cannot read files it does not own: as root the child becomes
// another user and the folder becomes theirs, so only the file's own rights keep it out.
void AsUserWhoCannotRead(const std::filesystem::path& dir, bool ownFolder,
                         const std::function<void()>& body) {
    const uid_t other = 65534;
    // Root is not held back by permission bits, so a chmod to 0 alone would not make a file
    // unreadable to it.
    if (geteuid() == 0) {
        // Another user's folder they may enter, or their own.
        const int changed = ownFolder ? chown(dir.c_str(), other, other) : chmod(dir.c_str(), 0755);
        ASSERT_EQ(changed, 0);
    }
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The group has to change first, because once the user id is given up the process may no
        // longer change its group. Exit code 3 tells a failed switch from a failed expectation,
        // which gives 1.
        if (geteuid() == 0 && (setgid(other) != 0 || setuid(other) != 0)) _exit(3);
        body();
        // Failures recorded in the child stay in its own memory, so the exit code carries them to
        // the parent. _exit skips the exit handlers and stream buffers copied from the parent,
        // which would otherwise run or be written twice.
        _exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
    if (geteuid() == 0) {
        // Only the child changed its user, so the parent is still root here and can take the
        // folder back.
        ASSERT_EQ(chown(dir.c_str(), 0, 0), 0);
    }
}

// A level-8 store with the given previous generation (level 7) or none.
void WriteLevels(const std::filesystem::path& dir, bool withPrevious) {
    KeyValueStore store = KeyValueStore::Open(dir);
    store.SetInt("level", 7);
    store.SetInt("level", 8);
    if (!withPrevious) std::filesystem::remove(dir / KeyValueStore::kPreviousFileName);
}

// Every case starts at level 8. After the spoiling, Open must give 7 if a previous generation
// exists and the default 1 if not. Two more saves, 2 and 3, then have to leave exactly one file
// put aside.
TEST(KeyValueStoreTest, AnUnusableFileIsKeptAsideAndNeverOverwritten) {
    struct Case {
        const char* what;
        bool withPrevious;
        void (*spoil)(const std::filesystem::path& file);
        bool regular;  // whether the file's bytes can be compared afterwards
    };
    const Case cases[] = {
        {"one flipped bit in the checksum, no previous", false,
         [](const auto& f) {
             std::string b = Contents(f);
             b.back() ^= 0x01;
             Rewrite(f, b);
         },
         true},
        {"garbage with a good previous", true, [](const auto& f) { Rewrite(f, "not a store"); }, true},
        {"a pipe, which must not block the start", false,
         [](const auto& f) {
             std::filesystem::remove(f);
             // The name must be free, since mkfifo fails on an existing path. Opening a pipe for
             // reading normally waits for a writer, and none ever comes here, so a plain open
             // would hang the test.
             ASSERT_EQ(mkfifo(f.c_str(), 0600), 0);
         },
         false},
        {"a folder", true,
         [](const auto& f) {
             std::filesystem::remove(f);
             std::filesystem::create_directory(f);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testutil::TempDir dir;
        const auto current = dir / KeyValueStore::kFileName;
        WriteLevels(dir.Path(), c.withPrevious);
        c.spoil(current);
        // Taken before Open moves the file away. The pipe is left out because reading it would
        // block the test itself.
        const std::string spoilt = c.regular ? Contents(current) : "";
        {
            KeyValueStore store = KeyValueStore::Open(dir.Path());
            EXPECT_EQ(store.GetInt("level", 1), c.withPrevious ? 7 : 1);
            EXPECT_NE(store.Notice().find(current.string()), std::string::npos) << store.Notice();
            EXPECT_NE(store.Notice().find("kept as store.kv.kept-"), std::string::npos) << store.Notice();
            store.SetInt("level", 2);
            store.SetInt("level", 3);
            EXPECT_TRUE(store.Healthy()) << store.LastError();
        }
        const auto kept = KeptFiles(dir.Path(), KeyValueStore::kFileName);
        // Stops the test on any other count, since kept[0] is used next.
        ASSERT_EQ(kept.size(), 1u);
        if (c.regular)
            EXPECT_EQ(Contents(kept[0]), spoilt);
        else
            EXPECT_FALSE(std::filesystem::is_regular_file(kept[0]));
        // Saving went on in the usual files, and the next run has nothing to say.
        KeyValueStore again = KeyValueStore::Open(dir.Path());
        EXPECT_EQ(again.GetInt("level", 1), 3);
        EXPECT_EQ(again.Notice(), "");
    }
}

TEST(KeyValueStoreTest, AFileThatCannotBeReadIsKeptAside) {
    testutil::TempDir dir;
    WriteLevels(dir.Path(), false);
    const auto current = dir / KeyValueStore::kFileName;
    // The bytes are read before the rights are removed, for comparison afterwards.
    const std::string saved = Contents(current);
    ASSERT_EQ(chmod(current.c_str(), 0), 0);
    // The child gets the folder as its own: renaming a file takes write rights on the folder, not
    // on the file, so putting it aside can work although reading it cannot.
    AsUserWhoCannotRead(dir.Path(), true, [&] {
        KeyValueStore store = KeyValueStore::Open(dir.Path());
        EXPECT_EQ(store.LoadedFrom(), KeyValueStore::Source::Defaults);
        EXPECT_NE(store.Notice().find("Permission denied"), std::string::npos) << store.Notice();
        store.SetInt("level", 2);
        EXPECT_TRUE(store.Healthy()) << store.LastError();
    });
    const auto kept = KeptFiles(dir.Path(), KeyValueStore::kFileName);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(Contents(kept[0]), saved);
}

TEST(KeyValueStoreTest, AFileThatCanNeitherBeReadNorMovedTurnsSavingOff) {
    testutil::TempDir dir;
    WriteLevels(dir.Path(), true);
    const auto current = dir / KeyValueStore::kFileName;
    const std::string saved = Contents(current);
    ASSERT_EQ(chmod(current.c_str(), 0), 0);
    // The child may be a different user, so the previous generation has to be readable by others
    // for the fall-back to level 7 to work.
    ASSERT_EQ(chmod((dir / KeyValueStore::kPreviousFileName).c_str(), 0644), 0);
    // Without write rights on the folder, nothing in it can be renamed or created. When run as
    // root, the helper sets 0755 instead, which still denies writing to a child that does not own
    // the folder.
    ASSERT_EQ(chmod(dir.Path().c_str(), 0555), 0);
    AsUserWhoCannotRead(dir.Path(), false, [&] {
        KeyValueStore store = KeyValueStore::Open(dir.Path());
        EXPECT_EQ(store.GetInt("level", 1), 7);
        EXPECT_NE(store.Notice().find("nothing is saved this run"), std::string::npos) << store.Notice();
        store.SetInt("level", 2);
        EXPECT_EQ(store.GetInt("level", 1), 2);
        EXPECT_FALSE(store.Healthy());
    });
    // An ordinary user needs the write right back to delete the folder's contents.
    ASSERT_EQ(chmod(dir.Path().c_str(), 0700), 0);
    EXPECT_EQ(Contents(current), saved);
    EXPECT_TRUE(KeptFiles(dir.Path(), KeyValueStore::kFileName).empty());
}

// Sets an environment variable for one scope and puts the old value back.
class ScopedEnv {
public:
    // Copies the old value into a string at once, because the pointer from getenv may not survive
    // the setenv below. A null value unsets the variable for the scope.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        had_ = std::getenv(name) != nullptr;
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (had_)
            setenv(name_, old_.c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive this object; string literals do.
    const char* name_;
    std::string old_;
    // Tells a variable that was set but empty from one that was not set, as old_ is empty in both
    // cases.
    bool had_ = false;
};

// Each row removes the strongest remaining source. The flag and JL_DATA_DIR are taken as they
// stand, while XDG_DATA_HOME and the home fall-back get the application name appended; a relative
// XDG path is passed over.
TEST(DataDirectoryTest, TheFlagThenTheVariableThenTheUsersDataFolder) {
    struct Case {
        const char* flag;
        const char* env;
        const char* xdg;
        const char* expected;
    };
    const Case cases[] = {
        {"/flag", "/env", "/xdg", "/flag"},
        {nullptr, "/env", "/xdg", "/env"},
        {nullptr, nullptr, "/xdg", "/xdg/game"},
        {nullptr, nullptr, "relative/xdg", "/home/me/.local/share/game"},
        {nullptr, nullptr, nullptr, "/home/me/.local/share/game"},
    };
    engine::SetApplicationName("game");
    ScopedEnv home("HOME", "/home/me");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        ScopedEnv env("JL_DATA_DIR", c.env);
        ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
        // The directory outlives each pass of the loop, so a row without a flag has to clear the
        // one set by the row before.
        engine::SetDataDirectory(c.flag != nullptr ? c.flag : "");
        EXPECT_EQ(engine::DataDirectory(), std::filesystem::path(c.expected));
    }
    engine::SetDataDirectory("");
}

TEST(DataDirectoryTest, WithoutAHomeTheAccountsHomeNotTheStartingFolder) {
    engine::SetApplicationName("game");
    ScopedEnv env("JL_DATA_DIR", nullptr);
    ScopedEnv xdg("XDG_DATA_HOME", nullptr);
    const passwd* account = getpwuid(getuid());
    ASSERT_NE(account, nullptr);
    // The cast gives all three elements the type const char*; a bare nullptr would leave the list
    // without a common type to deduce.
    for (const char* home : {static_cast<const char*>(nullptr), "", "relative/home"}) {
        SCOPED_TRACE(home == nullptr ? "unset" : home);
        ScopedEnv h("HOME", home);
        EXPECT_EQ(engine::DataDirectory(), std::filesystem::path(account->pw_dir) / ".local/share/game");
    }
}

TEST(DataDirectoryTest, TheCacheIsTheUsersCacheFolderWhateverTheDataFolder) {
    struct Case {
        const char* xdg;
        const char* home;
        std::filesystem::path expected;
    };
    const passwd* account = getpwuid(getuid());
    ASSERT_NE(account, nullptr);
    const Case cases[] = {
        {"/xdg", "/home/me", "/xdg/game"},
        {"relative/xdg", "/home/me", "/home/me/.cache/game"},
        {nullptr, "/home/me", "/home/me/.cache/game"},
        {nullptr, "relative/home", std::filesystem::path(account->pw_dir) / ".cache/game"},
    };
    engine::SetApplicationName("game");
    // The flag and JL_DATA_DIR are both set for every row, and neither may show up in the cache
    // path.
    engine::SetDataDirectory("/flag");
    ScopedEnv env("JL_DATA_DIR", "/env");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        ScopedEnv xdg("XDG_CACHE_HOME", c.xdg);
        ScopedEnv home("HOME", c.home);
        EXPECT_EQ(engine::CacheDirectory(), c.expected);
    }
    engine::SetDataDirectory("");
}

TEST(DataDirectoryTest, TheDefaultStoreReopensFromDiskAsANewRun) {
    testutil::TempDir dir;
    engine::SetDataDirectory(dir.Path());
    // Drops any default store opened earlier, so that the next use opens one in the folder just
    // set.
    engine::ResetDefaultStore();
    engine::DefaultStore().SetInt("launch_count", 1);
    // Without this reset the count could be answered from memory and would prove nothing about the
    // disk.
    engine::ResetDefaultStore();
    EXPECT_EQ(engine::DefaultStore().Directory(), dir.Path());
    EXPECT_EQ(engine::DefaultStore().GetInt("launch_count", 0), 1);
    // The store is dropped before the temporary folder goes away, so later tests do not inherit
    // one that points into it.
    engine::ResetDefaultStore();
    engine::SetDataDirectory("");
}

}  // namespace
