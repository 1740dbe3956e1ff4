// Compiled with the include paths of the common library: it sees itself and
// the platform layer.
#include "common/records.h"
#include "platform/files.h"
