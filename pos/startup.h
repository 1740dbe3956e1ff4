// Start of the till: command line, start values, configuration, batch files,
// logo and status lines, and the whole run from start to exit code.
#pragma once
#include <span>
#include <string>
#include <string_view>

#include "common/program.h"

namespace verkado {

inline constexpr std::string_view kProgramVersion = "2.1-free";
inline constexpr std::string_view kProgramDate = "16.07.2000";

// Runs the till on the current directory; args are the command-line
// arguments without the program name. Gives the exit code.
int RunVerkado(std::span<const std::string> args);

// The version screen of "/?".
void ShowVersionScreen();
// The message of a wrong program directory.
void ShowDirectoryProblem();
// Every setting and every SessionState value to its start value.
void SetStartValues();
// Applies "/time", "/d": from and to hours of "/time FROM TO" (a missing or
// unreadable number gives 0; without a second argument they stay as they are).
void ApplyArguments(std::span<const std::string> args);
// Reads "verkado.ini", or writes the default file and keeps the start values.
void ReadConfiguration();
// The three advertising lines from "werbung.txt" (empty without the file).
void ReadAdvertising();
void ShowStartLogo();
// One status line in row 14, shown until the clock's seconds move on.
void ShowStartStatus(std::string_view text);

}  // namespace verkado
