// The yes/no question: other keys, and both bytes of an extended key, are
// ignored.
#include "common/question.h"

#include "common/screen.h"
#include "platform/console.h"

namespace verkado {

char ReadYesNo(bool click) {
  for (;;) {
    const unsigned char key = platform::ReadKey();
    if (click) KeyClick();
    if (key == 0) {
      platform::ReadKey();  // an extended key's scan code is no answer
      continue;
    }
    if (key == 'J' || key == 'j') return 'J';
    if (key == 'N' || key == 'n') return 'N';
  }
}

}  // namespace verkado
