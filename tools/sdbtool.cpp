// sdbtool: prints the records of a data file as JSON lines, and writes a
// data file from such lines, for people and for test fixtures.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "common/real48.h"
#include "common/record_fields.h"
#include "common/record_scan.h"
#include "common/records.h"
#include "common/rewrite.h"
#include "common/users.h"
#include "platform/files.h"
#include "tools/sdbtool/json_lines.h"

namespace {

using sdbtool::AppendRecord;
using sdbtool::JsonText;
using sdbtool::LineError;
using verkado::Bytes;

// True when the decimal text stores as these six bytes. A short text of a
// value near the largest real can round up beyond what six bytes hold.
bool StoresAs(const char* text, const verkado::Real48Bytes& stored) {
  // strtod reads the text back; an EncodeReal48 range_error counts as a mismatch rather than
  // escaping.
  try {
    return verkado::EncodeReal48(std::strtod(text, nullptr)) == stored;
  } catch (const std::range_error&) {
    return false;
  }
}

// The shortest decimal that stores as the same six bytes; 17 digits always
// give the value itself back.
std::string JsonReal(double v) {
  const verkado::Real48Bytes stored = verkado::EncodeReal48(v);
  char buf[64];
  // Tries 1 to 17 significant digits and stops at the first text that encodes to the same bytes:
  // 1.29 gives 1, then 1.3, then 1.29. If none matches, buf keeps the 17-digit text.
  for (int precision = 1; precision <= 17; ++precision) {
    std::snprintf(buf, sizeof buf, "%.*g", precision, v);
    if (StoresAs(buf, stored)) break;
  }
  return buf;
}

// Visitor for Fields: out starts as "{" and Key writes a comma before every key but the first; the
// caller adds the closing brace.
struct JsonWriter {
  std::string out = "{";
  void Key(const char* name) {
    if (out.size() > 1) out += ",";
    out += "\"";
    out += name;
    out += "\":";
  }
  // The size_t argument is not used.
  void operator()(const char* n, const std::string& s, size_t) { Key(n); out += JsonText(s); }
  void operator()(const char* n, const int16_t& v) { Key(n); out += std::to_string(v); }
  void operator()(const char* n, const int32_t& v) { Key(n); out += std::to_string(v); }
  void operator()(const char* n, const uint8_t& v) { Key(n); out += std::to_string(v); }
  void operator()(const char* n, const bool& v) { Key(n); out += v ? "true" : "false"; }
  void operator()(const char* n, const double& v) { Key(n); out += JsonReal(v); }
};

// ---- the two commands ----

template <class R> int Dump(const std::string& file) {
  dos::RecordFile f;
  if (!f.Open(file, R::kSize)) {
    std::cerr << "sdbtool: " << file << " nicht gefunden\n";
    // Returns the I/O code of the failed open, or 2 when there is none.
    return dos::LastIoCode() != 0 ? dos::LastIoCode() : 2;
  }
  const int64_t count = f.Count();
  std::string out;
  // Records are printed one block at a time; out is reused for each block.
  verkado::ForEachBlock(f, 0, count, [&](int64_t, Bytes block) {
    out.clear();
    // Only whole records inside the block are decoded.
    for (size_t at = 0; at + R::kSize <= block.size(); at += R::kSize) {
      R record = verkado::Decode<R>(block.subspan(at, R::kSize));
      JsonWriter w;
      verkado::Fields(record, w);
      out += w.out;
      out += "}\n";
    }
    std::cout << out;
  });
  // rest is the file size minus count whole records; for example 250 bytes with kSize 100 and
  // count 2 give 50.
  const int64_t rest = dos::FileSize(file) - count * static_cast<int64_t>(R::kSize);
  if (rest > 0) {
    // Flushing first puts all printed records before the message when both streams share a
    // terminal.
    std::cout.flush();
    std::cerr << "sdbtool: " << file << " endet mit einem unvollstaendigen Datensatz (" << rest
              << " von " << R::kSize << " Bytes)\n";
    return 3;
  }
  return 0;
}


std::string ScratchNameFor(const std::string& file) {
  const std::string path = dos::PathForCreate(file);
  const size_t slash = path.rfind('/');
  // SDBTOOL.TMP goes into the directory part of the path PathForCreate gives, or has no directory
  // when that path has no slash.
  return (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + "SDBTOOL.TMP";
}

template <class R> int Load(const std::string& file, bool allowEmpty) {
  std::vector<uint8_t> bytes;
  std::string line;
  // number counts blank lines too, so error messages give the real input line.
  for (long number = 1; std::getline(std::cin, line); ++number) {
    // Lines of only blanks, tabs and CR are skipped.
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    try {
      // All records are collected in bytes before the file is touched, so a bad line leaves the
      // file as it was.
      AppendRecord<R>(line, bytes);
    } catch (const LineError& e) {
      std::cerr << "sdbtool: Zeile " << number << ": " << e.what() << " - nichts geschrieben\n";
      return 1;
    }
  }
  // An empty input is more often a failed pipe than a wish to empty the file.
  if (bytes.empty() && !allowEmpty) {
    std::cerr << "sdbtool: keine Datensaetze in der Eingabe - nichts geschrieben"
                 " (--allow-empty leert die Datei)\n";
    return 1;
  }
  const std::string scratchName = ScratchNameFor(file);
  // The file keeps its permission bits; a new user list holds access codes
  // and is private from the start.
  constexpr unsigned newMode =
      std::is_same_v<R, verkado::UserRecord> ? verkado::kUserFileMode : verkado::kNewFileMode;
  const verkado::RewriteResult r = verkado::RewriteFile(file, scratchName, R::kSize, bytes, newMode);
  if (r.Ok()) return 0;
  // The failed step picks the message; the returned code comes from RewriteFile.
  if (r.failed == verkado::RewriteStep::Replace)
    std::cerr << "sdbtool: " << file << " kann nicht ersetzt werden\n";
  else
    std::cerr << "sdbtool: " << scratchName << " kann nicht angelegt werden\n";
  return r.code;
}

// One row per record kind: dump and load are Dump and Load instantiated for that record type.
struct Kind {
  const char* name;
  int (*dump)(const std::string&);
  int (*load)(const std::string&, bool allowEmpty);
};

template <class R> constexpr Kind Entry(const char* name) { return {name, &Dump<R>, &Load<R>}; }

constexpr Kind kKinds[] = {
    Entry<verkado::ArticleRecord>("article"),
    Entry<verkado::BasketRecord>("basket"),
    Entry<verkado::CashBookRecord>("cashbook"),
    Entry<verkado::LegacyCashBookRecord>("legacycashbook"),
    Entry<verkado::UserRecord>("user"),
    Entry<verkado::TimeRecord>("time"),
    Entry<verkado::UserTurnoverRecord>("turnover"),
    Entry<verkado::CustomerRecord>("customer"),
    Entry<verkado::MessageRecord>("message"),
    Entry<verkado::ReportLineRecord>("reportline"),
    Entry<verkado::SupplierRecord>("supplier"),
};

// Returns 2 so callers can return its result as the exit code.
int Usage(std::ostream& out = std::cerr) {
  out << "Aufruf: sdbtool dump KIND DATEI\n"
               "       sdbtool load [--allow-empty] KIND DATEI < JSON-ZEILEN\n"
               "dump:  ein JSON-Objekt je Datensatz; endet die Datei mit einem unvollstaendigen\n"
               "       Datensatz, meldet dump das und endet mit 3.\n"
               "load:  schreibt DATEI neu aus den Zeilen; eine fehlerhafte Zeile aendert nichts.\n"
               "       Eine Eingabe ohne Datensatz aendert nichts, ausser mit --allow-empty:\n"
               "       dann wird DATEI geleert.\n"
               "KIND:";
  for (const Kind& k : kKinds) out << ' ' << k.name;
  out << '\n';
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // Help is given only when it is the sole argument.
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    Usage(std::cout);
    return 0;
  }
  bool allowEmpty = false;
  // --allow-empty is recognised only as the second of exactly four arguments, right after load; it
  // is then removed so the usual three-argument form follows.
  if (args.size() == 4 && args[0] == "load" && args[1] == "--allow-empty") {
    allowEmpty = true;
    args.erase(args.begin() + 1);
  }
  if (args.size() != 3) return Usage();
  const std::string command = args[0], kind = args[1], file = args[2];
  // An unknown kind falls out of the loop to usage; a known kind with a command other than dump or
  // load also gets usage.
  for (const Kind& k : kKinds) {
    if (kind != k.name) continue;
    try {
      if (command == "dump") return k.dump(file);
      if (command == "load") return k.load(file, allowEmpty);
      return Usage();
    } catch (const dos::IoError& e) {
      std::cerr << dos::RunTimeErrorText(e) << '\n';
      return e.code;
    }
  }
  return Usage();
}
