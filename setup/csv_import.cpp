// The CSV imports: field conversions per record type and the one import
// loop that builds the new record file beside the old one.
#include "common/log.h"
#include "journal/journal_file.h"
#include "platform/cp437.h"
#include "common/filenames.h"
#include "setup/csv_import.h"

#include <algorithm>
#include <array>
#include <exception>
#include <limits>
#include <optional>
#include <stop_token>
#include <system_error>
#include <thread>

#include "common/real48.h"
#include "common/rewrite.h"
#include "common/users.h"
#include "platform/cp437.h"
#include "setup/buffers.h"
#include "setup/csv_line.h"

namespace verkado {

namespace {

const std::string_view* Field(CsvFieldList fields, size_t number) {
  return number <= fields.size() ? &fields[number - 1] : nullptr;
}

void Text(CsvFieldList f, size_t number, std::string& out, size_t width) {
  if (const std::string_view* v = Field(f, number)) out = PlainText(*v, width);
}

// The till sells up to this many of an article in one line, and counts a
// stock of at most as many.
constexpr double kLargestCount = std::numeric_limits<int16_t>::max();

// A price whose line (or stock value) the till could not store in its 6-byte
// real is no usable price: it is read like any unreadable number.
double Price(std::string_view field) {
  const double value = Amount(field);
  return FitsReal48(value * kLargestCount) ? value : 0;
}

}  // namespace

ArticleRecord ArticleFromFields(CsvFieldList f, bool& vatCorrected) {
  ArticleRecord r;
  r.vatRate = 7;
  r.stock = 1;
  vatCorrected = false;
  if (const auto* v = Field(f, 1)) r.number = CompactText(*v, 15);
  if (const auto* v = Field(f, 2)) {
    std::string_view name = *v;
    if (!name.empty() && name[0] == ' ') name.remove_prefix(1);
    r.name = PlainText(name, 30);
    r.name.resize(30, ' ');
  }
  if (const auto* v = Field(f, 3)) {
    r.vatRate = WholeNumber16(*v);
    if (r.vatRate > 16) {
      r.vatRate = 16;
      vatCorrected = true;
    }
  }
  if (const auto* v = Field(f, 4)) r.price = Price(*v);
  if (const auto* v = Field(f, 5)) r.stock = WholeNumber16(*v);
  if (const auto* v = Field(f, 6)) r.supplierId = CompactText(*v, 16);
  if (const auto* v = Field(f, 7)) r.orderNumber = CompactText(*v, 20);
  if (const auto* v = Field(f, 8)) r.ordered = !v->empty();
  if (const auto* v = Field(f, 9)) r.purchasePrice = Price(*v);
  return r;
}

SupplierRecord SupplierFromFields(CsvFieldList f) {
  SupplierRecord r;
  if (const auto* v = Field(f, 1)) r.id = CompactText(*v, 16);
  Text(f, 2, r.company, 40);
  Text(f, 3, r.street, 35);
  Text(f, 4, r.poBox, 10);
  Text(f, 5, r.postcode, 7);
  Text(f, 6, r.city, 40);
  Text(f, 7, r.country, 3);
  Text(f, 8, r.phone, 22);
  Text(f, 9, r.fax, 22);
  Text(f, 10, r.email, 25);
  Text(f, 11, r.website, 25);
  Text(f, 12, r.contact, 25);
  Text(f, 13, r.directDial, 17);
  Text(f, 14, r.remark, 59);
  Text(f, 15, r.customerNumber, 15);
  return r;
}

void CustomerFromFields(CsvFieldList f, CustomerRecord& r) {
  if (const auto* v = Field(f, 1)) r.number = WholeNumber(*v);
  Text(f, 2, r.salutation, 5);
  Text(f, 3, r.firstName, 20);
  Text(f, 4, r.lastName, 20);
  Text(f, 5, r.street, 27);
  Text(f, 6, r.postcode, 5);
  Text(f, 7, r.city, 20);
  Text(f, 8, r.phone, 20);
  Text(f, 9, r.fax, 20);
  Text(f, 10, r.email, 25);
  Text(f, 11, r.birthday, 10);
  if (const auto* v = Field(f, 12)) r.discount = WholeNumber16(*v);
  Text(f, 13, r.createdOn, 10);
  Text(f, 14, r.lastPurchase, 10);
  if (const auto* v = Field(f, 15)) r.totalAmount = Amount(*v);
  if (const auto* v = Field(f, 16)) r.purchaseCount = WholeNumber16(*v);
  Text(f, 17, r.notes, 50);
}

void UserFromFields(CsvFieldList f, UserRecord& r) {
  Text(f, 1, r.number, 4);
  Text(f, 2, r.firstName, 20);
  Text(f, 3, r.name, 20);
  Text(f, 4, r.code, 10);
}

void AddLine(TextLines& lines, std::string_view line) {
  lines.spans.push_back({lines.text.size(), lines.text.size() + line.size()});
  lines.text += line;
}

namespace {

// Whether `text` is plain ASCII. The bytes are OR-ed 64 at a time, a loop the
// compiler turns into vector instructions: the files are mostly ASCII and large.
bool PlainAscii(std::string_view text) {
  constexpr size_t kChunk = 64;
  unsigned high = 0;
  size_t at = 0;
  for (; at + kChunk <= text.size() && (high & 0x80) == 0; at += kChunk)
    for (size_t k = 0; k < kChunk; ++k) high |= static_cast<unsigned char>(text[at + k]);
  for (; at < text.size(); ++at) high |= static_cast<unsigned char>(text[at]);
  return (high & 0x80) == 0;
}

}  // namespace

size_t TextToCodePage437(TextLines& lines) {
  constexpr std::string_view kByteOrderMark = "\xef\xbb\xbf";
  if (lines.Count() > 0 && lines.Line(0).starts_with(kByteOrderMark)) lines.spans[0].begin += kByteOrderMark.size();
  // Plain ASCII is the same in both, so only the other lines are converted;
  // none is changed unless all of them are UTF-8.
  if (PlainAscii(lines.text)) return 0;
  std::vector<std::pair<size_t, std::string>> converted;
  size_t replaced = 0;
  for (size_t n = 0; n < lines.Count(); ++n) {
    const std::string_view line = lines.Line(n);
    if (PlainAscii(line)) continue;
    std::optional<std::string> text = platform::cp437::FromUtf8(line, kMissingCharacter, replaced);
    if (!text) return 0;  // not UTF-8: code page 437 as it stands
    converted.emplace_back(n, std::move(*text));
  }
  // The converted lines go after the others; each line's span then points there.
  for (auto& [n, text] : converted) {
    const size_t begin = lines.text.size();
    lines.text += text;
    lines.spans[n] = {begin, lines.text.size()};
  }
  return replaced;
}

namespace {

struct ImportFiles {
  std::string_view text;
  std::string_view target;
  std::string_view scratch;
  size_t recordSize;
  bool header;
  bool linesApart;  // a record depends on its own line only: two threads may convert
};

constexpr int64_t kBlockRecords = 1024;

// An empty or blank text file is more often a failed export than a wish to
// empty the shop's records.
bool AnyImportableLine(const TextLines& lines, size_t first) {
  for (size_t n = first; n < lines.Count(); ++n)
    if (!lines.Line(n).empty()) return true;
  return false;
}

// Where a second thread takes over the conversion (`total` when none does):
// half-way, rounded to a whole block, so that the blocks written are the
// same whichever thread converted them. Short files are not worth a thread.
int64_t SecondHalf(const ImportFiles& files, int64_t first, int64_t total) {
  if (!files.linesApart || total - first < 2 * kBlockRecords || std::thread::hardware_concurrency() < 2)
    return total;
  const int64_t half = (total - first) / 2;
  return first + (half + kBlockRecords - 1) / kBlockRecords * kBlockRecords;
}

// Lines converted ahead: their records one after the other, and which of
// them want the VAT note.
struct ConvertedLines {
  std::vector<uint8_t> records;
  std::vector<bool> noted;
};

template <class Convert>
void ConvertAhead(const TextLines& lines, int64_t from, int64_t to, size_t recordSize, const Convert& convert,
                  ConvertedLines& done, const std::stop_token& stop) {
  CsvFields fields;
  done.records.resize(static_cast<size_t>(to - from) * recordSize);
  done.noted.resize(static_cast<size_t>(to - from));
  for (int64_t n = from; n < to && !stop.stop_requested(); ++n) {
    const auto i = static_cast<size_t>(n - from);
    done.noted[i] = convert(lines.Line(static_cast<size_t>(n)),
                            std::span(done.records).subspan(i * recordSize, recordSize), fields);
  }
}

// `convert(line, out, fields)` writes one record for a text line into `out`
// (`fields` is its scratch space) and says whether the VAT note is due. The
// new file is written through the shared rewrite, so the old one stays until
// the last line is in; a failure thrown half-way removes the scratch file too.
// With a second thread the second half of the lines is converted beside the
// first; the progress calls stay on this thread, in the order of the lines.
template <class Convert>
ImportResult RunImport(const ImportFiles& files, const ImportProgress& progress,
                       dos::RecordFile* held, int64_t* written, const Convert& convert) {
  dos::TextFile text;
  if (!text.OpenRead(files.text)) return ImportResult::TextMissing;
  if (progress.reading) progress.reading();
  TextLines lines;
  // The lines are never longer than the file: one buffer for all of them.
  if (const int64_t size = dos::FileSize(files.text); size > 0) lines.text.reserve(static_cast<size_t>(size));
  for (std::string line; text.ReadLine(line, kCsvLineMax);) AddLine(lines, line);
  text.Close();
  const size_t replaced = TextToCodePage437(lines);
  if (progress.replaced) progress.replaced(replaced);

  const auto total = static_cast<int64_t>(lines.Count());
  const int64_t first = files.header ? 1 : 0;
  if (!AnyImportableLine(lines, static_cast<size_t>(first))) return ImportResult::NothingToImport;
  const size_t blockBytes = static_cast<size_t>(kBlockRecords) * files.recordSize;
  const auto write = [&](ScratchFile& out) {
    if (progress.started) progress.started();
    int64_t second = SecondHalf(files, first, total);
    ConvertedLines ahead;
    std::exception_ptr aheadFailed;
    std::jthread helper;  // after what it fills: stopped and joined before that goes
    if (second < total) {
      try {
        helper = std::jthread([&, from = second](const std::stop_token& stop) {
          try {
            ConvertAhead(lines, from, total, files.recordSize, convert, ahead, stop);
          } catch (...) {
            aheadFailed = std::current_exception();
          }
        });
      } catch (const std::system_error&) {
        second = total;  // no thread to be had: this one converts every line
      }
    }
    CsvFields fields;
    std::vector<uint8_t> block;
    block.reserve(blockBytes);
    for (int64_t n = first; n < second; ++n) {
      const size_t at = block.size();
      block.resize(at + files.recordSize);
      if (convert(lines.Line(static_cast<size_t>(n)), std::span(block).subspan(at, files.recordSize), fields) &&
          progress.vatNote)
        progress.vatNote();
      if (block.size() >= blockBytes) {
        out.Append(block);
        block.clear();
      }
      if (progress.step) progress.step(n + 1, total);
    }
    out.Append(block);
    if (!helper.joinable()) return;
    helper.join();
    if (aheadFailed) std::rethrow_exception(aheadFailed);
    const std::span<const uint8_t> records(ahead.records);
    for (int64_t n = second; n < total; ++n) {
      const auto i = static_cast<size_t>(n - second);
      if (ahead.noted[i] && progress.vatNote) progress.vatNote();
      if ((i + 1) % kBlockRecords == 0) out.Append(records.subspan((i + 1) * files.recordSize - blockBytes, blockBytes));
      if (progress.step) progress.step(n + 1, total);
    }
    out.Append(records.last(static_cast<size_t>(total - second) % kBlockRecords * files.recordSize));
  };
  RewriteResult r;
  try {
    r = RewriteFile(files.target, files.scratch, files.recordSize, write);
  } catch (...) {
    dos::DeleteFile(files.scratch);
    throw;
  }
  if (held && r.newInPlace) {
    if (held->IsOpen()) held->Close();
    held->Open(files.target, files.recordSize);
  }
  if (!r.Ok() && !r.newInPlace) {
    // Cleaning up after the failure runs more file operations, so the number
    // goes with the result, not through the file layer's last code.
    if (progress.failed) progress.failed(r.code);
    return ImportResult::TargetFailed;
  }
  if (written) *written = total - first > 0 ? total - first : 0;
  // Master data replaced as a whole: the journal says which and how much.
  if (!journal::AppendEntry(journal::NewEntry("IMPORT", platform::cp437::ToUtf8(LogUser()),
                                              {{"datei", std::string(files.target)},
                                               {"saetze", std::to_string(total - first > 0 ? total - first : 0)}}))) {
    LogErrorText("FEHLER: Journal FISKAL.JNL nicht beschreibbar - Eintrag IMPORT fehlt");
    if (progress.notJournaled) progress.notJournaled();
  }
  return ImportResult::Done;
}

template <class R>
void Store(const R& record, std::span<uint8_t> out) {
  const auto bytes = Encode(record);
  std::copy(bytes.begin(), bytes.end(), out.begin());
}

}  // namespace

ImportResult ImportArticles(const ImportProgress& progress, dos::RecordFile* held,
                            int64_t* lines) {
  const ImportFiles names{"improduk.csv", files::kArticles, "ABASE.TMP", ArticleRecord::kSize, false, true};
  return RunImport(names, progress, held, lines, [](std::string_view line, std::span<uint8_t> out, CsvFields& fields) {
    bool corrected = false;
    ParseCsvLine(line, fields);
    Store(ArticleFromFields(fields, corrected), out);
    return corrected;
  });
}

ImportResult ImportSuppliers(const ImportProgress& progress, int64_t* lines) {
  const ImportFiles names{"IMLIEFER.csv", files::kSuppliers, files::kSupplierScratch, SupplierRecord::kSize, false,
                          false};
  return RunImport(names, progress, nullptr, lines,
                   [](std::string_view line, std::span<uint8_t> out, CsvFields& fields) {
                     ParseCsvLine(line, fields);
                     Store(SupplierFromFields(fields), out);
                     return false;
                   });
}

ImportResult ImportCustomers(const ImportProgress& progress, int64_t* lines) {
  // Each line keeps what it leaves out from the line before: one thread only.
  const ImportFiles names{"exkunden.csv", files::kCustomers, files::kCustomerScratch, CustomerRecord::kSize, true,
                          false};
  return RunImport(names, progress, nullptr, lines,
                   [](std::string_view line, std::span<uint8_t> out, CsvFields& fields) {
                     ParseCsvLine(line, fields);
                     CustomerFromFields(fields, CustomerBuffer());
                     Store(CustomerBuffer(), out);
                     return false;
                   });
}

ImportResult ImportUsers(const ImportProgress& progress, dos::RecordFile* held, int64_t* lines) {
  // The new user list takes the permission bits of the old one, which is
  // private from its creation on.
  if (!dos::FileExists(files::kUsers)) {
    dos::RecordFile users;
    users.Create(files::kUsers, UserRecord::kSize, kUserFileMode);
  }
  const ImportFiles names{"imuser.csv", files::kUsers, "USRDAT.TMP", UserRecord::kSize, false, false};
  return RunImport(names, progress, held, lines, [](std::string_view line, std::span<uint8_t> out, CsvFields& fields) {
    ParseCsvLine(line, fields);
    UserFromFields(fields, UserBuffer());
    Store(UserBuffer(), out);
    return false;
  });
}

CustomerFileState CheckCustomerFile() {
  dos::RecordFile file;
  if (!file.Open(files::kCustomers, CustomerRecord::kSize)) return CustomerFileState::Missing;
  return file.Count() > 0 ? CustomerFileState::HasRecords : CustomerFileState::Empty;
}

}  // namespace verkado
