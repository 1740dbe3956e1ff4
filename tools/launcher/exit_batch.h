// The launcher's reading of the exit batch file the till leaves behind.
#pragma once

namespace launcher {

// True when the exit batch file "VerkExit.BAT" of the current directory runs
// "setup /master" and after it calls "Verkado.bat" again.
bool ExitFileAsksForSetup();

}  // namespace launcher
