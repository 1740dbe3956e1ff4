// The configuration unit: the table of the keys of "verkado.ini", the file
// tested, written with its defaults and read from fixed character positions.
#include "common/filenames.h"
#include "common/config.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <utility>

#include "common/rewrite.h"
#include "platform/files.h"

namespace verkado {
namespace {

// Characters first..last (1-based) of the last line that begins with prefix,
// shorter when that line ends earlier; nothing when no line matches.
std::optional<std::string_view> LastValue(ConfigLines lines, std::string_view prefix,
                                          size_t first, size_t last) {
  // Each matching line overwrites the value, so the last one wins: with "rabatt=ein" and later
  // "rabatt=aus", prefix "rabatt" and characters 8..10, the result is "aus".
  std::optional<std::string_view> value;
  for (const std::string& line : lines) {
    if (!std::string_view(line).starts_with(prefix)) continue;
    std::string_view v(line);
    // A matching line that ends before `first` still yields a value, the empty one, not nothing.
    // `substr` cuts the count at the line's end.
    v = first - 1 < v.size() ? v.substr(first - 1, last - first + 1) : std::string_view{};
    value = v;
  }
  return value;
}

// A decimal integer after leading blanks; anything that is not entirely a
// number counts as 0.
int NumberValue(std::string_view text) {
  // Trailing blanks count as non-digits: a two-character value "5 " gives 0, while "05" gives 5. A
  // lone sign, or blanks only, gives 0 too.
  size_t i = text.find_first_not_of(' ');
  if (i == std::string_view::npos) return 0;
  bool negative = false;
  if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';
  if (i == text.size()) return 0;
  int n = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return 0;
    n = n * 10 + (text[i] - '0');
  }
  return negative ? -n : n;
}

// Each position on its own: a digit stays, anything else (or a position past
// the end of the line) becomes its default digit.
int DigitValue(std::string_view text, std::string_view defaults) {
  // The text is read only as far as `defaults` reaches, so `defaults` sets the width. With
  // defaults "10", text "3x" gives '3' then the default '0', which is 30. An empty text gives the
  // defaults themselves: 10.
  int n = 0;
  for (size_t i = 0; i < defaults.size(); ++i) {
    const char c = i < text.size() && text[i] >= '0' && text[i] <= '9' ? text[i] : defaults[i];
    n = n * 10 + (c - '0');
  }
  return n;
}

// Characters from the start of k's value (first .. first+count-1 of the line,
// 1-based) of k's last line; nothing when no line is k's.
std::optional<std::string_view> ValueOf(const SettingKey& k, ConfigLines lines, size_t count) {
  // The value's position comes from the key's length, not from the match prefix. For "betrag=EUR",
  // prefix "betra" matches and first = 6 + 2 = 8, the 'E'.
  const size_t first = k.key.size() + 2;
  return LastValue(lines, k.prefix, first, first + count - 1);
}

// A number in the value's first `count` characters; `fallback` without a line.
int Number(const SettingKey& k, ConfigLines lines, size_t count, int fallback) {
  // `fallback` applies only when no line matches. A line that is there but unreadable gives 0,
  // which each reader then maps to its own default or range.
  const auto v = ValueOf(k, lines, count);
  return v ? NumberValue(*v) : fallback;
}

int Digits(const SettingKey& k, ConfigLines lines, std::string_view defaults, int fallback) {
  // A line that is there is always read digit by digit; `fallback` is used only when no line
  // matches.
  const auto v = ValueOf(k, lines, defaults.size());
  return v ? DigitValue(*v, defaults) : fallback;
}

// A yes/no key: `word` ("ein" or "aus") means `wordMeans`, anything else the
// opposite; without a line it stays.
bool Switch(const SettingKey& k, ConfigLines lines, std::string_view word, bool wordMeans,
            bool current) {
  // Only the first three characters are compared, case-sensitively. With ReadOn, "EIN" or an empty
  // value means off; with ReadOff, anything but "aus" means on.
  const auto v = ValueOf(k, lines, 3);
  if (!v) return current;
  return *v == word ? wordMeans : !wordMeans;
}

std::string TextOf(const SettingKey& k, ConfigLines lines, size_t count, std::string_view current) {
  // The value is taken as written, blanks included and not trimmed. A shorter line gives a shorter
  // text, such as "COM" from "anschluss=COM".
  const auto v = ValueOf(k, lines, count);
  return std::string(v ? *v : current);
}

// The text after "key=" up to the end of the line or a bracketed comment,
// without its outer blanks.
std::optional<std::string> OwnValue(const SettingKey& k, ConfigLines lines) {
  // A key whose value holds only blanks (or only a bracketed comment) gives an empty string, which
  // is present, not nothing. For example, "bondrucker_breite= 48 [Zeichen]" gives "48".
  const auto v = ValueOf(k, lines, 255);
  if (!v) return std::nullopt;
  std::string_view text = v->substr(0, v->find('['));
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return std::string();
  text = text.substr(first, text.find_last_not_of(' ') - first + 1);
  return std::string(text);
}

std::optional<int> WholeNumber(std::string_view text, int low, int high) {
  // At most four digits, so the value fits in an int before the range check. Signs and blanks are
  // refused: "0048" gives 48, while "+48" and " 48" give nothing.
  if (text.empty() || text.size() > 4) return std::nullopt;
  int n = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  if (n < low || n > high) return std::nullopt;
  return n;
}

void ReadPulse(std::string_view text, ReceiptPrinter& p) {
  // Both halves must be valid, or neither is taken. "100,200" sets 100 ms on and 200 ms off; "100"
  // or "1,200" leaves the printer as it was.
  const size_t comma = text.find(',');
  if (comma == std::string_view::npos) return;
  // The printer counts in steps of 2 ms up to 255 steps.
  const auto on = WholeNumber(text.substr(0, comma), 2, 510);
  const auto off = WholeNumber(text.substr(comma + 1), 2, 510);
  if (!on || !off) return;
  p.pulseOnMs = *on;
  p.pulseOffMs = *off;
}

int Clamp(int v, int low, int high) { return v < low ? low : v > high ? high : v; }

// The readers of the table's columns, one per kind of value.
template <bool Settings::*M>
void ReadOn(const SettingKey& k, ConfigLines l, Settings& s) {
  // One instantiation for each member, so each table entry names its member at compile time.
  // ReadOn leaves the member as it was when the key has no line.
  s.*M = Switch(k, l, "ein", true, s.*M);
}
template <bool Settings::*M>
void ReadOff(const SettingKey& k, ConfigLines l, Settings& s) {
  s.*M = Switch(k, l, "aus", false, s.*M);
}
template <bool Settings::*M>
std::string OnOffText(const Settings& s, const SettingChange&) {
  // The words written back are the ones the readers test for, so a value shown and saved reads
  // back the same.
  return s.*M ? "ein" : "aus";
}
template <int Settings::*M>
std::string NumberText(const Settings& s, const SettingChange& c) {
  // Padding and the percent sign come from the key's change description, not from the member.
  return SettingNumberText(c.digits, c.percent, s.*M);
}
template <std::string Settings::*M>
std::string PlainText(const Settings& s, const SettingChange&) {
  return s.*M;
}

constexpr SettingChange kFixed{SettingKind::Fixed};
constexpr SettingChange kSwitch{SettingKind::Switch};
constexpr SettingChange kNotShown{};

// The range given here is kept apart from the clamp in the key's reader. For example,
// maximalrabatt is read as 1..99 but carries Numbers(1, 50, 2, true).
constexpr SettingChange Numbers(int minimum, int maximum, int digits, bool percent) {
  return {SettingKind::Number, {}, {}, 'X', minimum, maximum, digits, percent};
}

// The default-constructed printer: its member values are what the bondrucker keys fall back to.
constexpr ReceiptPrinter kPrinter{};

// The keys: how each is matched, written new, read, shown and changed.
const SettingKey kKeys[] = {
    {"version", "version", "version=2.0  [Verkado Kassensystem - Verkado Software]", nullptr, nullptr,
     "Gibt die Version von Verkado an, f\x81r die diese Einstellungen gelten.", kFixed, "2.02"},
    {"farbe", "farbe", "farbe=standard         [b/w]",
     [](const SettingKey& k, ConfigLines l, Settings& s) {
       // Only the first character counts: "s" is the colour scheme, anything else (including "S")
       // is black and white. A missing line keeps the current scheme.
       if (const auto v = ValueOf(k, l, 1)) s.farbe = *v == "s" ? ColourScheme::Standard : ColourScheme::BlackWhite;
     },
     [](const Settings& s, const SettingChange&) -> std::string {
       return s.farbe == ColourScheme::Standard ? "standard" : "b/w";
     },
     "Bestimmt das Aussehen des Bildschirmes: Farbe oder Schwarz/Weiss",
     {SettingKind::ChoiceOfTwo, {"[ ] Farbe (standard)", "[ ] Schwarz/Wei\xe1 (b/w)"}, {"standard", "b/w"}, 'X'}},
    {"betrag", "betra", "betrag=DM              [EUR]",
     [](const SettingKey& k, ConfigLines l, Settings& s) {
       // Unlike farbe, a missing line also means DM. Only a first character 'D' is DM, so "EUR"
       // and "dm" both give EUR.
       const auto v = ValueOf(k, l, 1);
       s.betrag = !v || *v == "D" ? Currency::DM : Currency::EUR;
     },
     [](const Settings& s, const SettingChange&) -> std::string { return s.betrag == Currency::DM ? "DM" : "EUR"; },
     "Bestimmt die W\x84hrung aller Betr\x84ge in Verkado: DM oder EUR",
     {SettingKind::ChoiceOfTwo, {"[ ] DM  ", "[ ] EURO"}, {"DM", "EUR"}, 'X'}},
    {"rabatt", "rabatt", "rabatt=ein             [aus]", ReadOn<&Settings::rabatt>, OnOffText<&Settings::rabatt>,
     "Schaltet die Abfrage des Rabattes ein oder aus.", kSwitch},
    {"maximalrabatt", "maxim", "maximalrabatt=15%      [01-99]",
     [](const SettingKey& k, ConfigLines l, Settings& s) {
       // Two characters are read. "15%" gives 15, but "5%" reads as "5%", which gives 0 and so
       // becomes 15. "-3" is also 15.
       const int v = Number(k, l, 2, 15);
       // A limit below 1 would leave the discount dialogue no valid entry.
       s.maximalrabatt = v <= 0 ? 15 : v >= 100 ? 99 : v;
     },
     NumberText<&Settings::maximalrabatt>,
     "Bestimmt, welcher h\x94" "chste Rabatt mit Verkado gegeben werden kann.", Numbers(1, 50, 2, true)},
    {"bildschirmschoner", "bilds", "bildschirmschoner=10   [00-59]",
     [](const SettingKey& k, ConfigLines l, Settings& s) {
       // Missing line: 0. A single digit followed by a blank takes the default digit in second
       // place: "5 " gives 50. The value is then capped at 59.
       const int v = Digits(k, l, "10", 0);
       s.bildschirmschoner = v <= 0 ? 0 : v >= 60 ? 59 : v;
     },
     NumberText<&Settings::bildschirmschoner>, "Gibt an, nach wieviel Minuten der Bildschirmschoner aktiv wird.",
     Numbers(0, 15, 2, false)},
    {"wechselgeld", "wechs", "wechselgeld=05         [02-25]",
     [](const SettingKey& k, ConfigLines l, Settings& s) { s.wechselgeld = Clamp(Number(k, l, 2, 2), 2, 25); },
     NumberText<&Settings::wechselgeld>, "Bestimmt die Dauer der Wechselgeldanzeige.", Numbers(1, 15, 2, false)},
    {"druckfunktion", "druckf", "druckfunktion=ein      [aus]", ReadOn<&Settings::druckfunktion>,
     OnOffText<&Settings::druckfunktion>, "Dient dem Ein-/Ausschalten des automatischen Belegdruckes.", kSwitch},
    {"druckerport", "drucke", "druckerport=LPT1       [LPT2/3/COM1/2]",
     [](const SettingKey& k, ConfigLines l, Settings& s) { s.druckerport = TextOf(k, l, 4, s.druckerport); },
     PlainText<&Settings::druckerport>, "Bestimmt den Port, an dem der Belegdrucker angeschlossen ist.",
     {SettingKind::ChoiceOfFour, {"[ ] LPT1", "[ ] LPT2", "[ ] COM1", "[ ] COM2"}, {"LPT1", "LPT2", "COM1", "COM2"},
      '*'}},
    {"livesuche", "lives", "livesuche=ein          [aus]", ReadOff<&Settings::livesuche>,
     OnOffText<&Settings::livesuche>, "Schaltet das LiveSuchSystem ein oder aus.", kSwitch},
    {"optimierung", "optim", "optimierung=ein        [aus]", ReadOff<&Settings::optimierung>,
     OnOffText<&Settings::optimierung>, "Schaltet die Optimierung der Artikeldatenbank ein oder aus.", kSwitch},
    {"abschluss", "abschl", "abschluss=aus          [ein]", ReadOn<&Settings::abschluss>,
     OnOffText<&Settings::abschluss>, "Bestimmt, ob Dateien mit Umsatzdaten erstellt werden.", kSwitch},
    {"spiegeldisk", "spiegeldisk", "spiegeldisk=aus        [ein]", ReadOn<&Settings::spiegeldisk>,
     OnOffText<&Settings::spiegeldisk>, "Schaltet die Kopie der Abschlussdaten auf Laufwerk A: ein oder aus.",
     kSwitch},
    {"warenwirtschaft", "warenw", "warenwirtschaft=ein    [aus]", ReadOff<&Settings::warenwirtschaft>,
     OnOffText<&Settings::warenwirtschaft>, "Schaltet die Warenwirtschaft ein oder aus.", kSwitch},
    {"barcodemodus", "barcodemodus", "barcodemodus=aus       [ein]", ReadOn<&Settings::barcodemodus>,
     OnOffText<&Settings::barcodemodus>, "Schaltet den Barcodemodus ein oder aus.", kSwitch},
    {"barcodeautoreturn", "barcodeautoreturn", "barcodeautoreturn=00   [00-15]",
     [](const SettingKey& k, ConfigLines l, Settings& s) {
       // A sign is read: "-5" becomes 0 and "20" becomes 15. A missing line gives 0.
       s.barcodeautoreturn = Clamp(Number(k, l, 2, 0), 0, 15);
     },
     NumberText<&Settings::barcodeautoreturn>, "Bestimmt die Stellenzahl der Barcodes.", Numbers(0, 15, 2, false)},
    {"barcodeautoeinzel", "barcodeautoeinzel", "barcodeautoeinzel=aus  [ein]", ReadOn<&Settings::barcodeautoeinzel>,
     OnOffText<&Settings::barcodeautoeinzel>, "Schaltet die 1-St\x81" "ck-Automatik ein oder aus.", kSwitch},
    {"kundendatenbank", "kundendatenbank", "kundendatenbank=ein    [aus]", ReadOn<&Settings::kundendatenbank>,
     OnOffText<&Settings::kundendatenbank>, "Schaltet die Kundendatenabfrage nach dem Kauf ein oder aus.", kSwitch},
    {"logo", "logo", "logo=ein               [aus]", ReadOn<&Settings::logo>, OnOffText<&Settings::logo>,
     "Bestimmt, ob das Startlogo angezeigt werden soll oder nicht.", kSwitch},
    {"lowmwst", "lowmw", "lowmwst=07%            [00-25]",
     [](const SettingKey& k, ConfigLines l, Settings& s) {
       // The percent sign is not a digit, so "7%" reads as 70. That is over 50, which falls back
       // to 7; "07%" gives 7 as written.
       const int v = Digits(k, l, "00", 7);
       s.lowmwst = v <= 0 || v > 50 ? 7 : v;
     },
     NumberText<&Settings::lowmwst>, "Bestimmt die H\x94he des erm\x84\xe1igten Steuersatzes in Prozent.",
     Numbers(1, 25, 2, true)},
    {"highmwst", "highm", "highmwst=16%           [00-25]",
     [](const SettingKey& k, ConfigLines l, Settings& s) {
       // The same as lowmwst: "16%" gives 16, but "9%" reads as 90 and so falls back to 16. A
       // missing line or "00" also gives 16.
       const int v = Digits(k, l, "00", 16);
       s.highmwst = v <= 0 || v > 50 ? 16 : v;
     },
     NumberText<&Settings::highmwst>, "Bestimmt die H\x94he des normalen Steuersatzes in Prozent.",
     Numbers(1, 35, 2, true)},
    {"schublade", "schub", "schublade=aus          [ein]", ReadOff<&Settings::schublade>,
     OnOffText<&Settings::schublade>, "Schaltet die Kassenschublade ein oder aus.", kSwitch},
    {"anschluss", "anschl", "anschluss=COM2         [COM1]",
     [](const SettingKey& k, ConfigLines l, Settings& s) { s.anschluss = TextOf(k, l, 4, s.anschluss); },
     PlainText<&Settings::anschluss>, "Bestimmt den Anschluss der Kassenschublade.",
     {SettingKind::ChoiceOfTwo, {"[ ] COM1  ", "[ ] COM2  "}, {"COM1", "COM2"}, '*'}},
    {"tagesabschluss", "tages", "tagesabschluss=aus     [ein]", ReadOff<&Settings::tagesabschluss>,
     OnOffText<&Settings::tagesabschluss>, "Schaltet die Tagesabschlussanfrage ein oder aus.", kSwitch},
    {"geburtstagsmail", "gebur", "geburtstagsmail=7      [0-7]",
     [](const SettingKey& k, ConfigLines l, Settings& s) {
       // One character: "9" is capped at 7, and a non-digit or a missing line gives 0.
       const int v = Digits(k, l, "0", 0);
       s.geburtstagsmail = v <= 0 ? 0 : v > 7 ? 7 : v;
     },
     NumberText<&Settings::geburtstagsmail>, "Schaltet die Geburtstagsvorschau (in Tagen) ein oder aus.",
     Numbers(0, 7, 1, false)},
    // The receipt printer beside "druckerport": each key matched up to its
    // "=" so that none takes another's line; a missing or unreadable value
    // keeps the printer's default.
    {"bondrucker", "bondrucker=", "",
     [](const SettingKey& k, ConfigLines l, Settings& s) {
       const auto v = OwnValue(k, l);
       // Only the exact word "escpos", after trimming, selects ESC/POS. A missing line, an empty
       // value or any other word means Text.
       s.bondrucker.kind = v && *v == "escpos" ? PrinterKind::EscPos : PrinterKind::Text;
     },
     nullptr, "", kNotShown},
    {"bondrucker_tabelle", "bondrucker_tabelle=", "",
     [](const SettingKey& k, ConfigLines l, Settings& s) {
       const auto v = OwnValue(k, l);
       // A missing line and an invalid or out-of-range value both give the default table.
       s.bondrucker.table = v ? WholeNumber(*v, 0, 255).value_or(kPrinter.table) : kPrinter.table;
     },
     nullptr, "", kNotShown},
    {"bondrucker_breite", "bondrucker_breite=", "",
     [](const SettingKey& k, ConfigLines l, Settings& s) {
       const auto v = OwnValue(k, l);
       // Widths under 20 or over 255 keep the default width.
       s.bondrucker.width = v ? WholeNumber(*v, 20, 255).value_or(kPrinter.width) : kPrinter.width;
     },
     nullptr, "", kNotShown},
    {"bondrucker_schnitt", "bondrucker_schnitt=", "",
     [](const SettingKey& k, ConfigLines l, Settings& s) {
       const auto v = OwnValue(k, l);
       // Only a missing line keeps the default cut. A present value other than "teil" or "kein",
       // even an empty one, means a full cut.
       s.bondrucker.cut = !v ? kPrinter.cut : *v == "teil" ? PaperCut::Partial : *v == "kein" ? PaperCut::None
                                                                                           : PaperCut::Full;
     },
     nullptr, "", kNotShown},
    {"bondrucker_schublade", "bondrucker_schublade=", "",
     [](const SettingKey& k, ConfigLines l, Settings& s) {
       const auto v = OwnValue(k, l);
       // Unlike the other printer keys, this one does not fall back to kPrinter. Anything but "2"
       // or "5", a missing line included, gives pin 0.
       s.bondrucker.drawerPin = v && *v == "2" ? 2 : v && *v == "5" ? 5 : 0;
     },
     nullptr, "", kNotShown},
    {"bondrucker_puls", "bondrucker_puls=", "",
     [](const SettingKey& k, ConfigLines l, Settings& s) {
       // Reset first because ReadPulse leaves the printer unchanged on a bad value. Otherwise a
       // pulse read earlier into the same Settings would survive a rejected line.
       s.bondrucker.pulseOnMs = kPrinter.pulseOnMs;
       s.bondrucker.pulseOffMs = kPrinter.pulseOffMs;
       if (const auto v = OwnValue(k, l)) ReadPulse(*v, s.bondrucker);
     },
     nullptr, "", kNotShown},
    // Read by the fiscal journal alone (KassenidFrom).
    {"kassenid", "kassenid=", "", nullptr, nullptr, "", kNotShown},
    // Read by the daily close alone (SicherungFrom).
    {"sicherung", "sicherung=", "", nullptr, nullptr, "", kNotShown},
};

// Matched by the whole key, not by prefix. Callers pass fixed names, so an unknown name can only
// come from the code itself, and it throws.
const SettingKey& KeyNamed(std::string_view key) {
  for (const SettingKey& k : kKeys)
    if (k.key == key) return k;
  throw std::logic_error("no setting " + std::string(key));
}

// The value of member M after reading only `key` over a start of `current`.
template <auto M, typename T>
T ValueFrom(std::string_view key, ConfigLines lines, T current) {
  // A fresh Settings with only member M set to `current`, then that key's reader alone. `current`
  // survives only for keys whose reader keeps the member when the key has no line.
  Settings s;
  s.*M = std::move(current);
  const SettingKey& k = KeyNamed(key);
  k.read(k, lines, s);
  return s.*M;
}

}  // namespace

