// Mixing sound, muted and without an output, opens no connection to the sound server the environment names.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "engine/audio/AudioSource.h"
#include "tests/engine/audio/AudioTestUtil.h"

namespace {

TEST(AudioProcess, AMutedMixConnectsToNoSoundServer) {
    // A sound server that only listens, named the way the server's own clients read it.
    const int server = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(server, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(server, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(listen(server, 4), 0);
    socklen_t length = sizeof addr;
    ASSERT_EQ(getsockname(server, reinterpret_cast<sockaddr*>(&addr), &length), 0);
    const std::string name = "tcp:127.0.0.1:" + std::to_string(ntohs(addr.sin_port));
    setenv("PULSE_SERVER", name.c_str(), 1);

    audiotest::Capture c;
    c.audio.SetMuted(true);
    auto& source = c.scene.CreateObject("speaker").AddComponent<engine::AudioSource>();
    source.SetClip(audiotest::Tone(440.0, 0.5));
    source.Play();
    c.Run(0.2);
    EXPECT_GT(audiotest::Peak(c.Window(0.05, 0.2)), 0.5f);  // the mix itself goes on
    // The sound library would look for its servers from a thread of its own: give it time to.
    pollfd wait{server, POLLIN, 0};
    EXPECT_EQ(poll(&wait, 1, 1500), 0) << "something connected to " << name;
    close(server);
}

}  // namespace
