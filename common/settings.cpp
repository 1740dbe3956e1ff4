// The settings of the running program and the colour schemes.
#include "common/settings.h"

#include "platform/process_state.h"

namespace verkado {

Settings& settings() {
  static Settings s;
  return s;
}
namespace {
[[maybe_unused]] const bool registered =
    platform::RegisterProcessState("settings", [] { settings() = Settings{}; });
}  // namespace

void ApplyColourScheme(Settings& s) {
  const bool colour = s.farbe == ColourScheme::Standard;
  s.colourWork = colour ? 7 : 0;
  s.colourPanel = colour ? 2 : 7;
  s.colourAlertBack = colour ? 4 : 0;
  s.colourAlertText = colour ? 14 : 15;
  s.colourHint = colour ? 8 : 7;
  s.colourInput = colour ? 0 : 15;
}

}  // namespace verkado
