// The CSV exports: column layouts per record type and the one export loop,
// which reads and writes in blocks so that large files go at disk speed.
#include "common/filenames.h"
#include "common/record_scan.h"
#include "setup/csv_export.h"

#include <algorithm>
#include <vector>

#include "platform/files.h"
#include "setup/buffers.h"
#include "setup/csv_line.h"

namespace verkado {

std::string ArticleLine(const ArticleRecord& r) {
  CsvLine l;
  l.Column(r.number);
  l.Column(r.name);
  // The VAT rate comes before the price here, unlike the order of the form.
  l.Column(long{r.vatRate});
  l.AmountColumn(r.price);
  l.Column(long{r.stock});
  l.Column(r.supplierId);
  l.Column(r.orderNumber);
  // An ordered article gets the text "Bestellt"; any other gets an empty column, though the column
  // itself is still written.
  l.Column(r.ordered ? "Bestellt" : "");
  l.AmountColumn(r.purchasePrice);
  return std::string(l.Finished());
}

std::string CustomerLine(const CustomerRecord& r) {
  CsvLine l;
  l.Column(long{r.number});
  // The ten text columns sit between the number and the discount, in this fixed order.
  for (const std::string* t : {&r.salutation, &r.firstName, &r.lastName, &r.street, &r.postcode,
                               &r.city, &r.phone, &r.fax, &r.email, &r.birthday})
    l.Column(*t);
  l.Column(long{r.discount});
  l.Column(r.createdOn);
  l.Column(r.lastPurchase);
  l.AmountColumn(r.totalAmount);
  l.Column(long{r.purchaseCount});
  l.Column(r.notes);
  return std::string(l.Finished());
}

std::string CashBookLine(const CashBookRecord& r) {
  CsvLine l;
  l.Column(r.bookingNumber);
  l.AmountColumn(r.amount);
  l.Column(long{r.quantity});
  l.Column(r.text);
  l.Column(r.sign);
  l.Column(r.date);
  l.Column(r.time);
  l.Column(r.receiptNumber);
  return std::string(l.Finished());
}

std::string SupplierLine(const SupplierRecord& r) {
  CsvLine l;
  for (const std::string* t :
       {&r.id, &r.company, &r.street, &r.poBox, &r.postcode, &r.city, &r.country, &r.phone, &r.fax,
        &r.email, &r.website, &r.contact, &r.directDial, &r.remark, &r.customerNumber})
    l.Column(*t);
  return std::string(l.Finished());
}

std::string TimeLine(const TimeRecord& r) {
  CsvLine l;
  for (const std::string* t : {&r.userNumber, &r.date, &r.loginTime, &r.logoutTime, &r.workTime,
                               &r.turnover})
    l.Column(*t);
  l.Column(long{r.salesCount});
  return std::string(l.Finished());
}

const ExportFiles& FilesOf(ExportKind kind) {
  static const ExportFiles files[] = {
      {files::kArticles, ArticleRecord::kSize, "exproduk.csv", ""},
      {files::kCustomers, CustomerRecord::kSize, "exkunden.csv", kCustomerHeader},
      {files::kCashBook, CashBookRecord::kSize, "exkasse.csv", kCashBookHeader},
      {files::kSuppliers, SupplierRecord::kSize, "exLIEFER.csv", ""},
      {files::kTimes, TimeRecord::kSize, "extime.csv", ""},
  };
  // The table is indexed by the enum value, so its rows must stay in the order ExportKind is
  // declared. An empty header means no header line is written.
  return files[static_cast<int>(kind)];
}

namespace {

std::string LineOf(ExportKind kind, Bytes bytes) {
  switch (kind) {
    case ExportKind::Articles: return ArticleLine(Decode<ArticleRecord>(bytes));
    case ExportKind::Customers:
      // The run-long customer buffer holds each exported record in turn.
      CustomerBuffer() = Decode<CustomerRecord>(bytes);
      return CustomerLine(CustomerBuffer());
    case ExportKind::CashBook: return CashBookLine(Decode<CashBookRecord>(bytes));
    case ExportKind::Suppliers: return SupplierLine(Decode<SupplierRecord>(bytes));
    case ExportKind::WorkingTime: return TimeLine(Decode<TimeRecord>(bytes));
  }
  // This is reached only for a value outside ExportKind, which gives an empty line.
  return {};
}

}  // namespace

bool RunExport(ExportKind kind, const ExportProgress& progress, int64_t* records) {
  const ExportFiles& files = FilesOf(kind);
  dos::RecordFile source;
  if (!source.Open(files.source, files.recordSize)) return false;
  dos::TextFile target;
  // Creation is tried twice; a second failure stops the program with the I/O code.
  if (!target.Create(files.target) && !target.Create(files.target))
    dos::RunTimeError(dos::LastIoCode(), files.target);
  if (!files.header.empty()) target.WriteLine(files.header);
  if (progress.started) progress.started();

  const int64_t total = source.Count();
  std::string out;
  ForEachBlock(source, 0, total, [&](int64_t first, Bytes in) {
    // The output text is built for one whole block and written with a single Write call.
    out.clear();
    // Only whole records are taken from a block, so any trailing bytes shorter than recordSize are
    // skipped.
    for (size_t at = 0; at + files.recordSize <= in.size(); at += files.recordSize) {
      out += LineOf(kind, in.subspan(at, files.recordSize));
      out += "\r\n";
      // Progress is counted from 1. With first = 1024 and at = 2 * recordSize, the step is 1027 of
      // total.
      if (progress.step) progress.step(first + static_cast<int64_t>(at / files.recordSize) + 1, total);
    }
    target.Write(out);
  });
  target.Close();
  source.Close();
  // The count reported is the source's record count, not the number of lines built.
  if (records) *records = total;
  return true;
}

}  // namespace verkado
