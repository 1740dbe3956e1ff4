// Recorded speaker tones: a tone lasts through the delays while it sounds.
#include <gtest/gtest.h>

#include "platform/console.h"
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

// Beep on a stand-in speaker whose clock the test moves: the call returns
// with the tone sounding, and the tone stops at the first poll after its time.
class TimedToneTest : public ::testing::Test {
 protected:
  void SetUp() override { testsound::UseFakeSpeaker(true); }
  void TearDown() override { testsound::UseFakeSpeaker(false); }
  static std::vector<testsound::SpeakerEvent> Events() { return testsound::SpeakerEvents(); }
};

TEST_F(TimedToneTest, StartsAtOnceAndStopsAtThePollAfterItsTime) {
  Beep(700, 30);
  EXPECT_EQ(Events(), (std::vector<testsound::SpeakerEvent>{{700, 0}}));
  EXPECT_EQ(SoundWaitMs(200), 30);  // a key wait ends in time to stop it
  testsound::AdvanceClock(29);
  ServiceSound();
  EXPECT_EQ(Events().size(), 1u);
  EXPECT_EQ(SoundWaitMs(200), 1);
  testsound::AdvanceClock(1);
  ServiceSound();
  EXPECT_EQ(Events(), (std::vector<testsound::SpeakerEvent>{{700, 0}, {0, 30}}));
  EXPECT_EQ(SoundWaitMs(200), 200);
}

TEST_F(TimedToneTest, ABurstOfClicksIsOneToneEndingAfterTheLast) {
  for (int key = 0; key < 13; ++key) {
    Beep(700, 30);
    testsound::AdvanceClock(2);
    ServiceSound();
  }
  testsound::AdvanceClock(27);
  ServiceSound();
  EXPECT_EQ(Events().size(), 1u);
  testsound::AdvanceClock(1);
  ServiceSound();
  EXPECT_EQ(Events(), (std::vector<testsound::SpeakerEvent>{{700, 0}, {0, 54}}));
}

TEST_F(TimedToneTest, AnotherPitchFollowsTheSoundingTone) {
  Beep(700, 30);
  Beep(1230, 30);
  testsound::AdvanceClock(35);  // the poll comes late: the next tone still gets its time
  ServiceSound();
  testsound::AdvanceClock(29);
  ServiceSound();
  testsound::AdvanceClock(1);
  ServiceSound();
  EXPECT_EQ(Events(), (std::vector<testsound::SpeakerEvent>{{700, 0}, {1230, 35}, {0, 65}}));
}

TEST_F(TimedToneTest, ADelaySleepsOnlyToTheStop) {
  Beep(700, 30);
  Delay(50);
  EXPECT_EQ(Events(), (std::vector<testsound::SpeakerEvent>{{700, 0}, {0, 30}}));
}

TEST_F(TimedToneTest, AnUntimedCallTakesTheSpeakerOver) {
  struct Case { const char* name; void (*call)(); int hz; };
  const Case cases[] = {{"NoSound", [] { NoSound(); }, 0},
                        {"Sound", [] { Sound(440); }, 440},
                        {"StopSound", [] { StopSound(); }, 0}};
  for (const Case& c : cases) {
    testsound::UseFakeSpeaker(true);
    Beep(700, 30);
    Beep(1230, 30);
    c.call();
    testsound::AdvanceClock(100);
    ServiceSound();  // neither the stop nor the waiting tone comes any more
    EXPECT_EQ(Events(), (std::vector<testsound::SpeakerEvent>{{700, 0}, {c.hz, 0}})) << c.name;
  }
}

TEST_F(TimedToneTest, RestoringTheTerminalSilencesARunningTone) {
  Beep(700, 30);
  RestoreTerminal();  // also when no terminal was opened
  EXPECT_EQ(Events(), (std::vector<testsound::SpeakerEvent>{{700, 0}, {0, 0}}));
  ServiceSound();
  testsound::AdvanceClock(100);
  ServiceSound();
  EXPECT_EQ(Events().size(), 2u);
}

}  // namespace
}  // namespace platform
