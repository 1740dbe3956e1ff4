// Compiled with the include paths of the reports library (what setup builds
// on besides common): the till is not visible from there either.
#include "pos/session.h"
