// Article entry: the live search on the entry line and Enter on it.
#include "pos/sale.h"

namespace verkado {

void SearchArticle(const std::string&) {}
void AcceptArticle() {}

}  // namespace verkado
