// A process killed at any point of a save leaves the store reading the state before or after that save.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/storage/KeyValueStore.h"
#include "tests/engine/TempDir.h"

namespace {

using engine::KeyValueStore;

// Counts up "counter" as fast as it can, reporting on `out` each value once its save has returned.
[[noreturn]] void RunSaver(const std::filesystem::path& dir, int out) {
    KeyValueStore store = KeyValueStore::Open(dir);
    int32_t value = store.GetInt("counter", -1);
    if (write(out, &value, sizeof value) != sizeof value) _exit(2);
    for (int i = 0; i < 1000000; ++i) {
        store.SetInt("counter", ++value);
        if (write(out, &value, sizeof value) != sizeof value) _exit(2);
    }
    _exit(0);
}

TEST(StoreCrashTest, SigkillDuringSavesLeavesTheOldOrTheNewState) {
    testutil::TempDir dir;
    std::string blob;
    for (int i = 0; i < 3000; ++i) blob += static_cast<char>('a' + i % 26);
    {
        KeyValueStore store = KeyValueStore::Open(dir.Path());
        store.SetString("blob", blob);  // big enough that a kill can land inside a write
        store.SetInt("counter", 0);
    }
    int expected = 0;
    int newStates = 0;
    for (int round = 0; round < 60; ++round) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            RunSaver(dir.Path(), fds[1]);
        }
        close(fds[1]);
        int32_t start = -2;
        ASSERT_EQ(read(fds[0], &start, sizeof start), static_cast<ssize_t>(sizeof start));
        ASSERT_EQ(start, expected) << "round " << round;
        // Spread the kills over the phases of a save: from at once to a few saves in.
        usleep(static_cast<useconds_t>((round * 337) % 2500));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saver ended on its own";

        int32_t committed = start, v;
        while (read(fds[0], &v, sizeof v) == static_cast<ssize_t>(sizeof v)) committed = v;
        close(fds[0]);

        KeyValueStore store = KeyValueStore::Open(dir.Path());
        const int counter = store.GetInt("counter", -1);
        EXPECT_TRUE(counter == committed || counter == committed + 1)
            << "round " << round << ": read " << counter << " after the save of " << committed << " returned";
        EXPECT_EQ(store.GetString("blob"), blob) << "round " << round;
        if (counter == committed + 1) ++newStates;
        expected = counter;
    }
    RecordProperty("killed_mid_save", newStates);
}

}  // namespace
