// The five CSV exports of setup as data operations: one text line per
// record of the source file, in the layouts the imports read back.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "common/records.h"

namespace verkado {

inline constexpr std::string_view kCustomerHeader =
    "Nr;Anrede;Vorname;Nachname;Strasse;PLZ;Ort;Telefon;Telefax;eMail;Geb;Rabatt;E-EK;L-EK;DM;"
    "AnzEK;Sonst;";
inline constexpr std::string_view kCashBookHeader =
    "Buchungsnr;Umsatz;Anzahl;Buchungstext;Zeichen;Buchungsdatum;Buchungszeit;Belegnummer;";

// The line of one record, without its line end (at most 255 characters).
std::string ArticleLine(const ArticleRecord& r);
std::string CustomerLine(const CustomerRecord& r);
std::string CashBookLine(const CashBookRecord& r);
std::string SupplierLine(const SupplierRecord& r);
std::string TimeLine(const TimeRecord& r);

enum class ExportKind { Articles, Customers, CashBook, Suppliers, WorkingTime };

struct ExportFiles {
  std::string_view source;  // the name it is opened under
  size_t recordSize;
  std::string_view target;
  std::string_view header;  // empty: no header line
};
const ExportFiles& FilesOf(ExportKind kind);

struct ExportProgress {
  std::function<void()> started;               // both files open, header written
  std::function<void(int64_t, int64_t)> step;  // record n of N written
};

// false: the source file could not be opened; nothing was written. A target
// that cannot be created twice in a row, and a failing read or write, stop
// the program with the I/O error (dos::IoError).
bool RunExport(ExportKind kind, const ExportProgress& progress, int64_t* records = nullptr);

}  // namespace verkado
