// PC speaker tones through the pcspkr input device (EV_SND/SND_TONE), silent
// where there is none; timed tones are stopped by the clock at the next poll.
// The test backend records the tones instead.
#include "platform/sound.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/input.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <deque>
#include <string>

#include "platform/process_state.h"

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

struct Timed {
  int hz;
  int ms;
};

// A few tones may wait behind the sounding one; more would only ring on
// long after the keys that asked for them.
constexpr size_t kMaxWaiting = 3;

// The timed tone that sounds now and the ones that follow it.
struct Player {
  bool on = false;  // the speaker is sounding, timed or not
  bool timed = false;
  int hz = 0;
  int64_t stopAtMs = 0;
  std::deque<Timed> waiting;
};

struct FakeSpeaker {
  bool on = false;
  int64_t nowMs = 0;
  std::vector<testsound::SpeakerEvent> events;
};

// What the fatal-signal path needs to silence the speaker: plain data only.
volatile sig_atomic_t gSpeakerFd = -1;
volatile sig_atomic_t gSpeakerOn = 0;

Recorder& recorder() {
  static Recorder r;
  return r;
}

Player& player() {
  static Player p;
  return p;
}

FakeSpeaker& fake() {
  static FakeSpeaker f;
  return f;
}

// The real speaker's device is a fact of the machine and stays found.
[[maybe_unused]] const bool registered = RegisterProcessState("sound", [] {
  recorder() = Recorder{};
  player() = Player{};
  fake() = FakeSpeaker{};
});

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
    gSpeakerFd = s.fd;
  }
  return s.fd;
}

bool HaveSpeaker() { return fake().on || SpeakerFd() >= 0; }

void WriteTone(int fd, int hz) {
  input_event ev{};
  ev.type = EV_SND;
  ev.code = SND_TONE;
  ev.value = hz;
  // A speaker that refuses a tone is not worth stopping the program for.
  [[maybe_unused]] const ssize_t n = write(fd, &ev, sizeof ev);
}

int64_t NowMs() {
  if (fake().on) return fake().nowMs;
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1'000'000;
}

void Tone(int hz) {
  Player& p = player();
  p.on = hz > 0;
  gSpeakerOn = p.on ? 1 : 0;
  if (fake().on) {
    fake().events.push_back({hz, fake().nowMs});
    return;
  }
  const int fd = SpeakerFd();
  if (fd >= 0) WriteTone(fd, hz);
}

void StartTimed(Timed t, int64_t now) {
  Player& p = player();
  p.timed = true;
  p.hz = t.hz;
  p.stopAtMs = now + t.ms;
  Tone(t.hz);
}

// An untimed Sound or NoSound takes the speaker over from the timed tones.
void DropTimed() {
  Player& p = player();
  p.timed = false;
  p.waiting.clear();
}

void Sleep(int ms) {
  if (fake().on) {
    fake().nowMs += ms;
    return;
  }
  timespec left{ms / 1000, static_cast<long>(ms % 1000) * 1'000'000L};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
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
  DropTimed();
  Tone(hz);
}

void NoSound() {
  Recorder& r = recorder();
  if (r.on) {
    r.sounding = false;
    return;
  }
  DropTimed();
  Tone(0);
}

void Delay(int ms) {
  if (ms <= 0) return;
  Recorder& r = recorder();
  if (r.on) {
    if (r.sounding) r.tones.back().ms += ms;
    return;
  }
  // Sleeps in steps that end where a timed tone must stop.
  for (int left = ms; left > 0;) {
    ServiceSound();
    const int step = SoundWaitMs(left);
    Sleep(step);
    left -= step;
  }
  ServiceSound();
}

void Beep(int hz, int ms) {
  Recorder& r = recorder();
  if (r.on) {
    r.tones.push_back(testsound::Tone{hz, ms});
    r.sounding = false;
    return;
  }
  if (hz <= 0 || ms <= 0 || !HaveSpeaker()) return;
  ServiceSound();
  Player& p = player();
  const int64_t now = NowMs();
  if (!p.timed) {
    StartTimed({hz, ms}, now);
  } else if (p.waiting.empty() && p.hz == hz) {
    p.stopAtMs = std::max(p.stopAtMs, now + ms);
  } else if (!p.waiting.empty() && p.waiting.back().hz == hz) {
    p.waiting.back().ms = std::max(p.waiting.back().ms, ms);
  } else if (p.waiting.size() < kMaxWaiting) {
    p.waiting.push_back({hz, ms});
  }
}

void ServiceSound() {
  Player& p = player();
  if (!p.timed) return;
  const int64_t now = NowMs();
  if (now < p.stopAtMs) return;
  if (p.waiting.empty()) {
    p.timed = false;
    Tone(0);
    return;
  }
  const Timed next = p.waiting.front();
  p.waiting.pop_front();
  StartTimed(next, now);
}

int SoundWaitMs(int limitMs) {
  const Player& p = player();
  if (!p.timed) return limitMs;
  const int64_t due = p.stopAtMs - NowMs();
  return static_cast<int>(std::clamp<int64_t>(due, 0, limitMs));
}

void StopSound() {
  DropTimed();
  if (player().on) Tone(0);
}

void StopSoundFromSignal() {
  if (gSpeakerOn == 0 || gSpeakerFd < 0) return;
  gSpeakerOn = 0;
  WriteTone(gSpeakerFd, 0);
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

void UseFakeSpeaker(bool on) {
  StopSound();
  fake() = FakeSpeaker{};
  fake().on = on;
  player() = Player{};
}

const std::vector<SpeakerEvent>& SpeakerEvents() { return fake().events; }

void AdvanceClock(int ms) { fake().nowMs += ms; }

}  // namespace testsound

}  // namespace platform
