// The record buffers that live for the whole run of setup: the customer
// record shared by the customer import and export, the user record shared
// by the identification, the new-user form and the user import.
#pragma once
#include "common/records.h"

namespace verkado {

CustomerRecord& CustomerBuffer();
UserRecord& UserBuffer();

}  // namespace verkado
