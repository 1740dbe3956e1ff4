// The file list of the database check and how each file is tried.
#include "setup/data_check.h"

#include <string>

#include "common/records.h"
#include "platform/files.h"

namespace verkado {

// The table order is the screen order: each `row` is the screen row of that entry, 4 to 13, and
// the rules at rows 3 and 14 frame them. `listName` is only shown, while `openName` is the name
// actually opened. A `recordSize` of 0 marks a text file.
std::span<const CheckedFile> CheckedFiles() {
  static const CheckedFile files[] = {
      {4, "ABASE.SDB", "Artikeldatenbank", "ABASE.SDB", ArticleRecord::kSize},
      {5, "KUNDEN.SDB", "Kundendatenbank", "kunden.sdb", CustomerRecord::kSize},
      {6, "USRDAT.SDB", "Benutzerdatenbank", "usrdat.SDB", UserRecord::kSize},
      {7, "CBASE2.SDB", "Kassendatenbank", "CBASE2.sdb", CashBookRecord::kSize},
      {8, "LBASE.SDB", "Lieferantendatenbank", "LBASE.SDB", SupplierRecord::kSize},
      {9, "IMPRODUK.CSV", "Artikeldaten Importdatei", "improduk.csv", 0},
      {10, "EXPRODUK.CSV", "Artikeldaten Exportdatei", "exproduk.csv", 0},
      {11, "EXKASSE.CSV", "Kassenbuch Exportdatei", "exkasse.csv", 0},
      {12, "EXKUNDEN.CSV", "Kundendaten Exportdatei", "exkunden.csv", 0},
      {13, "WERBUNG.TXT", "Werbetexte f\x81r Rechnung", "werbung.txt", 0},
  };
  return files;
}

// A text file is only opened and closed again, so success gives 0. A record file is opened with
// its record size, and its record count is the result. Both kinds are closed before returning, so
// the check leaves no file open.
std::optional<int64_t> CheckFile(const CheckedFile& file) {
  if (file.recordSize == 0) {
    dos::TextFile text;
    if (!text.OpenRead(file.openName)) return std::nullopt;
    text.Close();
    return 0;
  }
  dos::RecordFile records;
  if (!records.Open(file.openName, file.recordSize)) return std::nullopt;
  const int64_t count = records.Count();
  records.Close();
  return count;
}

// "X" means the file did not open. Text files get a plain "OK". Record files get their count in
// parentheses, so a count of 12 is written right after "OK  (".
std::string StatusText(const CheckedFile& file, std::optional<int64_t> result) {
  if (!result) return "X";
  if (file.recordSize == 0) return "OK";
  return "OK  (" + std::to_string(*result) + " Eintr\x84ge)";
}

}  // namespace verkado
