// The names of the files the programs of the suite share, in one place. They
// are looked up without regard to case; a new file is created upper case.
#pragma once
#include <string_view>

namespace verkado::files {

inline constexpr std::string_view kArticles = "ABASE.SDB";
inline constexpr std::string_view kArticleScratch = "Artikel.tmp";
inline constexpr std::string_view kBasket = "warenkrb.tmp";
inline constexpr std::string_view kBasketScratch = "korb.tmp";
inline constexpr std::string_view kCashBook = "Cbase2.sdb";
inline constexpr std::string_view kLegacyCashBook = "CBASE.SDB";
inline constexpr std::string_view kCashBookReport = "Cbase.rpt";
inline constexpr std::string_view kUsers = "usrdat.SDB";
inline constexpr std::string_view kTimes = "Tbase.SDB";
inline constexpr std::string_view kTurnover = "USERX1.SDB";
inline constexpr std::string_view kCustomers = "kunden.sdb";
inline constexpr std::string_view kCustomerScratch = "KUNDEN.TMP";
inline constexpr std::string_view kSuppliers = "LBASE.SDB";
inline constexpr std::string_view kSupplierScratch = "LBase.TMP";
inline constexpr std::string_view kMessages = "Nbase.SDB";
inline constexpr std::string_view kMessageScratch = "NBASE.TMP";
inline constexpr std::string_view kReportStore = "REPORTS.SDB";
inline constexpr std::string_view kReportScratch = "REPORTS.TMP";
inline constexpr std::string_view kConfig = "verkado.ini";
inline constexpr std::string_view kConfigScratch = "VERKADO.TMP";
inline constexpr std::string_view kEventLog = "shoplog.txt";
inline constexpr std::string_view kErrorLog = "fehler.txt";
inline constexpr std::string_view kAdvertising = "werbung.txt";
inline constexpr std::string_view kHelpText = "HILFE.TXT";
inline constexpr std::string_view kStartBatch = "Verkado.BAT";
inline constexpr std::string_view kExitBatch = "VerkExit.BAT";
inline constexpr std::string_view kBatchScratch = "VERKBAT.TMP";
inline constexpr std::string_view kUserScratch = "USRDAT.TMP";
inline constexpr std::string_view kArticleImportScratch = "ABASE.TMP";

// Every scratch name of a whole-file rewrite: what a crash left under one of
// them is never needed again once the next start has recovered its sale.
inline constexpr std::string_view kScratchNames[] = {
    kArticleScratch, kBasketScratch, kCustomerScratch, kSupplierScratch, kMessageScratch, kReportScratch,
    kConfigScratch,  kBatchScratch,  kUserScratch,     kArticleImportScratch, "CBASE2.TMP", "SDBTOOL.TMP"};

}  // namespace verkado::files
