// The article handler of the working modes other than selling.
#pragma once

namespace verkado {

void HandleModeArticle();

}  // namespace verkado
