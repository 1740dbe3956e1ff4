// PC speaker tones: the speaker's input device where there is one, else silence.
// Timed tones never wait: they start at once and are stopped by the clock at
// the next sound call or key poll, so typing is never held up by a click.
#pragma once
#include <cstdint>
#include <vector>

namespace platform {

void Sound(int hz);
void NoSound();
// Shows what was written to the console, then waits.
void Delay(int ms);

// Starts a tone of `ms` milliseconds and returns at once; nothing happens
// without a speaker. A tone asked for while another still sounds follows it
// (the same pitch only lengthens it), so a burst of clicks never piles up.
void Beep(int hz, int ms);
// Stops the running tone when its time is up and starts the next one; the key
// polls, Delay and the sound calls do this themselves.
void ServiceSound();
// How long a key wait may block before the running tone must be stopped:
// limitMs when no timed tone sounds.
int SoundWaitMs(int limitMs);
// Silences the speaker at once and forgets every waiting tone (the way out).
void StopSound();
// The same, with only async-signal-safe calls, for the fatal-signal path.
void StopSoundFromSignal();

namespace testsound {
struct Tone { int hz; int ms; };  // ms: how long it sounded (0 when switched off at once)
void Record(bool on);            // also makes Delay return at once
const std::vector<Tone>& Tones();
void Clear();

// A stand-in speaker for the timing of Beep: what it was told, when, on a
// clock the test moves itself. Recording (above) must be off.
struct SpeakerEvent {
  int hz;  // 0: silenced
  int64_t atMs;
  bool operator==(const SpeakerEvent&) const = default;
};
void UseFakeSpeaker(bool on);
const std::vector<SpeakerEvent>& SpeakerEvents();
void AdvanceClock(int ms);
}  // namespace testsound

}  // namespace platform
