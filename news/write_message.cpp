// Writing a message (Ctrl+F1): the recipient list, the five-line editor and
// the envelope that confirms the sending.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "common/filenames.h"
#include "common/messages.h"
#include "common/records.h"
#include "common/screen.h"
#include "common/texts.h"
#include "common/users.h"
#include "news/message_boxes.h"
#include "news/message_file.h"
#include "news/write_message.h"
#include "platform/console.h"

namespace verkado {
namespace {

using namespace platform;

// Both a cancelled list and an empty user list give this text, and WriteMessage compares against
// it after upper-casing.
constexpr std::string_view kEscText = "\x1b";
constexpr int kListColumn = 50;
constexpr int kLines = 5;
constexpr int kFirstTextRow = 13;

std::vector<std::string> ReadUserNames() {
  dos::RecordFile users;
  if (!users.Open(files::kUsers, UserRecord::kSize)) return {};
  return UserNames(users);
}

std::string ListName(const std::string& name) {
  // Always 13 columns wide: a 20-character name becomes its first 11 characters plus "..", and a
  // 5-character name gets 8 blanks.
  if (name.size() > 13) return name.substr(0, 11) + "..";
  return name + std::string(13 - name.size(), ' ');
}

// The selected name at row 18, the next ones above it; an arrow tells where
// the list can move.
void DrawRecipientList(const std::vector<std::string>& names, int top) {
  const int last = static_cast<int>(names.size()) - 1;
  const int bottom = std::min(top + 2, last);
  TextColor(White);
  TextBackground(Blue);
  for (int row = 16; row <= 18; ++row) WriteAt(kListColumn, row, std::string(14, ' '));
  for (int i = top; i <= bottom; ++i) {
    TextColor(i == top ? Yellow : LightGray);
    WriteAt(kListColumn, 18 - (i - top), ListName(names[static_cast<size_t>(i)]));
  }
  // One indicator character when the selection is the last name, another at the start of the list
  // or with fewer than two names below it, and a third otherwise.
  char arrow = '\x12';
  if (top == last) {
    arrow = '\x18';
  } else if (top == 0 || last - top < 2) {
    arrow = '\x19';
  }
  TextColor(LightRed);
  TextBackground(Cyan);
  WriteAt(64, 18, std::string(1, arrow));
}

// Five lines of at most 70 characters each; current is the line that receives keys, from 0 to 4.
struct Editor {
  std::array<std::string, kLines> lines;
  int current = 0;  // 0-based line c
};

void TypeInto(Editor& e, char ch) {
  if (e.lines[static_cast<size_t>(e.current)].size() >= kLineWidth) {
    if (e.current == kLines - 1) {  // a full last line takes nothing more
      e.current = 0;
      return;
    }
    ++e.current;
  }
  std::string& line = e.lines[static_cast<size_t>(e.current)];
  if (line.size() < kLineWidth) line += ch;
}

void ShowEditor(const Editor& e) {
  TextColor(Blue);
  TextBackground(Cyan);
  for (int i = 0; i < kLines; ++i) {
    WriteAt(kTextColumn, kFirstTextRow + i, std::string(kLineWidth, ' '));
    WriteAt(kTextColumn, kFirstTextRow + i, e.lines[static_cast<size_t>(i)]);
  }
  const auto length = static_cast<int>(e.lines[static_cast<size_t>(e.current)].size());
  // A full line puts the cursor at the start of the row below it instead of past its end.
  if (length >= kLineWidth) {
    const int row = kFirstTextRow + e.current + 1;
    GotoXY(kTextColumn, row > 18 ? kFirstTextRow : row);
  } else {
    GotoXY(kTextColumn + length, kFirstTextRow + e.current);
  }
  Flush();
}

enum class EditEnd { Send, Cancel };

EditEnd EditLines(Editor& e) {
  for (;;) {
    ShowEditor(e);
    const unsigned char k = ReadKey();
    if (k == 0) {
      switch (ReadKey()) {
        case key::F5: return EditEnd::Send;
        case key::F10: return EditEnd::Cancel;
        // F7 clears all five lines but keeps the current line number.
        case key::F7: e.lines = {}; break;
        case key::Down: e.current = (e.current + 1) % kLines; break;
        case key::Up: e.current = (e.current + kLines - 1) % kLines; break;
        default: break;
      }
    } else if (k == key::Enter) {
      e.current = (e.current + 1) % kLines;
    } else if (k == key::Backspace) {
      std::string& line = e.lines[static_cast<size_t>(e.current)];
      if (!line.empty()) line.pop_back();
    } else if (k >= 32) {
      TypeInto(e, static_cast<char>(k));
    }
  }
}

}  // namespace

std::string SelectRecipient() {
  const std::vector<std::string> names = ReadUserNames();
  if (names.empty()) return std::string(kEscText);  // nobody to write to
  const std::optional<int> entry = ChooseListEntry(static_cast<int>(names.size()),
                                                   [&](int top) { DrawRecipientList(names, top); });
  // The chosen name is cut to 15 characters, and the list area is cleared 15 columns wide before
  // returning.
  const std::string chosen = entry ? names[static_cast<size_t>(*entry)].substr(0, 15) : std::string(kEscText);
  TextColor(Yellow);
  TextBackground(Cyan);
  for (int row = 16; row <= 18; ++row) WriteAt(kListColumn, row, std::string(15, ' '));
  return chosen;
}

void WriteMessage(std::string_view sender) {
  dos::RecordFile file;
  // The file is opened or created before the recipient is chosen, so cancelling can still leave a
  // newly created, empty file.
  if (!OpenMessageFile(file, true)) return;
  MessageRecord message = NewMessage(sender.substr(0, 20), "", {});
  DrawMessageBox(" <F5> = Abschicken <F7> = L\x94schen  <F10> = Abbrechen      ");
  WriteAt(kTextColumn, 18,
          "Datum:" + message.date + " Zeit:" + message.time + " Uhr     EMPF\x8eNGER:");

  // The name is upper-cased here, so the stored recipient is in upper case whatever the users file
  // holds.
  const std::string recipient = UpperText(SelectRecipient()).substr(0, 20);
  if (recipient == kEscText) {
    file.Close();
    return;
  }
  message.recipient = recipient;
  TextColor(Yellow);
  TextBackground(Cyan);
  WriteAt(kListColumn, 18, recipient);

  Editor editor;
  if (EditLines(editor) == EditEnd::Cancel) {
    file.Close();
    return;
  }
  message.line1 = editor.lines[0];
  message.line2 = editor.lines[1];
  message.line3 = editor.lines[2];
  message.line4 = editor.lines[3];
  message.line5 = editor.lines[4];
  // Appended as a new record after the file's last one; the file is closed before the confirmation
  // picture is drawn.
  file.Write(file.Count(), Encode(message));
  file.Close();
  DrawSentPicture(recipient);
  WaitSecondsOrKey(2, WaitCount::ClockSecond);
}

}  // namespace verkado
