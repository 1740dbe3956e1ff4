// The daily and monthly booking files (CSV) of a sale, planned first and then
// appended, so that a sale's lines reach each file exactly once even when
// the appending is repeated after a crash.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/records.h"
#include "platform/clock.h"

namespace verkado {

// What one booking file of a sale receives.
struct BookingFileAppend {
  std::string path;       // relative to the shop directory, or on drive A:; "" no drive
  std::string shownName;  // as the event log names it
  std::string kind;       // "Tagesbuchung" or "Monatsbuchung"
  std::string failure;    // the event text of a file that cannot be written
  int64_t sizeBefore = -1;  // -1: the file did not exist
  std::string text;         // the header when the file was missing or empty, then the lines
};

// Creates the year and month directories (logging failures as before) and
// says what each file receives; nothing is written to the files yet.
std::vector<BookingFileAppend> PlanBookingFiles(const std::vector<BasketRecord>& lines, bool staff,
                                                const platform::DateTime& now);
// A booking-file entry read back from the sale journal, its name checked and
// its place, kind and texts made anew as the till makes them: a journal's
// content never chooses where anything is written. nullopt when the name or
// place is not one the till makes.
std::optional<BookingFileAppend> CheckedBookingFile(const BookingFileAppend& read);
// Appends what of `file.text` is not in the file yet. true: something was
// written now; false: it was there already, or the file cannot be written
// (logged).
bool ApplyBookingFile(const BookingFileAppend& file);
// Plans and appends the booking files of the sale just booked.
void WriteBookingFiles();

}  // namespace verkado
