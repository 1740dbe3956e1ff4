// Compiled with the include paths of the common library: the till is not
// visible from there, so this must not compile.
#include "pos/checkout.h"
