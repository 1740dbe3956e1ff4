// The sale as the main loop sees it: article entry, basket, checkout.
#pragma once
#include <string>

namespace verkado {

void SearchArticle(const std::string& text);  // live search after every key of the entry line
void AcceptArticle();                         // Enter on the entry line
void ShowBasket();                            // rows 10-21 of the work window, and the large total
void ClearDialogArea();                       // columns 1-20 of rows 1-5
void Checkout();                              // after F5 and the partner question

}  // namespace verkado
