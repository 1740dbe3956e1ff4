// Reading messages (Ctrl+F2 and at login): the overview sentence, the list of
// the owner's messages, opening one (which marks it read) and deleting it.
#include <algorithm>
#include <string>
#include <vector>

#include "common/messages.h"
#include "common/records.h"
#include "common/screen.h"
#include "news/message_boxes.h"
#include "news/message_file.h"
#include "news/read_messages.h"
#include "platform/console.h"

namespace verkado {
namespace {

using namespace platform;

constexpr int kFirstRow = 13;
constexpr int kLastRow = 18;
// Six list rows, 13 to 18; a row of text is one column narrower than the inside of the box.
constexpr int kRowWidth = 69;

// indices[i] is the file record holding messages[i], so a list position maps back to the record to
// open or delete.
struct Mailbox {
  std::vector<int64_t> indices;  // the owner's messages in file order
  std::vector<MessageRecord> messages;
  unsigned newCount = 0;
  unsigned readCount = 0;
};

Mailbox Collect(dos::RecordFile& file, std::string_view owner) {
  Mailbox box;
  ForEachMessage(file, [&](int64_t index, const MessageRecord& m) {
    if (m.recipient != owner || m.deleted != 0) return;
    box.indices.push_back(index);
    box.messages.push_back(m);
    // A read value other than 0 or 1 is listed but counted as neither new nor read.
    if (m.read == 0) ++box.newCount;
    if (m.read == 1) ++box.readCount;
  });
  return box;
}

// 2 new and 3 read give "Sie haben 2 neue Nachrichten und 3 gelesene Nachrichten."; with no read
// messages the sentence ends after the new count with a period.
std::string OverviewSentence(unsigned newCount, unsigned readCount) {
  std::string s = "Sie haben " + std::to_string(newCount) + " neue Nachricht";
  if (newCount != 1) s += "en";
  s += readCount > 0 ? " und " + std::to_string(readCount) + " gelesene Nachricht" : ".";
  if (readCount > 1) s += "en.";
  return s;
}

std::string ListRow(const MessageRecord& m) {
  std::string row = m.date + " " + m.time + "(" + m.sender + (m.read == 0 ? ") [NEU] " : ") [<o>] ") +
                    m.line1 + m.line2 + m.line3 + m.line4 + m.line5;
  // Longer rows keep 66 characters plus "...", and shorter ones are padded, so every row is
  // exactly 69 wide and overwrites the previous one.
  if (row.size() > kRowWidth) return row.substr(0, 66) + "...";
  row.resize(kRowWidth, ' ');
  return row;
}

void DrawList(const Mailbox& box, int top) {
  TextBackground(Cyan);
  for (int row = kFirstRow; row <= kLastRow; ++row)
    WriteAt(kTextColumn, row, std::string(kLineWidth, ' '));
  // Shows up to six messages from top, clipped at the last one; the top row is the selection and
  // is drawn on blue.
  const int bottom = std::min(top + 5, static_cast<int>(box.messages.size()) - 1);
  char arrow = '\x19';
  // The indicator at column 73 uses one character when the top row is the last message, another
  // for a scrolled list, and the default at the start of a longer list.
  if (bottom == top) {
    arrow = '\x18';
  } else if (top > 0) {
    arrow = '\x12';
  }
  TextColor(LightRed);
  TextBackground(Blue);
  WriteAt(73, kFirstRow, std::string(1, arrow));
  TextColor(Yellow);
  for (int i = top; i <= bottom; ++i) {
    TextBackground(i == top ? Blue : Cyan);
    WriteAt(kTextColumn, kFirstRow + i - top, ListRow(box.messages[static_cast<size_t>(i)]));
  }
  Flush();
}

void WaitForEsc() {
  Flush();
  for (;;) {
    const unsigned char k = ReadKey();
    if (k == key::Esc) return;
    // A zero announces an extended key; reading its scan code as well keeps that code from being
    // taken for Esc.
    if (k == 0) ReadKey();
  }
}

// Shows one message and marks it read; gives the key that ended it:
// Enter, F7 (as its scan code) or anything else as 0.
unsigned char OpenMessage(dos::RecordFile& file, int64_t index) {
  MessageRecord m = ReadMessage(file, index);
  DrawMessageBox(" F7=L\x94schen RETURN=zur\x81" "ck");
  TextColor(Blue);
  TextBackground(Cyan);
  const std::string* lines[] = {&m.line1, &m.line2, &m.line3, &m.line4, &m.line5};
  for (int i = 0; i < 5; ++i) WriteAt(kTextColumn, kFirstRow + i, *lines[i]);
  TextColor(Yellow);
  WriteAt(kTextColumn, 18, "Vom " + m.date + " um " + m.time + " von " + m.sender);
  // The message is marked read and written back before any key is read, so even leaving with Esc
  // keeps the mark.
  m.read = 1;
  file.Write(index, Encode(m));
  Flush();
  const unsigned char k = ReadKey();
  if (k == key::Enter) return k;
  if (k == 0 && ReadKey() == key::F7) return key::F7;
  return 0;
}

}  // namespace

void ReadMessages(std::string_view owner, bool fromLogin) {
  dos::RecordFile file;
  if (!OpenMessageFile(file, false)) return;
  // From the login, a mailbox holding only read messages ends here without drawing anything.
  if (fromLogin && Collect(file, owner).newCount == 0) {
    file.Close();
    return;
  }
  int top = 0;
  for (;;) {  // the overview, again after every opened message
    const Mailbox box = Collect(file, owner);
    DrawMessageBox("");
    TextColor(Blue);
    TextBackground(Cyan);
    if (box.messages.empty()) {
      WriteAt(16, 11, "Sie haben keine Nachrichten. <ESC>");
      WaitForEsc();
      file.Close();
      return;
    }
    WriteAt(16, 11, OverviewSentence(box.newCount, box.readCount));
    const int last = static_cast<int>(box.messages.size()) - 1;
    unsigned char k = 0;
    for (;;) {
      // Up and Down change top without limits; the clamp here keeps it on a message, also after a
      // deletion has shortened the list.
      top = std::clamp(top, 0, last);
      DrawList(box, top);
      k = ReadKey();
      if (k == key::Esc) {
        file.Close();
        return;
      }
      if (k == key::Enter) break;
      if (k == 0) {
        const unsigned char scan = ReadKey();
        if (scan == key::Down) ++top;
        if (scan == key::Up) --top;
      }
    }
    const int64_t index = box.indices[static_cast<size_t>(top)];
    const unsigned char end = OpenMessage(file, index);
    if (end == key::Enter) continue;
    if (end != key::F7) {
      file.Close();
      return;
    }
    // Leaves when DeleteMessage reports failure or the file is no longer open; otherwise the
    // crossed-out box shows for two seconds or until a key, and the overview is rebuilt.
    if (!DeleteMessage(file, index) || !file.IsOpen()) return;
    DrawDeletedPicture();
    WaitSecondsOrKey(2, WaitCount::ClockSecond);
    DrawMessageBox("");
  }
}

}  // namespace verkado
