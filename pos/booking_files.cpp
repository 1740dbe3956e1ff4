// The daily and monthly booking files (CSV) in the year and month
// directories below the shop directory, and the monthly mirror on drive A:.
#include <filesystem>
#include <string>
#include <system_error>

#include "common/log.h"
#include "common/settings.h"
#include "common/texts.h"
#include "platform/clock.h"
#include "platform/devices.h"
#include "platform/files.h"
#include "pos/sale.h"
#include "pos/session.h"

namespace verkado {
namespace {

// The directory names are made of clock digits only, so the files can never
// land outside the shop directory. The files are addressed by a relative
// path instead of changing the process's directory, so no failure to change
// back can leave the program somewhere else.
// Only a directory will do: a plain file of that name is no way in.
bool Exists(const std::string& dir) {
  const std::string path = dos::ExistingPath(dir);
  std::error_code ec;
  return !path.empty() && std::filesystem::is_directory(path, ec);
}

std::string BookingDirectory(const platform::DateTime& now) {
  const std::string year = std::to_string(now.year);
  if (!Exists(year)) {
    if (!dos::MakeDir(year)) {
      LogEvent("001", "FEHLER:Verzeichnisstruktur konnte nicht erstellt werden!", "");
      return "";
    }
    if (!Exists(year)) {
      LogEvent("001", "FEHLER:Verzeichnis konnte nicht gewechselt werden!", "");
      return "";
    }
  }
  const std::string month = year + "/" + TwoDigits(now.month);
  if (!Exists(month) && (!dos::MakeDir(month) || !Exists(month))) {
    LogEvent("001", "FEHLER:Verzeichnisstruktur konnte nicht erstellt werden!", "");
    return year + "/";
  }
  return month + "/";
}

std::string BookingLine(const BasketRecord& line, bool staff) {
  const platform::DateTime now = platform::Now();
  const std::string text = ((staff ? "Personalkauf " : "Verkauf ") + line.name).substr(0, 45);
  return DateText(now) + ";" + TimeText(now) + ";" + text + ";" +
         std::to_string(line.vatRate).substr(0, 2) + ";" + std::to_string(line.quantity) + ";" +
         AmountText(line.lineTotal) + ";";
}

void WriteBookingFile(const std::string& path, const std::string& shownName, const std::string& kind,
                      const std::string& failure, const std::vector<BasketRecord>& lines) {
  dos::TextFile file;
  if (!file.OpenAppend(path)) {
    if (!file.Create(path)) {
      LogEvent("001", failure + shownName, "");
      return;
    }
    file.WriteLine("Datum;Buchungszeit;Artikel;Mwst;St\x81" "ckzahl;Summe;");
    LogEvent("001", kind + ": Datei erstellt:" + shownName, "");
  }
  const bool staff = session().staffPurchase;
  for (const BasketRecord& line : lines) file.WriteLine(BookingLine(line, staff));
  file.Sync();
  file.Close();
}

}  // namespace

void WriteBookingFiles() {
  const platform::DateTime now = platform::Now();
  const std::string dir = BookingDirectory(now);
  const std::string daily = "BD" + TwoDigits(now.day) + TwoDigits(now.month) + TwoDigits(now.year % 100) + ".csv";
  const std::string monthly = "BM" + TwoDigits(now.month) + TwoDigits(now.year % 100) + ".csv";
  const std::vector<BasketRecord> lines = SaleLines();
  WriteBookingFile(dir + daily, daily, "Tagesbuchung", "Tagesbuchung: DATEIFEHLER!!!:", lines);
  WriteBookingFile(dir + monthly, monthly, "Monatsbuchung", "Monatsbuchung: DATEIFEHLER!!!:", lines);
  if (!settings().spiegeldisk) return;
  const std::string mirrorName = "A:\\" + monthly;
  const auto driveA = platform::DriveAPath();
  if (!driveA) {
    LogEvent("001", "Monatsbuchung: [A:\\] DATEIFEHLER!!!:" + mirrorName, "");
    return;
  }
  WriteBookingFile(*driveA + "/" + monthly, mirrorName, "Monatsbuchung",
                   "Monatsbuchung: [A:\\] DATEIFEHLER!!!:", lines);
}

}  // namespace verkado
