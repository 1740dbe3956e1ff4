// The daily and monthly booking files (CSV) in the year and month
// directories below the shop directory, and the monthly mirror on drive A:.
#include "pos/booking_files.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>

#include "common/basket.h"
#include "common/log.h"
#include "common/records.h"
#include "common/settings.h"
#include "common/texts.h"
#include "platform/clock.h"
#include "platform/devices.h"
#include "platform/files.h"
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

// A new directory's or file's name is on disk only once its directory is
// flushed; the booking files must outlast a power cut like every other
// file of a sale. A failing flush is a failing disk, as for a file.
void FlushDirectory(const std::string& dir) {
  if (!dos::SyncDir(dir)) dos::RunTimeError(dos::LastIoCode() != 0 ? dos::LastIoCode() : dos::DiskWriteError, dir);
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
    FlushDirectory(".");
  }
  const std::string month = year + "/" + TwoDigits(now.month);
  if (!Exists(month)) {
    if (!dos::MakeDir(month) || !Exists(month)) {
      LogEvent("001", "FEHLER:Verzeichnisstruktur konnte nicht erstellt werden!", "");
      return year + "/";
    }
    FlushDirectory(year);
  }
  return month + "/";
}

std::string BookingLine(const BasketRecord& line, bool staff, const platform::DateTime& now) {
  const std::string text = ((staff ? "Personalkauf " : "Verkauf ") + line.name).substr(0, 45);
  return DateText(now) + ";" + TimeText(now) + ";" + text + ";" +
         std::to_string(line.vatRate).substr(0, 2) + ";" + std::to_string(line.quantity) + ";" +
         AmountText(line.lineTotal) + ";";
}

constexpr std::string_view kHeader = "Datum;Buchungszeit;Artikel;Mwst;St\x81" "ckzahl;Summe;";

BookingFileAppend Plan(const std::string& path, const std::string& shownName, const std::string& kind,
                       const std::string& failure, const std::string& lines) {
  BookingFileAppend f{path, shownName, kind, failure, dos::FileSize(path), ""};
  // A file left empty by a crash still gets its header.
  if (f.sizeBefore <= 0) f.text = std::string(kHeader) + "\r\n";
  f.text += lines;
  return f;
}

// The bytes of the file from `offset` on, at most `limit` of them.
std::string FileTail(const std::string& path, int64_t offset, size_t limit) {
  std::ifstream in(dos::ExistingPath(path), std::ios::binary);
  in.seekg(offset);
  std::string s(limit, '\0');
  in.read(s.data(), static_cast<std::streamsize>(limit));
  s.resize(static_cast<size_t>(in.gcount()));
  return s;
}

}  // namespace

namespace {

std::string DailyName(const platform::DateTime& now) {
  return "BD" + TwoDigits(now.day) + TwoDigits(now.month) + TwoDigits(now.year % 100) + ".csv";
}

std::string MonthlyName(const platform::DateTime& now) {
  return "BM" + TwoDigits(now.month) + TwoDigits(now.year % 100) + ".csv";
}

constexpr const char* kDailyKind = "Tagesbuchung";
constexpr const char* kMonthlyKind = "Monatsbuchung";
constexpr const char* kMirrorFailure = "Monatsbuchung: [A:\\] DATEIFEHLER!!!:";

std::string Failure(const std::string& kind) { return kind + ": DATEIFEHLER!!!:"; }

bool Digits(std::string_view s) {
  return !s.empty() && std::ranges::all_of(s, [](char c) { return c >= '0' && c <= '9'; });
}

int Number(std::string_view s) { return std::stoi(std::string(s)); }

// The date a booking-file name stands for ("BD150700.csv", "BM0700.csv");
// false when the name is not one the till makes.
bool DateOfName(std::string_view name, platform::DateTime& date, bool& daily) {
  daily = name.size() == 12 && name.starts_with("BD");
  const bool monthly = name.size() == 10 && name.starts_with("BM");
  if (!(daily || monthly) || !name.ends_with(".csv") || !Digits(name.substr(2, name.size() - 6))) return false;
  const std::string_view digits = name.substr(2, name.size() - 6);
  date.day = daily ? Number(digits.substr(0, 2)) : 1;
  date.month = Number(digits.substr(daily ? 2 : 0, 2));
  date.year = Number(digits.substr(daily ? 4 : 2, 2));
  return date.day >= 1 && date.day <= 31 && date.month >= 1 && date.month <= 12;
}

// Whether `path` is `name` in one of the places the till puts it: the year
// and month directory, the year directory or the shop directory itself.
bool LocalPlace(std::string_view path, std::string_view name, const platform::DateTime& date) {
  if (path == name) return true;
  if (path.size() < 5 || !Digits(path.substr(0, 4)) || path[4] != '/' || Number(path.substr(2, 2)) != date.year)
    return false;
  const std::string_view rest = path.substr(5);
  return rest == name || rest == TwoDigits(date.month) + "/" + std::string(name);
}

}  // namespace

