// The pull-down menu of setup: the bar, the open list, the keys, and the
// work window an action runs in.
#include <algorithm>

#include "platform/console.h"
#include "setup/setup.h"
#include "setup/setup_screen.h"

namespace verkado {
namespace {

using namespace platform;

// `open` says whether the entry list of `menu` is drawn. `entry` keeps its place only while the
// same menu stays selected.
struct MenuState {
  int menu = 0;   // index into the table
  int entry = 0;  // index into the menu's entries
  bool open = false;
};

// Resets the window to the full screen and clears row 1 in cyan. It then writes every title
// followed by two spaces from column 2, and the version from column 69.
void DrawBar(const std::vector<Menu>& menus) {
  Window(1, 1, kScreenWidth, kScreenHeight);
  TextBackground(Cyan);
  GotoXY(1, 1);
  ClrEol();
  TextColor(White);
  GotoXY(2, 1);
  for (const Menu& m : menus) Write(m.title + "  ");
  TextColor(Yellow);
  WriteAt(79 - 10, 1, "Setup " + std::string(kSetupVersion));
}

void HighlightTitle(const Menu& m) {
  TextColor(White);
  TextBackground(Magenta);
  WriteAt(m.column, 1, m.title);
}

// Redraws the title and the entries from row 2 down, with the current entry on red.
void DrawList(const Menu& m, int current) {
  TextColor(White);
  TextBackground(Cyan);
  WriteAt(m.column, 1, m.title);
  for (int i = 0; i < static_cast<int>(m.entries.size()); ++i) {
    TextBackground(i == current ? Red : Cyan);
    WriteAt(m.column, 2 + i, m.entries[i].text);
  }
}

// Blanks the title and each entry in blue, each with as many spaces as it has characters, then
// redraws the bar.
void CloseList(const std::vector<Menu>& menus, const Menu& m) {
  TextBackground(Blue);
  WriteAt(m.column, 1, std::string(m.title.size(), ' '));
  for (int i = 0; i < static_cast<int>(m.entries.size()); ++i)
    WriteAt(m.column, 2 + i, std::string(m.entries[i].text.size(), ' '));
  DrawBar(menus);
}

// Handles one extended key; the list is open or closed afterwards as it says.
void MoveInMenu(const std::vector<Menu>& menus, MenuState& s, unsigned char scan) {
  const int count = static_cast<int>(menus.size());
  const Menu& m = menus[s.menu];
  // Up or Down opens the list and moves within it, clamped at both ends. Up on the first entry
  // stays on it.
  if (scan == key::Up || scan == key::Down) {
    const int last = static_cast<int>(m.entries.size()) - 1;
    s.entry = std::clamp(s.entry + (scan == key::Down ? 1 : -1), 0, last);
    s.open = true;
    DrawList(m, s.entry);
  } else if (scan == key::Left || scan == key::Right) {
    if (s.open) {
      CloseList(menus, m);
    } else {
      DrawBar(menus);  // the old title loses its highlight
    }
    s.open = false;
    // Adding `count - 1` modulo `count` moves left with wraparound: with 5 menus, Left from menu 0
    // gives 4.
    s.menu = (s.menu + (scan == key::Right ? 1 : count - 1)) % count;
    s.entry = 0;
  }
}

}  // namespace

// The result refers into `menus`. Enter on a closed list opens it; Enter on an open list closes it
// and returns the current entry. Only the first entry of the last menu is returned at once, even
// with its list closed.
const MenuEntry& ChooseMenuEntry(const std::vector<Menu>& menus) {
  MenuState s;
  DrawBar(menus);
  const int last = static_cast<int>(menus.size()) - 1;
  for (;;) {
    HighlightTitle(menus[s.menu]);
    GotoXY(79, 1);
    const unsigned char key = ReadKey();
    if (key == key::Enter) {
      const Menu& m = menus[s.menu];
      if (s.menu == last && s.entry == 0) return m.entries[0];
      if (!s.open) {
        s.open = true;
        DrawList(m, s.entry);
        continue;
      }
      CloseList(menus, m);
      return m.entries[s.entry];
    }
    // A 0 key introduces an extended key whose scan code comes with the next read. Any other key
    // is ignored.
    if (key == 0) MoveInMenu(menus, s, ReadKey());
  }
}

// The text window at columns 2 to 77, rows 3 to 23, is cleared in light gray; the screen outside
// it keeps what is drawn there.
void OpenWorkWindow() {
  DrawBox(2, 1, 24, 78, 'd');
  Window(2, 3, 77, 23);
  TextBackground(LightGray);
  TextColor(Black);
  ClrScr();
}

}  // namespace verkado
