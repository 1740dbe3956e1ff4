// Carrying the old cash book "CBASE.SDB" over into "CBASE2.SDB": the data
// step of BUCHWAND, without its screen.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>

#include "common/filenames.h"

namespace verkado {

// The new cash book is built here and put in place only when it is complete,
// so a failure half-way never leaves the shop without its cash book.
inline constexpr std::string_view kCashBookScratchName = "CBASE2.TMP";

enum class ConvertResult { Done, SourceMissing, TargetFailed };

// Appends the 110-byte record for the 93-byte old record `legacy` to `out`:
// the old bytes unchanged, then the receipt number "0000000000000000".
void ConvertLegacyBooking(std::span<const uint8_t> legacy, std::span<uint8_t> out);

// Converts every old record in file order and replaces the whole content of
// the target with the result. `records` (if given) gets the count converted.
// SourceMissing and TargetFailed leave the target untouched. A read or write
// error of an open file throws dos::IoError; the target stays untouched then too.
// `started` (if given) runs once the old file is open and the new one made,
// before the first record. `brokenTail` (if given) gets the bytes after the
// last whole old record, which cannot be carried over. `notJournaled` (if
// given) says whether the conversion is missing from the fiscal journal.
ConvertResult ConvertCashBook(int64_t* records = nullptr, void (*started)() = nullptr,
                              int64_t* brokenTail = nullptr, bool* notJournaled = nullptr);

}  // namespace verkado
