// The DSFinV-K export built from the fiscal journal: the CSV files a cash-only
// retail till needs, index.xml and the DTD it names, as file name and bytes.
#pragma once
#include <map>
#include <string>
#include <string_view>

namespace verkado::journal {

struct ExportSettings {
  std::string from, to;  // YYYY-MM-DD, closings whose close falls in between
  std::string name = "unbekannt", street = "unbekannt", postcode = "00000", city = "unbekannt";
  std::string taxNumber = "unbekannt";
  std::string softwareVersion = "2.1";
};

struct ExportResult {
  std::map<std::string, std::string> files;  // name -> bytes
  int closings = 0;
  int transactions = 0;
  int openTransactions = 0;  // after the last close: in no closing, not exported
};

// Pure over the journal's bytes (the till's time zone gives the offsets).
ExportResult ExportDsfinvk(std::string_view journalBytes, const ExportSettings& settings);

// The export of the shop's journal (the current directory) written into
// `dir` (made when missing); false with `error` set when that failed.
bool WriteDsfinvkExport(const ExportSettings& settings, const std::string& dir, ExportResult& result,
                        std::string& error);

}  // namespace verkado::journal
