// Recorded speaker tones: a tone lasts through the delays while it sounds.
#include <gtest/gtest.h>

#include "platform/sound.h"

namespace platform {
namespace {

TEST(SoundTest, RecordsEachToneWithTheDelaysWhileItSounds) {
  testsound::Record(true);
  testsound::Clear();
  Sound(700);
  Delay(30);
  NoSound();
  Delay(100);  // silence is not part of any tone
  Sound(1230);
  Delay(10);
  Delay(20);
  Sound(440);  // a new pitch starts a new tone without NoSound
  NoSound();
  Sound(0);  // no pitch: silence, not a tone
  Delay(5);
  const std::vector<testsound::Tone>& t = testsound::Tones();
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[0].hz, 700);
  EXPECT_EQ(t[0].ms, 30);
  EXPECT_EQ(t[1].hz, 1230);
  EXPECT_EQ(t[1].ms, 30);
  EXPECT_EQ(t[2].hz, 440);
  EXPECT_EQ(t[2].ms, 0);
  testsound::Clear();
  EXPECT_TRUE(testsound::Tones().empty());
  testsound::Record(false);
}

}  // namespace
}  // namespace platform
