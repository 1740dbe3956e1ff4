// PC speaker tones through the pcspkr input device (EV_SND/SND_TONE), silent
// where there is none; the test backend records the tones instead.
#include "platform/sound.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/input.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>

namespace platform {
namespace {

struct Speaker {
  bool searched = false;
  int fd = -1;
};

struct Recorder {
  bool on = false;
  bool sounding = false;
  std::vector<testsound::Tone> tones;
};

Recorder& recorder() {
  static Recorder r;
  return r;
}

int OpenSpeakerByPath() {
  DIR* dir = opendir("/dev/input/by-path");
  if (dir == nullptr) return -1;
  int fd = -1;
  while (dirent* e = readdir(dir)) {
    if (std::strstr(e->d_name, "pcspkr") == nullptr) continue;
    fd = open((std::string("/dev/input/by-path/") + e->d_name).c_str(), O_WRONLY | O_CLOEXEC);
    if (fd >= 0) break;
  }
  closedir(dir);
  return fd;
}

int OpenSpeakerByName() {
  DIR* dir = opendir("/dev/input");
  if (dir == nullptr) return -1;
  int fd = -1;
  while (dirent* e = readdir(dir)) {
    if (std::strncmp(e->d_name, "event", 5) != 0) continue;
    const int candidate =
        open((std::string("/dev/input/") + e->d_name).c_str(), O_WRONLY | O_CLOEXEC);
    if (candidate < 0) continue;
    char name[64] = {};
    if (ioctl(candidate, EVIOCGNAME(sizeof name - 1), name) >= 0 &&
        std::strcmp(name, "PC Speaker") == 0) {
      fd = candidate;
      break;
    }
    close(candidate);
  }
  closedir(dir);
  return fd;
}

int SpeakerFd() {
  static Speaker s;
  if (!s.searched) {
    s.searched = true;
    s.fd = OpenSpeakerByPath();
    if (s.fd < 0) s.fd = OpenSpeakerByName();
  }
  return s.fd;
}

void Tone(int hz) {
  const int fd = SpeakerFd();
  if (fd < 0) return;
  input_event ev{};
  ev.type = EV_SND;
  ev.code = SND_TONE;
  ev.value = hz;
  // A speaker that refuses a tone is not worth stopping the program for.
  [[maybe_unused]] const ssize_t n = write(fd, &ev, sizeof ev);
}

}  // namespace

void Sound(int hz) {
  if (hz <= 0) {
    NoSound();
    return;
  }
  Recorder& r = recorder();
  if (r.on) {
    r.tones.push_back(testsound::Tone{hz, 0});
    r.sounding = true;
    return;
  }
  Tone(hz);
}

void NoSound() {
  Recorder& r = recorder();
  if (r.on) {
    r.sounding = false;
    return;
  }
  Tone(0);
}

void Delay(int ms) {
  if (ms <= 0) return;
  Recorder& r = recorder();
  if (r.on) {
    if (r.sounding) r.tones.back().ms += ms;
    return;
  }
  timespec left{ms / 1000, static_cast<long>(ms % 1000) * 1'000'000L};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

namespace testsound {

void Record(bool on) {
  Recorder& r = recorder();
  r.on = on;
  r.sounding = false;
}

const std::vector<Tone>& Tones() { return recorder().tones; }

void Clear() {
  recorder().tones.clear();
  recorder().sounding = false;
}

}  // namespace testsound

}  // namespace platform
