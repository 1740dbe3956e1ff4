// The printer port: one open device for the document being printed, and the
// not-ready dialogue on row 22 that both the till and the reports use. An
// ESC/POS document is collected and sent whole, so that a printer that runs
// out of paper on it can be given all of it again.
#include "common/printer.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "common/escpos.h"
#include "common/screen.h"
#include "common/settings.h"
#include "common/texts.h"
#include "platform/console.h"
#include "platform/devices.h"
#include "platform/process_state.h"

namespace verkado {
namespace {

// A status reply comes within milliseconds; a printer silent for this long
// is taken as one that does not answer (and printed to as it is).
constexpr int kStatusReplyMs = 250;

// Everything but the open device, so that it can be set back as a whole.
struct PrinterJob {
  std::string portName;
  bool escpos = false;
  std::string document;  // ESC/POS bytes of the open document
  bool holding = false;  // plain text: lines wait in `held` for one write
  std::string held;
  bool printedSinceCut = false;
  std::string question;
  int colour = 0;
  std::string cause;  // why the device is not ready, for row 21
  bool nearEnd = false;
  bool nearEndNoted = false;
};

struct PrinterState {
  platform::Port port;
  PrinterJob job;
};

PrinterState& printer() {
  static PrinterState state;
  return state;
}
[[maybe_unused]] const bool registered =
    platform::RegisterProcessState("printer port", [] {
      printer().port.Close();
      printer().job = PrinterJob{};
    });

// Row 22 of the till's window; setup's work window is shorter and shows the
// line on its last row instead of wherever the cursor happens to be.
int StatusRow() {
  const platform::WindowRect w = platform::CurrentWindow();
  return std::min(22, w.bottom - w.top + 1);
}

void ClearStatusRow() {
  platform::GotoXY(1, StatusRow());
  platform::TextBackground(settings().colourPanel);
  platform::ClrEol();
}

bool AskQuestion(std::string_view question, int colour) {
  ShowPrinterStatus(colour, question);
  KeyClick();
  AttentionTone();
  for (;;) {
    const unsigned char k = platform::ReadKey();
    if (k == 13) return true;
    if (k == 27) return false;
  }
}

// "Drucker LPT1 = /dev/usb/lp0: Papierende": what was tried and why not.
std::string DeviceDetail() {
  const PrinterState& p = printer();
  if (p.job.cause.empty()) return {};
  const std::string& target = p.port.Target();
  std::string text = "Drucker " + p.job.portName;
  if (!target.empty() && target != p.job.portName) text += " = " + target;
  return text + ": " + p.job.cause;
}

// The row above the question (21 in the till) shows the detail while the
// question waits and gets its cells back.
bool AskWithDetail(std::string_view question, int colour) {
  const std::string detail = DeviceDetail();
  if (detail.empty()) return AskQuestion(question, colour);
  const std::vector<platform::Cell> before = platform::SaveScreen();
  const platform::WindowRect w = platform::CurrentWindow();
  const int detailRow = StatusRow() - 1;
  platform::GotoXY(1, detailRow);
  platform::TextBackground(settings().colourPanel);
  platform::ClrEol();
  platform::TextColor(colour);
  platform::Write(detail.substr(0, static_cast<size_t>(w.right - w.left)));
  const bool again = AskQuestion(question, colour);
  std::vector<platform::Cell> after = platform::SaveScreen();
  const size_t row = static_cast<size_t>(w.top + detailRow - 2) * platform::kScreenWidth;
  if (row + platform::kScreenWidth <= after.size() && after.size() == before.size()) {
    std::copy_n(before.begin() + static_cast<long>(row), platform::kScreenWidth,
                after.begin() + static_cast<long>(row));
    platform::RestoreScreen(after);
  }
  return again;
}

// One DLE EOT question; bytes that are no status reply (automatic status
// blocks, leftovers) are passed over.
std::optional<unsigned char> Query(platform::Port& port, int n) {
  if (!port.Write(escpos::StatusQuery(n))) return std::nullopt;
  for (int tries = 0; tries < 8; ++tries) {
    const auto byte = port.ReadByte(kStatusReplyMs);
    if (!byte) return std::nullopt;
    if (escpos::IsStatusReply(*byte)) return byte;
  }
  return std::nullopt;
}

// The printer's state, or nothing when it cannot or does not answer.
std::optional<escpos::PaperState> AskState(platform::Port& port) {
  if (!port.Answers()) return std::nullopt;
  while (port.ReadByte(0)) {
  }
  const auto printerByte = Query(port, 1);
  if (!printerByte) return std::nullopt;
  const auto cause = Query(port, 2);
  const auto roll = Query(port, 4);
  const escpos::PaperState state = escpos::StateFrom(printerByte, cause, roll);
  PrinterState& p = printer();
  if (state == escpos::PaperState::NearEnd) {
    p.job.nearEnd = true;
  } else if (state == escpos::PaperState::Ready) {
    p.job.nearEnd = false;  // a fresh roll: the next near end is noted again
    p.job.nearEndNoted = false;
  }
  return state;
}

// The cause that keeps the printer from printing, "" when it may print.
std::string Fault(platform::Port& port) {
  const auto state = AskState(port);
  if (!state || *state == escpos::PaperState::Ready || *state == escpos::PaperState::NearEnd) return {};
  return std::string(escpos::StateText(*state));
}

std::string PaperLines(std::string_view text) {
  const ReceiptPrinter& r = settings().bondrucker;
  std::string out;
  for (const std::string& line : escpos::FitToWidth(text, r.width)) out += escpos::Encode(line, r.table) + "\n";
  return out;
}

// Open, ready, take the document, still ready afterwards: "" or the cause.
std::string Deliver(PrinterState& p, bool reopen) {
  if (reopen && !p.port.Open(p.job.portName)) return p.port.Failure();
  if (reopen) {
    if (std::string fault = Fault(p.port); !fault.empty()) return fault;
  }
  if (!p.port.Write(p.job.document)) return p.port.Failure();
  std::string fault = Fault(p.port);
  if (!p.port.Close() && fault.empty()) fault = p.port.Failure();
  return fault;
}

}  // namespace

void ShowPrinterStatus(int colour, std::string_view text) {
  ClearStatusRow();
  platform::GotoXY(1, StatusRow());
  platform::TextColor(colour);
  platform::Write(text);
}

bool AskPrinterRetry(std::string_view question, int colour) { return AskWithDetail(question, colour); }

std::string PrinterPortName() { return UpperText(settings().druckerport); }

bool OpenPrinterPort(std::string_view port, std::string_view question, int colour) {
  PrinterState& p = printer();
  ClearStatusRow();
  p.job.portName = std::string(port);
  p.job.question = std::string(question);
  p.job.colour = colour;
  p.job.escpos = settings().bondrucker.kind == PrinterKind::EscPos;
  // Only the five port names reach a device; a setting never becomes a path.
  for (;;) {
    p.job.cause.clear();
    if (!p.port.Open(port))
      p.job.cause = p.port.Failure();
    else if (p.job.escpos)
      p.job.cause = Fault(p.port);
    if (p.job.cause.empty()) break;
    p.port.Close();
    if (!AskWithDetail(question, colour)) return false;
  }
  p.job.document = p.job.escpos ? escpos::Start(settings().bondrucker.table) : std::string();
  p.job.printedSinceCut = false;
  p.job.holding = false;
  p.job.held.clear();
  return true;
}

bool OpenPrinter() {
  return OpenPrinterPort(PrinterPortName(),
                         ">>>>>>> BITTE \x9a" "BERPR\x9a" "FEN SIE IHREN DRUCKER! Abbruch:[ESC] / OK:[RETURN]",
                         platform::LightRed);
}

void ClosePrinter() {
  PrinterState& p = printer();
  SendPrinterLines();
  if (!p.job.escpos || !p.port.IsOpen()) {
    p.port.Close();
    return;
  }
  if (p.job.printedSinceCut) p.job.document += escpos::FeedAndCut(settings().bondrucker.cut);
  for (bool reopen = false;; reopen = true) {
    p.job.cause = Deliver(p, reopen);
    if (p.job.cause.empty()) break;
    p.port.Close();
    if (!AskWithDetail(p.job.question, p.job.colour)) break;
  }
  p.job.cause.clear();
  p.job.document.clear();
}

namespace {

// Plain text to the device; false (and the cause noted) when it refused.
bool WritePlain(PrinterState& p, std::string_view bytes) {
  if (p.port.Write(bytes)) return true;
  p.job.cause = p.port.IsOpen() ? p.port.Failure() : "nicht bereit";
  return false;
}

}  // namespace

void HoldPrinterLines() { printer().job.holding = true; }

bool SendPrinterLines() {
  PrinterState& p = printer();
  p.job.holding = false;
  if (p.job.held.empty()) return true;
  return WritePlain(p, std::exchange(p.job.held, std::string()));
}

bool PrintLine(std::string_view text) {
  PrinterState& p = printer();
  if (!p.job.escpos) {
    std::string bytes(text);
    bytes += "\r\n";
    if (p.job.holding) {
      p.job.held += bytes;
      return true;
    }
    return WritePlain(p, bytes);
  }
  if (!p.port.IsOpen()) return false;
  if (text.starts_with('\x0c')) {
    // A page of the document ends: on a roll, that is where it is cut.
    p.job.document += escpos::FeedAndCut(settings().bondrucker.cut);
    p.job.printedSinceCut = false;
    text.remove_prefix(1);
    if (text.empty()) return true;
  }
  p.job.document += PaperLines(text);
  p.job.printedSinceCut = true;
  return true;
}

void PrintFormFeed() { PrintLine("\x0c"); }

std::string PaperCurrency(std::string_view currencyText) {
  const ReceiptPrinter& r = settings().bondrucker;
  if (r.kind != PrinterKind::EscPos || currencyText != "EUR" || !escpos::TableHasEuro(r.table))
    return std::string(currencyText);
  return std::string(1, escpos::kEuroMark) + "  ";
}

bool PulseDrawerThroughPrinter(std::string_view port) {
  const ReceiptPrinter& r = settings().bondrucker;
  platform::Port drawer;
  if (!drawer.Open(port)) return false;
  const bool sent = drawer.Write(escpos::DrawerPulse(r.drawerPin, r.pulseOnMs, r.pulseOffMs));
  return drawer.Close() && sent;
}

bool TakePaperNearEndNote() {
  PrinterState& p = printer();
  if (!p.job.nearEnd || p.job.nearEndNoted) return false;
  p.job.nearEndNoted = true;
  return true;
}

}  // namespace verkado
