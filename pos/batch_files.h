// The batch files around the till: "Verkado.BAT" starts it, "VerkExit.BAT"
// runs after it ends (and starts setup when asked).
#pragma once

namespace verkado {

// "Verkado.BAT" when it cannot be read.
void WriteStartBatch();
// "VerkExit.BAT" always; setup adds the lines that start setup and then the
// till again.
void WriteExitBatch(bool setup);

}  // namespace verkado
