// The sale cycles of the till and the key loop of its entry line.
#pragma once

namespace verkado {

void MainLoop();
// After F5: partner question and checkout when a user may sell, then the
// basket file goes. false: the checkout could not book the sale and the
// basket stays for more entries.
bool EndSaleCycle();
// Reads keys for one entry; returns after Enter, Tab or F5.
void InputCycle();
// One command key (the scan code of an extended key).
void RunCommandKey(unsigned char scan);
// Asks for a customer or supplier before the checkout when none is assigned.
void PartnerQuestion();
void ShowTurnoverDebug();

// The screen-saver start: the minute it is due is set from the minute of the
// last key; once started it waits for the next key.
struct IdleTimer {
  static constexpr int kStarted = 99;
  int target = kStarted;
  void Restart(int minute, int idleMinutes);
  // True when the screen saver is to start now.
  bool Due(int minute, bool saverEnabled);
};

}  // namespace verkado
