// Reads an ESC/POS byte stream back into what a printer would do with it,
// written from the command tables, apart from the till's writer.
#pragma once
#include <string>
#include <vector>

namespace verkado::testing {

struct PrinterEvent {
  enum Kind { Init, Table, Text, Feed, Cut, Pulse, Status, Unknown } kind;
  std::string text;       // Text: one printed line without its LF
  std::vector<int> args;  // parameters of the command
};

inline std::vector<PrinterEvent> DecodeEscPos(const std::string& bytes) {
  std::vector<PrinterEvent> out;
  std::string line;
  const auto byte = [&](size_t i) { return i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : -1; };
  for (size_t i = 0; i < bytes.size();) {
    const int b = byte(i);
    const int b1 = byte(i + 1);
    if (b == 0x0A) {
      out.push_back({PrinterEvent::Text, line, {}});
      line.clear();
      i += 1;
    } else if (b == 0x1B && b1 == '@') {
      out.push_back({PrinterEvent::Init, "", {}});
      i += 2;
    } else if (b == 0x1B && b1 == 't') {
      out.push_back({PrinterEvent::Table, "", {byte(i + 2)}});
      i += 3;
    } else if (b == 0x1B && b1 == 'd') {
      out.push_back({PrinterEvent::Feed, "", {byte(i + 2)}});
      i += 3;
    } else if (b == 0x1D && b1 == 'V') {
      const int m = byte(i + 2);
      const bool withFeed = m == 65 || m == 66;
      out.push_back({PrinterEvent::Cut, "", withFeed ? std::vector<int>{m, byte(i + 3)} : std::vector<int>{m}});
      i += withFeed ? 4 : 3;
    } else if (b == 0x1B && b1 == 'p') {
      out.push_back({PrinterEvent::Pulse, "", {byte(i + 2), byte(i + 3), byte(i + 4)}});
      i += 5;
    } else if (b == 0x10 && b1 == 0x04) {
      out.push_back({PrinterEvent::Status, "", {byte(i + 2)}});
      i += 3;
    } else if (b < 0x20) {
      out.push_back({PrinterEvent::Unknown, "", {b}});
      i += 1;
    } else {
      line += static_cast<char>(b);
      i += 1;
    }
  }
  if (!line.empty()) out.push_back({PrinterEvent::Unknown, line, {}});
  return out;
}

// The printed lines, with "<cut>" where the paper was cut (any cut command).
inline std::vector<std::string> PrintedLines(const std::vector<PrinterEvent>& events) {
  std::vector<std::string> lines;
  for (const PrinterEvent& e : events) {
    if (e.kind == PrinterEvent::Text) lines.push_back(e.text);
    if (e.kind == PrinterEvent::Cut) lines.push_back("<cut>");
  }
  return lines;
}

// A plain document (CR LF lines, form feed lines) in the same form.
inline std::vector<std::string> PlainLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    const std::string line = text.substr(start, end - start);
    lines.push_back(line == "\x0c" ? "<cut>" : line);
  }
  return lines;
}

}  // namespace verkado::testing
