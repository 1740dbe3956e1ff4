// The four CSV imports of setup as data operations: each builds the new
// record file as a scratch file and puts it in place only when the whole
// text file has been read, so a failure half-way keeps the old records.
#pragma once
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/records.h"
#include "platform/files.h"

namespace verkado {

// The fields of one line as ParseCsvLine gives them.
using CsvFieldList = std::span<const std::string_view>;

inline constexpr std::string_view kVatNote = "[F:Mwst>16%](kor.)";

// Field conversions of one line. The article and supplier records start from
// their defaults; customer and user fill the run-long buffer, keeping what a
// short line does not reach. `vatCorrected` tells that a VAT above 16 was cut.
ArticleRecord ArticleFromFields(CsvFieldList fields, bool& vatCorrected);
SupplierRecord SupplierFromFields(CsvFieldList fields);
void CustomerFromFields(CsvFieldList fields, CustomerRecord& buffer);
void UserFromFields(CsvFieldList fields, UserRecord& buffer);

// NothingToImport: the text file holds no line with anything on it (after
// the header); the record file is left as it was.
enum class ImportResult { Done, TextMissing, NothingToImport, TargetFailed };

// What the screen shows while an import runs.
struct ImportProgress {
  std::function<void()> reading;                 // the text file is open, before its lines are read
  std::function<void()> started;                 // both files open, before the first line
  std::function<void(int64_t, int64_t)> step;    // item n of N handled
  std::function<void()> vatNote;                 // an article's VAT was corrected
  std::function<void(size_t)> replaced;          // UTF-8 characters code page 437 lacks
  std::function<void(int)> failed;               // the new file not written: its I/O error number
  std::function<void()> notJournaled;            // written, but the fiscal journal lacks its entry
};

// The lines of a text file in one buffer, not a heap block per line.
struct TextLines {
  struct Span {
    size_t begin = 0;
    size_t end = 0;
  };
  std::string text;
  std::vector<Span> spans;  // where each line lies in `text`
  size_t Count() const { return spans.size(); }
  std::string_view Line(size_t n) const { return std::string_view(text).substr(spans[n].begin, spans[n].end - spans[n].begin); }
};
void AddLine(TextLines& lines, std::string_view line);

// What stands in for a character of a UTF-8 file that code page 437 lacks.
inline constexpr char kMissingCharacter = '?';

// Spreadsheets save UTF-8, often with a byte-order mark, while the records
// hold code page 437. Text that is well-formed UTF-8 as a whole (or opens
// with the mark) is converted; anything else is taken as code page 437 as it
// stands. Gives how many characters became kMissingCharacter.
size_t TextToCodePage437(TextLines& lines);

// Each replaces its record file whole with one record per line read
// (customers: per line after the header). `held`, when given, is the
// program's open handle on that file: it is open on the result afterwards
// (the old file when the import did not finish). `lines` gets the records written.
ImportResult ImportArticles(const ImportProgress& progress, dos::RecordFile* held = nullptr,
                            int64_t* lines = nullptr);
ImportResult ImportSuppliers(const ImportProgress& progress, int64_t* lines = nullptr);
ImportResult ImportCustomers(const ImportProgress& progress, int64_t* lines = nullptr);
ImportResult ImportUsers(const ImportProgress& progress, dos::RecordFile* held = nullptr,
                         int64_t* lines = nullptr);

// The state of the customer file before its import asks its question.
enum class CustomerFileState { Missing, Empty, HasRecords };
CustomerFileState CheckCustomerFile();

}  // namespace verkado
