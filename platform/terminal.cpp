// The ncurses terminal backend: mirrors the console's cells into the terminal,
// decodes typed bytes into DOS key codes, and puts the terminal back on every
// way out (normal end, exception, SIGTERM/SIGHUP/SIGINT/SIGQUIT, exit).
#include <langinfo.h>
#include <ncurses.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>

#include "platform/cp437.h"
#include "platform/keys.h"
#include "platform/sound.h"
#include "platform/terminal.h"

namespace platform {
namespace {

constexpr int kEscDelayMs = 25;
constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};

// What a signal handler needs to put the terminal back; plain data, written
// before the handlers are installed, read with async-signal-safe calls only.
volatile sig_atomic_t gNeedsRestore = 0;
char gResetSequence[256];
size_t gResetLength = 0;
termios gShellModes{};

struct Term {
  bool active = false;
  bool small = false;
  SCREEN* screen = nullptr;
  bool colours = false;
  bool colours16 = false;
  int cursorState = -1;
  std::string pending;  // typed bytes not decoded yet
  struct sigaction previous[std::size(kSignals)] {};
  bool exitHooks = false;
  bool keepsLastScreen = false;  // no alternate screen (smcup) in the description
  std::terminate_handler previousTerminate = nullptr;
};

Term& term() {
  static Term t;
  return t;
}

// --- Colours ---

constexpr short kCursesColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// Pair 0 is the terminal's default and fixed, so light grey on black, the
// console's usual colours, takes it and black on black takes that pair's slot.
short PairFor(int fg, int bg) {
  const int lightGreyOnBlack = 7 * 8;
  int idx = fg * 8 + bg;
  if (idx == lightGreyOnBlack) idx = 0;
  else if (idx == 0) idx = lightGreyOnBlack;
  return static_cast<short>(idx);
}

void SetUpColours(Term& t) {
  t.colours = has_colors() && start_color() == OK;
  if (!t.colours) return;
  t.colours16 = COLORS >= 16 && COLOR_PAIRS >= 128;
  if (!t.colours16 && COLOR_PAIRS < 64) {
    t.colours = false;
    return;
  }
  assume_default_colors(COLOR_WHITE, COLOR_BLACK);
  const int foregrounds = t.colours16 ? 16 : 8;
  for (int fg = 0; fg < foregrounds; ++fg)
    for (int bg = 0; bg < 8; ++bg) {
      const short pair = PairFor(fg, bg);
      if (pair == 0) continue;
      const auto cfg = static_cast<short>(kCursesColour[fg & 7] + (fg & 8));
      init_pair(pair, cfg, kCursesColour[bg]);
    }
}

void Draw(int x, int y, char32_t ch, int fg, int bg, bool blink) {
  const Term& t = term();
  attr_t attrs = blink ? A_BLINK : A_NORMAL;
  short pair = 0;
  if (t.colours) {
    if (!t.colours16 && fg >= 8) attrs |= A_BOLD;
    pair = PairFor(t.colours16 ? fg : fg & 7, bg & 7);
  } else {
    if (fg >= 8) attrs |= A_BOLD;
    if ((bg & 7) != 0) attrs |= A_REVERSE;
  }
  const wchar_t text[2] = {static_cast<wchar_t>(ch), L'\0'};
  cchar_t cc;
  setcchar(&cc, text, attrs, pair, nullptr);
  mvwadd_wch(stdscr, y - 1, x - 1, &cc);
}

void DrawCell(int x, int y, Cell c) {
  Draw(x, y, cp437::ToUnicode(c.ch), c.attr & 0x0F, (c.attr >> 4) & 0x07, (c.attr & 0x80) != 0);
}

// --- Size ---

void ShowSizeHint() {
  werase(stdscr);
  const std::string hint = "Bitte das Terminal auf mindestens 80x25 Zeichen vergr\x94\xe1" "ern";
  int x = 1, y = 1;
  for (char ch : hint) {
    if (y > LINES) break;
    Draw(x, y, cp437::ToUnicode(static_cast<unsigned char>(ch)), 15, 0, false);
    if (++x > COLS) { x = 1; ++y; }
  }
  wrefresh(stdscr);
}

void PaintAll() {
  const std::vector<Cell> cells = SaveScreen();
  for (int y = 1; y <= kScreenHeight; ++y)
    for (int x = 1; x <= kScreenWidth; ++x) DrawCell(x, y, cells[(y - 1) * kScreenWidth + x - 1]);
}

void CheckSize() {
  Term& t = term();
  const bool small = LINES < kScreenHeight || COLS < kScreenWidth;
  if (small) {
    t.small = true;
    ShowSizeHint();
    return;
  }
  if (t.small) werase(stdscr);
  t.small = false;
  clearok(curscr, TRUE);
  PaintAll();
  Flush();
}

// --- Restoring ---

void AppendCapability(const char* name) {
  char* cap = tigetstr(name);
  if (cap == nullptr || cap == reinterpret_cast<char*>(-1)) return;
  for (const char* p = cap; *p != '\0'; ++p) {
    if (p[0] == '$' && p[1] == '<') {  // padding, meaningless today
      while (*p != '\0' && *p != '>') ++p;
      if (*p == '\0') break;
      continue;
    }
    if (gResetLength + 1 < sizeof gResetSequence) gResetSequence[gResetLength++] = *p;
  }
}

extern "C" void OnFatalSignal(int sig) {
  StopSoundFromSignal();
  if (gNeedsRestore != 0) {
    gNeedsRestore = 0;
    [[maybe_unused]] const ssize_t n = write(STDOUT_FILENO, gResetSequence, gResetLength);
    tcsetattr(STDIN_FILENO, TCSADRAIN, &gShellModes);
  }
  _exit(128 + sig);
}

void InstallSignalHandlers(Term& t) {
  struct sigaction sa {};
  sa.sa_handler = OnFatalSignal;
  sigemptyset(&sa.sa_mask);
  for (size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &sa, &t.previous[i]);
}

void RestoreSignalHandlers(Term& t) {
  for (size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &t.previous[i], nullptr);
}

void RestoreAtExit() { RestoreTerminal(); }

void RestoreOnTerminate() {
  RestoreTerminal();
  if (term().previousTerminate != nullptr) term().previousTerminate();
  std::abort();
}

void InstallExitHooks(Term& t) {
  if (t.exitHooks) return;
  t.exitHooks = true;
  std::atexit(RestoreAtExit);
  t.previousTerminate = std::set_terminate(RestoreOnTerminate);
}

// --- Keys ---

// F1-F12 and the cursor and edit keys as this terminal's description names them.
void LoadTerminalKeys() {
  struct Named { const char* cap; unsigned char scan; };
  static constexpr Named named[] = {
      {"kf1", key::F1},      {"kf2", key::F2},      {"kf3", key::F3},     {"kf4", key::F4},
      {"kf5", key::F5},      {"kf6", key::F6},      {"kf7", key::F7},     {"kf8", key::F8},
      {"kf9", key::F9},      {"kf10", key::F10},    {"kf11", key::F11},   {"kf12", key::F12},
      {"kcuu1", key::Up},    {"kcud1", key::Down},  {"kcub1", key::Left}, {"kcuf1", key::Right},
      {"khome", key::Home},  {"kend", key::End},    {"kpp", key::PgUp},   {"knp", key::PgDn},
      {"kich1", key::Ins},   {"kdch1", key::Del},   {"kent", key::Enter}};
  std::vector<keys::TerminalKey> table;
  for (const Named& n : named) {
    char* s = tigetstr(n.cap);
    if (s != nullptr && s != reinterpret_cast<char*>(-1)) table.push_back({s, n.scan});
  }
  keys::SetTerminalKeys(std::move(table));
}

void Decode(bool final, std::deque<unsigned char>& keysOut) {
  Term& t = term();
  std::vector<unsigned char> codes;
  while (!t.pending.empty()) {
    const size_t used = keys::DecodeKey(t.pending, final, codes);
    if (used == 0) break;
    t.pending.erase(0, used);
  }
  // Keys typed while the screen cannot be shown would act unseen.
  if (!t.small) keysOut.insert(keysOut.end(), codes.begin(), codes.end());
}

// Reads what is there within timeoutMs; false on timeout.
bool ReadBytes(int timeoutMs) {
  Term& t = term();
  wtimeout(stdscr, timeoutMs);
  int c = wgetch(stdscr);
  bool any = false;
  while (c != ERR) {
    if (c == KEY_RESIZE) CheckSize();
    else if (c >= 0 && c <= 255) t.pending.push_back(static_cast<char>(c));
    any = true;
    wtimeout(stdscr, 0);
    c = wgetch(stdscr);
  }
  return any;
}

void UseUtf8Locale() {
  // Only the character type: numbers and dates keep the C locale's forms.
  std::setlocale(LC_CTYPE, "");
  const char* codeset = nl_langinfo(CODESET);
  if (codeset == nullptr || std::strcmp(codeset, "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
}

void OpenTerminal() {
  Term& t = term();
  if (t.active) return;
  if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0)
    throw std::runtime_error("Kein Terminal an Ein- und Ausgabe");
  UseUtf8Locale();
  tcgetattr(STDIN_FILENO, &gShellModes);
  set_escdelay(kEscDelayMs);
  if (t.screen == nullptr) {
    t.screen = newterm(nullptr, stdout, stdin);
    if (t.screen == nullptr) throw std::runtime_error("Terminal unbekannt (TERM)");
  } else {
    set_term(t.screen);
    reset_prog_mode();
  }
  raw();
  noecho();
  nonl();
  keypad(stdscr, FALSE);  // sequences are decoded here, modifiers included
  meta(stdscr, TRUE);
  intrflush(stdscr, FALSE);
  scrollok(stdscr, FALSE);
  leaveok(stdscr, FALSE);
  SetUpColours(t);
  LoadTerminalKeys();
  const char* smcup = tigetstr("smcup");
  t.keepsLastScreen = smcup == nullptr || smcup == reinterpret_cast<char*>(-1) || *smcup == '\0';
  gResetLength = 0;
  for (const char* cap : {"sgr0", "cnorm", "rmcup"}) AppendCapability(cap);
  t.cursorState = -1;
  t.pending.clear();
  InstallExitHooks(t);
  InstallSignalHandlers(t);
  gNeedsRestore = 1;
  t.active = true;
  werase(stdscr);
  CheckSize();
}

}  // namespace

TerminalSession::TerminalSession() { OpenTerminal(); }
TerminalSession::~TerminalSession() { RestoreTerminal(); }

bool TerminalActive() { return term().active; }
bool TerminalKeepsLastScreen() { return term().keepsLastScreen; }

void RestoreTerminal() {
  StopSound();  // a click must not ring on after the program
  Term& t = term();
  if (!t.active) return;
  // A screen cleared or written just before the end is pushed first: where
  // the terminal keeps the last screen, it is the one the program left.
  if (!t.small) wrefresh(stdscr);
  t.active = false;
  gNeedsRestore = 0;
  curs_set(1);
  endwin();
  RestoreSignalHandlers(t);
}

namespace terminal {

void ShowCell(int x, int y, Cell cell) {
  if (term().active && !term().small) DrawCell(x, y, cell);
}

void ShowGlyphs(std::span<const graphics::TextGlyph> cells) {
  if (!term().active || term().small) return;
  for (int y = 1; y <= kScreenHeight; ++y)
    for (int x = 1; x <= kScreenWidth; ++x) {
      const size_t i = static_cast<size_t>((y - 1) * kScreenWidth + x - 1);
      if (i < cells.size()) Draw(x, y, cells[i].ch, cells[i].fg, cells[i].bg, false);
    }
}

void Repaint() {
  if (term().active && !term().small) PaintAll();
}

void Bell() {
  if (term().active) beep();
}

void Flush(int cursorX, int cursorY, bool cursorVisible) {
  Term& t = term();
  if (!t.active || t.small) return;
  const int state = cursorVisible ? 1 : 0;
  if (state != t.cursorState) {
    curs_set(state);
    t.cursorState = state;
  }
  wmove(stdscr, cursorY - 1, cursorX - 1);
  wrefresh(stdscr);
}

void ReadInput(std::deque<unsigned char>& keysOut, int timeoutMs) {
  Term& t = term();
  if (!t.active) return;
  if (!ReadBytes(timeoutMs) && t.pending.empty()) return;
  Decode(false, keysOut);
  // The rest of an escape sequence comes at once; a lone Esc does not.
  while (!t.pending.empty() && ReadBytes(kEscDelayMs)) Decode(false, keysOut);
  if (!t.pending.empty()) Decode(true, keysOut);
}

}  // namespace terminal
}  // namespace platform
