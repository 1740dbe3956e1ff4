// The help text and the event log put into the report store for viewing.
#pragma once

namespace verkado {

// Replace the store with the help file, or with the event log newest first.
void LoadHelpText();
void LoadEventLogView();

}  // namespace verkado
