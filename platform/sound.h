// PC speaker tones: the speaker's input device where there is one, else silence.
#pragma once
#include <vector>

namespace platform {

void Sound(int hz);
void NoSound();
void Delay(int ms);

namespace testsound {
struct Tone { int hz; int ms; };  // ms: how long it sounded (0 when switched off at once)
void Record(bool on);            // also makes Delay return at once
const std::vector<Tone>& Tones();
void Clear();
}  // namespace testsound

}  // namespace platform
