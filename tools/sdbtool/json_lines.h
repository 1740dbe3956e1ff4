// sdbtool's JSON lines: a record's texts written as JSON strings, and a
// record read from one flat JSON object per line (the load input).
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common/records.h"

namespace sdbtool {

// What is wrong with one input line; the line's record is not taken.
struct LineError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A code-page-437 text as a JSON string, quotes included.
std::string JsonText(std::string_view cp437);

// Appends the record one JSON line describes to `bytes`; a line that does not
// describe a storable record of kind R throws LineError and appends nothing.
// Made for every record kind sdbtool knows.
template <class R> void AppendRecord(std::string_view line, std::vector<uint8_t>& bytes);

}  // namespace sdbtool