std::optional<BookingFileAppend> CheckedBookingFile(const BookingFileAppend& read) {
  const bool mirror = read.shownName.starts_with("A:\\");
  const std::string name = mirror ? read.shownName.substr(3) : read.shownName;
  platform::DateTime date{};
  bool daily = false;
  if (!DateOfName(name, date, daily) || (mirror && daily)) return std::nullopt;
  BookingFileAppend f = read;
  f.kind = daily ? kDailyKind : kMonthlyKind;
  f.failure = mirror ? kMirrorFailure : Failure(f.kind);
  if (mirror) {
    const auto driveA = platform::DriveAPath();
    f.path = driveA ? *driveA + "/" + name : "";
  } else if (!LocalPlace(read.path, name, date)) {
    return std::nullopt;
  }
  return f;
}

std::vector<BookingFileAppend> PlanBookingFiles(const std::vector<BasketRecord>& lines, bool staff,
                                                const platform::DateTime& now) {
  const std::string dir = BookingDirectory(now);
  const std::string daily = DailyName(now);
  const std::string monthly = MonthlyName(now);
  std::string text;
  for (const BasketRecord& line : lines) text += BookingLine(line, staff, now) + "\r\n";
  std::vector<BookingFileAppend> files;
  files.push_back(Plan(dir + daily, daily, kDailyKind, Failure(kDailyKind), text));
  files.push_back(Plan(dir + monthly, monthly, kMonthlyKind, Failure(kMonthlyKind), text));
  if (!settings().spiegeldisk) return files;
  const std::string mirrorName = "A:\\" + monthly;
  const auto driveA = platform::DriveAPath();
  if (!driveA) {
    // No drive A: the failure is logged in its turn, after the other files.
    files.push_back({"", mirrorName, kMonthlyKind, kMirrorFailure, -1, text});
    return files;
  }
  files.push_back(Plan(*driveA + "/" + monthly, mirrorName, kMonthlyKind, kMirrorFailure, text));
  return files;
}

bool ApplyBookingFile(const BookingFileAppend& f) {
  if (f.path.empty()) {
    LogEvent("001", f.failure + f.shownName, "");
    return false;
  }
  const int64_t base = std::max<int64_t>(f.sizeBefore, 0);
  // Looked up once without regard to case: the steps below reach it by the
  // name it has, with no second search of its directory.
  const std::string found = dos::ExistingPath(f.path);
  const int64_t size = found.empty() ? -1 : dos::FileSize(found);
  const std::string there = size > base ? FileTail(found, base, f.text.size()) : "";
  if (size >= 0 && (size < base || f.text.compare(0, there.size(), there) != 0)) {
    // Someone else's bytes where the sale's lines belong: nothing is added.
    LogEvent("001", f.failure + f.shownName, "");
    return false;
  }
  if (there.size() == f.text.size()) return false;
  dos::TextFile file;
  const bool appending = size >= 0 && file.OpenAppend(found);
  if (!appending && !file.Create(f.path)) {
    LogEvent("001", f.failure + f.shownName, "");
    return false;
  }
  file.Write(std::string_view(f.text).substr(there.size()));
  file.Sync();
  file.Close();
  if (!appending) {
    const size_t slash = f.path.rfind('/');
    FlushDirectory(slash == std::string::npos ? "." : f.path.substr(0, slash == 0 ? 1 : slash));
  }
  if (f.sizeBefore <= 0 && there.empty()) LogEvent("001", f.kind + ": Datei erstellt:" + f.shownName, "");
  return true;
}

void WriteBookingFiles() {
  for (const BookingFileAppend& f : PlanBookingFiles(SaleLines(), session().staffPurchase, platform::Now()))
    ApplyBookingFile(f);
}

}  // namespace verkado
