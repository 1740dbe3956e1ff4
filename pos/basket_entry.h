// Selling one article into the basket, and the stock given back when lines
// leave it unsold.
#pragma once
#include "common/records.h"

namespace verkado {

void AddArticleToBasket();  // the handler of mode "Kasse"
// Puts the stock that the lines of the open basket took back into the article
// each was sold from, never more than the sale took; the cycle's record of
// taken stock is emptied.
void GiveBackBasketStock();
// The same for one line leaving the basket (a cancelled line).
void GiveBackLineStock(const BasketRecord& line);

}  // namespace verkado
