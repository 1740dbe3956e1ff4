// Ports: name to path mapping, a serial line set to 9600 8N1, print to file; drive A:.
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/devices.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Each process gets its own scratch directory. Every port variable is unset so the defaults are
// tested whatever the caller's environment holds.
class DevicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("verkado_devices_" + std::to_string(getpid()));
    fs::create_directories(dir_);
    for (const char* v : {"VERKADO_LPT1", "VERKADO_LPT2", "VERKADO_LPT3", "VERKADO_COM1",
                          "VERKADO_COM2", "VERKADO_DRIVE_A"})
      unsetenv(v);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(DevicesTest, PortPathsDefaultsEnvironmentAndUnknownNames) {
  const std::pair<const char*, const char*> defaults[] = {
      {"LPT1", "/dev/lp0"}, {"LPT2", "/dev/lp1"},      {"LPT3", "/dev/lp2"},
      {"COM1", "/dev/ttyS0"}, {"COM2", "/dev/ttyS1"}};
  for (const auto& [port, path] : defaults) EXPECT_EQ(PortPath(port), std::string(path)) << port;
  setenv("VERKADO_COM2", "/tmp/drawer", 1);
  EXPECT_EQ(PortPath("COM2"), std::string("/tmp/drawer"));
  // Port names must match exactly. Lower case, unknown numbers, PRN, an empty name and a trailing
  // space all give no path.
  for (const char* other : {"lpt1", "LPT4", "COM3", "PRN", "", "LPT1 "})
    EXPECT_FALSE(PortPath(other).has_value()) << other;
  Port p;
  // A name with no path fails to open, and Write on a port that is not open returns false.
  EXPECT_FALSE(p.Open("NUL"));
  EXPECT_FALSE(p.IsOpen());
  EXPECT_FALSE(p.Write("x"));
}

TEST_F(DevicesTest, RegularFileCollectsEveryDocument) {
  const fs::path out = dir_ / "drucker.txt";
  setenv("VERKADO_LPT2", out.c_str(), 1);
  // Each receipt is written through its own Port. The expected file holds both, so a second Open
  // appends and does not truncate.
  for (const char* doc : {"Bon 1\r\n\x0c", "Bon 2\r\n\x0c"}) {
    Port p;
    ASSERT_TRUE(p.Open("LPT2"));
    EXPECT_TRUE(p.Write(doc));
  }
  std::ifstream in(out, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  EXPECT_EQ(all.str(), "Bon 1\r\n\x0c" "Bon 2\r\n\x0c");
}

TEST_F(DevicesTest, MissingDeviceIsNotReadyAndNotCreated) {
  const fs::path missing = dir_ / "no" / "such" / "device";
  setenv("VERKADO_LPT3", missing.c_str(), 1);
  Port p;
  // Open does not create a missing device path. A target whose directories are absent is reported
  // as not ready.
  EXPECT_FALSE(p.Open("LPT3"));
  EXPECT_FALSE(fs::exists(missing));
}

TEST_F(DevicesTest, TerminalDeviceIsSetToRaw9600EightNOne) {
  int master = -1, slave = -1;
  char name[256] = {};
  // The pseudo-terminal's slave side stands in for a serial line, and the bytes sent are read back
  // from the master side.
  ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
  // Start from cooked settings at another speed so the port has to change them.
  termios t{};
  ASSERT_EQ(tcgetattr(slave, &t), 0);
  cfsetispeed(&t, B38400);
  cfsetospeed(&t, B38400);
  // Seven data bits, parity, two stop bits and output processing are all set here, so each setting
  // checked below is one that Open had to change.
  t.c_cflag = (t.c_cflag & ~static_cast<tcflag_t>(CSIZE)) | CS7 | PARENB | CSTOPB;
  t.c_oflag |= OPOST | ONLCR;
  ASSERT_EQ(tcsetattr(slave, TCSANOW, &t), 0);

  setenv("VERKADO_COM1", name, 1);
  Port p;
  ASSERT_TRUE(p.Open("COM1"));
  EXPECT_TRUE(p.Write("\x1b\n"));

  ASSERT_EQ(tcgetattr(slave, &t), 0);
  EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B9600));
  EXPECT_EQ(cfgetispeed(&t), static_cast<speed_t>(B9600));
  EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB), 0u);
  EXPECT_EQ(t.c_oflag & OPOST, 0u);
  // A raw line has no line editing, no echo and no signal characters.
  EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG), 0u);

  char got[8] = {};
  ssize_t n = 0;
  // A read on the master may return fewer bytes than were written, so the loop collects the 2
  // bytes over up to 100 reads.
  for (int i = 0; i < 100 && n < 2; ++i) {
    const ssize_t r = read(master, got + n, sizeof got - static_cast<size_t>(n));
    if (r > 0) n += r;
  }
  // With ONLCR still on, the LF would arrive as CR LF, giving 3 bytes instead of 2.
  ASSERT_EQ(n, 2);  // LF stays LF: no output processing on a raw line
  EXPECT_EQ(got[0], '\x1b');
  EXPECT_EQ(got[1], '\n');
  p.Close();
  close(slave);
  close(master);
}

