// The setup functions of the data menus: the CSV imports and exports, the
// supplier manager, the database check and the advertising-text editor.
#pragma once

namespace verkado {

void ArticleImport();
void CustomerImport();
void UserImport();
void SupplierImport();

void ArticleExport();
void CustomerExport();
void CashBookExport();
void SupplierExport();
void WorkingTimeExport();
// The DSFinV-K export of the fiscal journal for a range of daily closes.
void DsfinvkExport();

}  // namespace verkado
