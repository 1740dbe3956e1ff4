// The report store "REPORTS.SDB": one document at a time, one line of at most
// 75 characters per record, record 0 the first line shown.
#pragma once

#include "common/filenames.h"
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace verkado {


// Creates the store anew, dropping the previous document. A failed creation
// is ignored: the lines that follow are then not stored.
void StartReport();
// Opens the stored document again to add lines after its last one; false
// when there is none.
bool ContinueReport();
// Stores the text, cut to 75 characters, after the last line.
void AddReportLine(std::string_view text);
// Many lines at once, with one write.
void AddReportLines(std::span<const std::string> texts);
// Puts `text`, cut to 75 characters, into the line record at `record`
// (ReportLineRecord::kSize bytes), for AddReportRecords.
void EncodeReportLine(std::string_view text, std::span<uint8_t> record);
// Line records made by EncodeReportLine, stored with one write.
void AddReportRecords(std::span<const uint8_t> records);
// Stores the text at a fixed line position; lines not yet written between
// the end and that position are left empty.
void PutReportLine(int64_t position, std::string_view text);
// Closes the store; the viewer and printer open it themselves.
void EndReport();

}  // namespace verkado
