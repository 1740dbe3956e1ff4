// The yes/no question every program asks: "J" or "N" in either case.
#pragma once

namespace verkado {

// Reads keys, each with a click unless `click` is false, until J or N (either
// case); gives 'J' or 'N'. Extended keys are no answer.
char ReadYesNo(bool click = true);

}  // namespace verkado
