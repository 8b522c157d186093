/*
 * Catches stderr in a memory file and looks for signs of a sound output. The constructor puts the
 * file in place of descriptor 2, and Finish, which the destructor also calls, undoes that and
 * reads the file back. SoundOutputPresent looks only at the places it is given, so it can be
 * pointed at other directories.
 */
#include "platform/sound_probe.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/mman.h>
#include <system_error>
#include <unistd.h>

namespace platform {

stderr_capture::stderr_capture() {
  // Text still buffered belongs to the old stderr and must get there before the switch.
  std::fflush(stderr);
  // A closed stderr stays closed (the temporary file would take its place).
  if (fcntl(STDERR_FILENO, F_GETFD) == -1) return;
  int file = memfd_create("stderr", MFD_CLOEXEC);
  if (file < 0) return;
  int saved = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
  if (saved < 0 || dup2(file, STDERR_FILENO) < 0) {
    if (saved >= 0) close(saved);
    close(file);
    return;
  }
  // Set only once the redirection stands, so a negative File tells Finish there is nothing to
  // restore.
  Saved = saved;
  File = file;
}

stderr_capture::~stderr_capture() {
  Finish();
}

std::string stderr_capture::Finish() {
  if (File < 0) return {};
  std::fflush(stderr);
  dup2(Saved, STDERR_FILENO);
  close(Saved);
  Saved = -1;
  std::string text;
  char buffer[4096];
  ssize_t n;
  // Writing left the file position at the end, so it must go back to the start.
  if (lseek(File, 0, SEEK_SET) == 0)
    while ((n = read(File, buffer, sizeof buffer)) > 0)
      text.append(buffer, std::size_t(n));
  close(File);
  File = -1;
  return text;
}

sound_output_places SystemSoundOutputPlaces() {
  sound_output_places places;
  const char *runtime = std::getenv("XDG_RUNTIME_DIR");
  places.RuntimeDir = runtime && *runtime ? runtime : "/run/user/" + std::to_string(getuid());
  if (const char *server = std::getenv("PULSE_SERVER")) places.PulseServer = server;
  return places;
}

bool SoundOutputPresent(const sound_output_places &places) {
  namespace fs = std::filesystem;
  // With an error code, a path that cannot be examined counts as absent instead of throwing.
  std::error_code ec;
  if (!places.PulseServer.empty()) return true;
  if (fs::exists(places.DeviceDir + "/dsp", ec)) return true;
  if (!places.RuntimeDir.empty()) {
    for (const char *socket : {"/pulse/native", "/pipewire-0"})
      if (fs::exists(places.RuntimeDir + socket, ec)) return true;
  }
  // ALSA names a playback device pcmC<card>D<device>p; capture devices end
  // in c.
  for (fs::directory_iterator it(places.DeviceDir + "/snd", ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (name.size() > 4 && name.compare(0, 4, "pcmC") == 0 && name.back() == 'p') return true;
  }
  return false;
}

} // namespace platform
