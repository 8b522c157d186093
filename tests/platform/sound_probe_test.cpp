// Catching the sound libraries' terminal lines, and telling a machine
// without a sound output from one whose output failed.
#include "platform/sound_probe.h"

#include "tests/testing/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using namespace platform;
namespace fs = std::filesystem;

void WriteRaw(const char *text) {
  ASSERT_GT(write(STDERR_FILENO, text, std::char_traits<char>::length(text)), 0);
}

TEST(StderrCapture, CatchesEveryWriterAndPutsStderrBack) {
  // The outer capture sees only what is written while the inner one is not
  // catching: so the inner one caught its lines and then gave stderr back.
  stderr_capture outer;
  std::string inner;
  {
    stderr_capture capture;
    std::fprintf(stderr, "through the stream\n");
    WriteRaw("straight to the descriptor\n");
    // A program started meanwhile writes into it too.
    ASSERT_EQ(std::system("echo from a child >&2"), 0);
    inner = capture.Finish();
    EXPECT_EQ(capture.Finish(), "");
    std::fprintf(stderr, "after the first\n");
  }
  {
    stderr_capture dropped;
    std::fprintf(stderr, "dropped\n");
  }
  std::fprintf(stderr, "after the second\n");
  EXPECT_EQ(inner, "through the stream\nstraight to the descriptor\nfrom a child\n");
  EXPECT_EQ(outer.Finish(), "after the first\nafter the second\n");
}

TEST(StderrCapture, AClosedStderrStaysClosed) {
  int saved = dup(STDERR_FILENO);
  ASSERT_GE(saved, 0);
  close(STDERR_FILENO);
  std::string caught;
  bool open;
  {
    stderr_capture capture;
    caught = capture.Finish();
    open = fcntl(STDERR_FILENO, F_GETFD) != -1;
  }
  dup2(saved, STDERR_FILENO);
  close(saved);
  EXPECT_EQ(caught, "");
  EXPECT_FALSE(open);
}

// A socket file as a sound server leaves it.
bool MakeSocket(const std::string &path) {
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0) return false;
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  if (path.size() >= sizeof addr.sun_path) return false;
  std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
  bool ok = bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0;
  close(fd);
  return ok;
}

TEST(SoundOutput, FoundByItsDeviceOrServer) {
  struct {
    const char *What;
    std::vector<std::string> Files; // under the root: dev/... and run/...
    bool Socket;                    // run/pulse/native as a socket
    const char *PulseServer;
    bool Present;
  } cases[] = {
      {"nothing", {}, false, "", false},
      {"an ALSA card with a playback device",
       {"dev/snd/controlC0", "dev/snd/pcmC0D0p", "dev/snd/pcmC0D0c"},
       false,
       "",
       true},
      {"an ALSA card that only records",
       {"dev/snd/controlC1", "dev/snd/pcmC1D0c", "dev/snd/timer"},
       false,
       "",
       false},
      {"the OSS device", {"dev/dsp"}, false, "", true},
      {"a PulseAudio socket", {}, true, "", true},
      {"a PipeWire socket", {"run/pipewire-0"}, false, "", true},
      {"a server named in the environment", {}, false, "tcp:sound.example:4713", true},
      {"other files in the runtime directory", {"run/pulse/pid", "run/bus"}, false, "", false},
  };
  for (const auto &c : cases) {
    testing_support::temp_dir root;
    fs::create_directories(root.File("dev"));
    fs::create_directories(root.File("run/pulse"));
    for (const std::string &f : c.Files) {
      fs::create_directories(fs::path(root.File(f)).parent_path());
      ASSERT_TRUE(testing_support::WriteFileBytes(root.File(f), ""));
    }
    if (c.Socket) {
      ASSERT_TRUE(MakeSocket(root.File("run/pulse/native")));
    }
    sound_output_places places{root.File("dev"), root.File("run"), c.PulseServer};
    EXPECT_EQ(SoundOutputPresent(places), c.Present) << c.What;
  }
  // No runtime directory known, and a device directory that is not there.
  EXPECT_FALSE(SoundOutputPresent({"/nonexistent/dev", "", ""}));
}

} // namespace