// All keys, including the ones with no default line and no display.
std::span<const SettingKey> SettingKeys() { return kKeys; }

std::string SettingNumberText(int digits, bool percent, int number) {
  // Zero-padded only up to `digits` and only when not negative. (2, true, 7) gives "07%", (2,
  // false, -5) gives "-5", and 150 with 2 digits stays "150".
  std::string text = std::to_string(number);
  if (static_cast<int>(text.size()) < digits && number >= 0)
    text = std::string(static_cast<size_t>(digits) - text.size(), '0') + text;
  return percent ? text + "%" : text;
}

std::vector<std::string> DefaultConfigLines() {
  // In table order. Keys with an empty default line (the receipt printer, kassenid, sicherung) are
  // not written, and their readers fall back.
  std::vector<std::string> lines;
  for (const SettingKey& k : kKeys)
    if (!k.defaultLine.empty()) lines.emplace_back(k.defaultLine);
  return lines;
}

bool ConfigExists() {
  // A directory of that name opens too, but cannot be read as lines.
  if (!dos::FileExists(files::kConfig)) return false;
  dos::TextFile f;
  if (!f.OpenRead(files::kConfig)) return false;
  f.Close();
  // An empty file counts as missing, as every key would then fall back to its reader's default.
  return dos::FileSize(files::kConfig) > 0;
}

