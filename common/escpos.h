// The bytes an ESC/POS receipt printer understands: start, code table, text in
// that table, lines fitted to the paper, cut, drawer pulse and status queries.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/settings.h"

namespace verkado::escpos {

// Stands for "€" in document text (code page 437 has none); only the currency
// text of a document puts it there, see PaperCurrency in common/printer.h.
inline constexpr char kEuroMark = '\x04';

std::string Start(int table);  // ESC @, then ESC t n (ESC @ resets the table)
// Code-page-437 text in the printer's table; control bytes and characters the
// table lacks print as "?", so no text can turn into a printer command.
std::string Encode(std::string_view cp437, int table);
bool TableHasEuro(int table);
// One document line as paper lines no wider than `width`: a wider line loses
// its outer blanks first (right-aligned text stays at the right edge), then
// breaks at a gap between columns; the rest goes right-aligned on the next line.
std::vector<std::string> FitToWidth(std::string_view line, int width);
std::string FeedAndCut(PaperCut cut);  // feed past the cutter, then cut
std::string DrawerPulse(int pin, int onMs, int offMs);

// Real-time status (DLE EOT n) and what its replies say.
std::string StatusQuery(int n);
bool IsStatusReply(unsigned char byte);
enum class PaperState { Ready, NearEnd, PaperEnd, CoverOpen, Offline };
// Replies to DLE EOT 1, 2 and 4; a missing one says nothing.
PaperState StateFrom(std::optional<unsigned char> printer, std::optional<unsigned char> cause,
                     std::optional<unsigned char> roll);
std::string_view StateText(PaperState state);  // "Papierende", "Deckel offen", ...

}  // namespace verkado::escpos
