// The advertising text "werbung.txt": three lines of at most 80 characters
// that the till prints on its receipts, and setup's editor for them.
#pragma once
#include <array>
#include <string>

namespace verkado {

using AdvertisingLines = std::array<std::string, 3>;

// The first three lines, each cut to 80 characters; empty when the file is missing.
AdvertisingLines ReadAdvertising();
// Creates the file anew with the three lines; false when it cannot be created.
bool WriteAdvertising(const AdvertisingLines& lines);

void AdvertisingEditor();

}  // namespace verkado