bool WriteDefaultConfig() {
  std::string text;
  // Each line ends in CR LF.
  for (const std::string& line : DefaultConfigLines()) text += line + "\r\n";
  // Through a scratch file: a full disk leaves the old file, never a
  // half-written one that would later pass as a valid configuration.
  return RewriteTextFile(files::kConfig, files::kConfigScratch, text);
}

std::vector<std::string> ReadConfigLines() {
  std::vector<std::string> lines;
  dos::TextFile f;
  // A missing or unopenable file gives no lines, so each reader takes its missing-line value.
  if (!dos::FileExists(files::kConfig) || !f.OpenRead(files::kConfig)) return lines;
  std::string line;
  while (f.ReadLine(line, 255)) lines.push_back(line);
  f.Close();
  return lines;
}

std::string KassenidFrom(ConfigLines lines) {
  // Trimmed of blanks at both ends but, unlike OwnValue, not cut at '['. A missing line or a blank
  // value gives "".
  const auto v = ValueOf(KeyNamed("kassenid"), lines, 255);
  const size_t first = v ? v->find_first_not_of(' ') : std::string_view::npos;
  if (first == std::string_view::npos) return "";
  return std::string(v->substr(first, v->find_last_not_of(' ') - first + 1));
}
// Through OwnValue, so a bracketed comment after the value is dropped. A missing line gives "".
std::string SicherungFrom(ConfigLines lines) { return OwnValue(KeyNamed("sicherung"), lines).value_or(""); }

