// The shared data generator of the benchmarks: shop directories with many
// articles, customers and bookings, written in large blocks.
#pragma once
#include <cstdint>
#include <string>

namespace benchdata {

// A fresh directory below the system's temporary directory.
std::string MakeShopDir(const std::string& name);
// The directory of that name kept from an earlier run, made when missing:
// for data that is slow to make and never changed by a benchmark. Its
// files are put in place whole (see the caller), so a run cut short
// leaves none to be taken for complete.
std::string KeptShopDir(const std::string& name);

// Each writes the named file in `dir` from scratch with `count` records.
void WriteArticles(const std::string& dir, int64_t count);   // "ABASE.SDB"
void WriteCustomers(const std::string& dir, int64_t count);  // "KUNDEN.SDB"
void WriteBookings(const std::string& dir, int64_t count);   // "CBASE2.SDB", signed by the five users
void WriteUsers(const std::string& dir);                     // "USRDAT.SDB", five users

// Benchmarks at ten times the usual data run only when VERKADO_BENCH_LARGE=1
// (by hand: they take minutes and gigabytes); they show whether cost stays linear.
bool LargeRunsWanted();

}  // namespace benchdata