TEST_F(DevicesTest, DriveAIsTheConfiguredDirectoryOnly) {
  // Drive A has no default: only a set variable that names an existing directory gives a path.
  EXPECT_FALSE(DriveAPath().has_value());
  setenv("VERKADO_DRIVE_A", dir_.c_str(), 1);
  EXPECT_EQ(DriveAPath(), dir_.string());
  setenv("VERKADO_DRIVE_A", (dir_ / "fehlt").c_str(), 1);
  EXPECT_FALSE(DriveAPath().has_value());
  unsetenv("VERKADO_DRIVE_A");
}

}  // namespace
}  // namespace platform

namespace platform {
namespace {

// The shop's own targets file stands in for the environment; a variable,
// when set, still wins.
TEST_F(DevicesTest, TargetsFromTheShopsFile) {
  const fs::path before = fs::current_path();
  // geraete.ini is read from the current directory, so the test moves into dir_ and restores the
  // old directory at the end.
  fs::current_path(dir_);
  // The file has a '#' comment line, CRLF line ends, values of the tcp: and cups: forms, and LPT1
  // given twice.
  std::ofstream(dir_ / "geraete.ini") << "# Bondrucker\r\nLPT1=/dev/usb/lp0  \r\nCOM1=tcp:127.0.0.1:9100\r\n"
                                         "LPT2=cups:Bon\r\nLPT1=/dev/usb/lp1\r\n";
  EXPECT_EQ(PortPath("LPT1"), std::string("/dev/usb/lp1"));  // the last line wins
  EXPECT_EQ(PortPath("COM1"), std::string("tcp:127.0.0.1:9100"));
  EXPECT_EQ(PortPath("LPT2"), std::string("cups:Bon"));
  // LPT3 is not in the file, so its built-in default applies.
  EXPECT_EQ(PortPath("LPT3"), std::string("/dev/lp2"));
  setenv("VERKADO_LPT1", "/tmp/x", 1);
  EXPECT_EQ(PortPath("LPT1"), std::string("/tmp/x"));
  fs::current_path(before);
}

TEST_F(DevicesTest, ClosedTcpPortIsNotReady) {
  setenv("VERKADO_LPT1", "tcp:127.0.0.1:1", 1);  // nothing listens on port 1
  Port p;
  EXPECT_FALSE(p.Open("LPT1"));
  // After a failed Open, the port still reports why it failed and which target it tried.
  EXPECT_EQ(p.Failure(), "keine Verbindung");
  EXPECT_EQ(p.Target(), "tcp:127.0.0.1:1");
}

// A stand-in `lp` on PATH records its arguments and the job: the queue name
// is one argument, never read by a shell, and the job arrives unchanged.
TEST_F(DevicesTest, CupsQueueGetsARawJobThroughLp) {
  const fs::path bin = dir_ / "bin";
  fs::create_directories(bin);
  std::ofstream(bin / "lp") << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" << (dir_ / "args").string()
                           << "\"\ncat > \"" << (dir_ / "job").string() << "\"\nexit ${LP_EXIT:-0}\n";
  fs::permissions(bin / "lp", fs::perms::owner_all);
  const std::string path = std::getenv("PATH");
  // The bin directory is put ahead of the old PATH so this lp is found first; PATH is restored at
  // the end.
  setenv("PATH", (bin.string() + ":" + path).c_str(), 1);
  const fs::path before = fs::current_path();
  // The directory is switched to dir_ so that any file the queue name's substitutions could create
  // would land where the check below looks.
  fs::current_path(dir_);
  const std::string queue = "Bon$(touch${IFS}pwned);x`touch${IFS}pwned`";
  setenv("VERKADO_LPT1", ("cups:" + queue).c_str(), 1);
  {
    Port p;
    ASSERT_TRUE(p.Open("LPT1"));
    // The job holds a NUL byte, so its length 9 is given explicitly; the literal alone would stop
    // at the NUL.
    EXPECT_TRUE(p.Write(std::string("\x1b@Bon\n\x1dV\x00", 9)));
    EXPECT_TRUE(p.Close());
  }
  std::ifstream args(dir_ / "args");
  std::stringstream a;
  a << args.rdbuf();
  // lp receives four arguments: -d, the queue name as one whole argument, -o and raw.
  EXPECT_EQ(a.str(), "-d\n" + queue + "\n-o\nraw\n");
  std::ifstream job(dir_ / "job", std::ios::binary);
  std::stringstream j;
  j << job.rdbuf();
  EXPECT_EQ(j.str(), std::string("\x1b@Bon\n\x1dV\x00", 9));
  EXPECT_FALSE(fs::exists(dir_ / "pwned"));

  setenv("LP_EXIT", "1", 1);  // the queue refuses the job
  Port refused;
  ASSERT_TRUE(refused.Open("LPT1"));
  refused.Write("x");
  // Close reports lp's exit status, so a refusal shows up as false.
  EXPECT_FALSE(refused.Close());
  unsetenv("LP_EXIT");
  // These queue names are refused at Open: an empty name, one starting with '-', one with a space
  // and one with a path.
  for (const char* bad : {"cups:", "cups:-o", "cups:a b", "cups:../x"}) {
    setenv("VERKADO_LPT1", bad, 1);
    Port p;
    EXPECT_FALSE(p.Open("LPT1")) << bad;
  }
  setenv("PATH", path.c_str(), 1);
  fs::current_path(before);
}

}  // namespace
}  // namespace platform