// The starting value is never used: each of these readers assigns on every path, with its own
// fallback for a missing line. For example, no maximalrabatt line gives 15.
int MaximalrabattFrom(ConfigLines l) { return ValueFrom<&Settings::maximalrabatt>("maximalrabatt", l, 0); }
int WechselgeldFrom(ConfigLines l) { return ValueFrom<&Settings::wechselgeld>("wechselgeld", l, 0); }
int BarcodeautoreturnFrom(ConfigLines l) { return ValueFrom<&Settings::barcodeautoreturn>("barcodeautoreturn", l, 0); }
int BildschirmschonerFrom(ConfigLines l) { return ValueFrom<&Settings::bildschirmschoner>("bildschirmschoner", l, 0); }
int LowmwstFrom(ConfigLines l) { return ValueFrom<&Settings::lowmwst>("lowmwst", l, 0); }
int HighmwstFrom(ConfigLines l) { return ValueFrom<&Settings::highmwst>("highmwst", l, 0); }
int GeburtstagsmailFrom(ConfigLines l) { return ValueFrom<&Settings::geburtstagsmail>("geburtstagsmail", l, 0); }
// Passing DM changes nothing, as the reader also gives DM for a missing line.
Currency BetragFrom(ConfigLines l) { return ValueFrom<&Settings::betrag>("betrag", l, Currency::DM); }
// The readers from here on keep `c` when the key has no line, so `c` is the result then.
ColourScheme FarbeFrom(ConfigLines l, ColourScheme c) { return ValueFrom<&Settings::farbe>("farbe", l, c); }
std::string DruckerportFrom(ConfigLines l, std::string_view c) {
  return ValueFrom<&Settings::druckerport>("druckerport", l, std::string(c));
}
std::string AnschlussFrom(ConfigLines l, std::string_view c) {
  return ValueFrom<&Settings::anschluss>("anschluss", l, std::string(c));
}
bool RabattFrom(ConfigLines l, bool c) { return ValueFrom<&Settings::rabatt>("rabatt", l, c); }
bool LogoFrom(ConfigLines l, bool c) { return ValueFrom<&Settings::logo>("logo", l, c); }
bool SpiegeldiskFrom(ConfigLines l, bool c) { return ValueFrom<&Settings::spiegeldisk>("spiegeldisk", l, c); }
bool DruckfunktionFrom(ConfigLines l, bool c) { return ValueFrom<&Settings::druckfunktion>("druckfunktion", l, c); }
bool AbschlussFrom(ConfigLines l, bool c) { return ValueFrom<&Settings::abschluss>("abschluss", l, c); }
bool KundendatenbankFrom(ConfigLines l, bool c) {
  return ValueFrom<&Settings::kundendatenbank>("kundendatenbank", l, c);
}
bool BarcodemodusFrom(ConfigLines l, bool c) { return ValueFrom<&Settings::barcodemodus>("barcodemodus", l, c); }
bool BarcodeautoeinzelFrom(ConfigLines l, bool c) {
  return ValueFrom<&Settings::barcodeautoeinzel>("barcodeautoeinzel", l, c);
}
bool OptimierungFrom(ConfigLines l, bool c) { return ValueFrom<&Settings::optimierung>("optimierung", l, c); }
bool TagesabschlussFrom(ConfigLines l, bool c) { return ValueFrom<&Settings::tagesabschluss>("tagesabschluss", l, c); }
bool LivesucheFrom(ConfigLines l, bool c) { return ValueFrom<&Settings::livesuche>("livesuche", l, c); }
bool WarenwirtschaftFrom(ConfigLines l, bool c) {
  return ValueFrom<&Settings::warenwirtschaft>("warenwirtschaft", l, c);
}
bool SchubladeFrom(ConfigLines l, bool c) { return ValueFrom<&Settings::schublade>("schublade", l, c); }

// Non-empty lines that no shown key claims by prefix. Matching is by prefix alone, so "maximum=3"
// is claimed by maximalrabatt's "maxim". Lines of keys whose change kind is NotShown are kept.
std::vector<std::string> OtherConfigLines(ConfigLines lines) {
  std::vector<std::string> other;
  for (const std::string& line : lines) {
    const auto taken = [&](const SettingKey& k) {
      return k.change.kind != SettingKind::NotShown && line.starts_with(k.prefix);
    };
    // Empty lines are dropped, never kept.
    if (!line.empty() && std::none_of(std::begin(kKeys), std::end(kKeys), taken)) other.push_back(line);
  }
  return other;
}

ReceiptPrinter BondruckerFrom(ConfigLines lines) {
  // A fresh Settings, so the result depends only on the lines, never on earlier values. Only the
  // keys whose names start with "bondrucker" are read; each of these has a reader.
  Settings s;
  for (const SettingKey& k : kKeys)
    if (k.key.starts_with("bondrucker")) k.read(k, lines, s);
  return s.bondrucker;
}

// Reads the file anew on each call.
ReceiptPrinter ReadBondrucker() { return BondruckerFrom(ReadConfigLines()); }

// Each of these reads the whole file again for a single value.
int ReadMaximalrabatt() { return MaximalrabattFrom(ReadConfigLines()); }
int ReadWechselgeld() { return WechselgeldFrom(ReadConfigLines()); }
int ReadBildschirmschoner() { return BildschirmschonerFrom(ReadConfigLines()); }
int ReadLowmwst() { return LowmwstFrom(ReadConfigLines()); }
int ReadHighmwst() { return HighmwstFrom(ReadConfigLines()); }
int ReadGeburtstagsmail() { return GeburtstagsmailFrom(ReadConfigLines()); }
int ReadBarcodeautoreturn() { return BarcodeautoreturnFrom(ReadConfigLines()); }
Currency ReadBetrag() { return BetragFrom(ReadConfigLines()); }
ColourScheme ReadFarbe(ColourScheme c) { return FarbeFrom(ReadConfigLines(), c); }
std::string ReadDruckerport(std::string_view c) { return DruckerportFrom(ReadConfigLines(), c); }
std::string ReadAnschluss(std::string_view c) { return AnschlussFrom(ReadConfigLines(), c); }
bool ReadRabatt(bool c) { return RabattFrom(ReadConfigLines(), c); }
bool ReadLogo(bool c) { return LogoFrom(ReadConfigLines(), c); }
bool ReadSpiegeldisk(bool c) { return SpiegeldiskFrom(ReadConfigLines(), c); }
bool ReadDruckfunktion(bool c) { return DruckfunktionFrom(ReadConfigLines(), c); }
bool ReadAbschluss(bool c) { return AbschlussFrom(ReadConfigLines(), c); }
bool ReadKundendatenbank(bool c) { return KundendatenbankFrom(ReadConfigLines(), c); }
bool ReadBarcodemodus(bool c) { return BarcodemodusFrom(ReadConfigLines(), c); }
bool ReadBarcodeautoeinzel(bool c) { return BarcodeautoeinzelFrom(ReadConfigLines(), c); }
bool ReadOptimierung(bool c) { return OptimierungFrom(ReadConfigLines(), c); }
bool ReadTagesabschluss(bool c) { return TagesabschlussFrom(ReadConfigLines(), c); }
bool ReadLivesuche(bool c) { return LivesucheFrom(ReadConfigLines(), c); }
bool ReadWarenwirtschaft(bool c) { return WarenwirtschaftFrom(ReadConfigLines(), c); }
bool ReadSchublade(bool c) { return SchubladeFrom(ReadConfigLines(), c); }

void SettingsFromLines(ConfigLines lines, Settings& s) {
  // Every key with a reader, in table order, over the values already in `s`. Keys without a line
  // keep them or take their reader's fallback.
  for (const SettingKey& k : kKeys)
    if (k.read) k.read(k, lines, s);
  // "DM " is padded to three characters, like "EUR".
  s.currencyText = s.betrag == Currency::DM ? "DM " : "EUR";
  // After all keys are read, so the colour scheme read from farbe is the one applied.
  ApplyColourScheme(s);
}

// A missing or unreadable file leaves every key to its missing-line rule.
void ReadSettings(Settings& s) { SettingsFromLines(ReadConfigLines(), s); }

}  // namespace verkado
