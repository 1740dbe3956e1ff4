// The configuration unit: "verkado.ini" tested, written with its defaults and
// read key by key from fixed character positions of its lines.
#include "common/filenames.h"
#include "common/config.h"

#include <algorithm>
#include <optional>

#include "common/rewrite.h"
#include "platform/console.h"
#include "platform/files.h"

namespace verkado {
namespace {

// Characters first..last (1-based) of the last line that begins with prefix,
// shorter when that line ends earlier; nothing when no line matches.
std::optional<std::string_view> LastValue(ConfigLines lines, std::string_view prefix,
                                          size_t first, size_t last) {
  std::optional<std::string_view> value;
  for (const std::string& line : lines) {
    if (!std::string_view(line).starts_with(prefix)) continue;
    std::string_view v(line);
    v = first - 1 < v.size() ? v.substr(first - 1, last - first + 1) : std::string_view{};
    value = v;
  }
  return value;
}

// A decimal integer after leading blanks; anything that is not entirely a
// number counts as 0.
int NumberValue(std::string_view text) {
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
  int n = 0;
  for (size_t i = 0; i < defaults.size(); ++i) {
    const char c = i < text.size() && text[i] >= '0' && text[i] <= '9' ? text[i] : defaults[i];
    n = n * 10 + (c - '0');
  }
  return n;
}

struct NumberKey {
  std::string_view prefix;
  size_t first, last;
  int fallback;
};

int Number(ConfigLines lines, const NumberKey& k) {
  const auto v = LastValue(lines, k.prefix, k.first, k.last);
  return v ? NumberValue(*v) : k.fallback;
}

struct DigitKey {
  std::string_view prefix;
  size_t first;
  std::string_view defaults;  // one default digit per position
  int fallback;
};

int Digits(ConfigLines lines, const DigitKey& k) {
  const auto v = LastValue(lines, k.prefix, k.first, k.first + k.defaults.size() - 1);
  return v ? DigitValue(*v, k.defaults) : k.fallback;
}

// A yes/no key: on only for exactly "ein", or off only for exactly "aus".
struct SwitchKey {
  std::string_view prefix;
  size_t first;
  std::string_view word;
  bool wordMeans;
};

bool Switch(ConfigLines lines, const SwitchKey& k, bool current) {
  const auto v = LastValue(lines, k.prefix, k.first, k.first + 2);
  if (!v) return current;
  return *v == k.word ? k.wordMeans : !k.wordMeans;
}

constexpr SwitchKey kRabatt{"rabatt", 8, "ein", true};
constexpr SwitchKey kLogo{"logo", 6, "ein", true};
constexpr SwitchKey kSpiegeldisk{"spiegeldisk", 13, "ein", true};
constexpr SwitchKey kDruckfunktion{"druckf", 15, "ein", true};
constexpr SwitchKey kAbschluss{"abschl", 11, "ein", true};
constexpr SwitchKey kKundendatenbank{"kundendatenbank", 17, "ein", true};
constexpr SwitchKey kBarcodemodus{"barcodemodus", 14, "ein", true};
constexpr SwitchKey kBarcodeautoeinzel{"barcodeautoeinzel", 19, "ein", true};
constexpr SwitchKey kOptimierung{"optim", 13, "aus", false};
constexpr SwitchKey kTagesabschluss{"tages", 16, "aus", false};
constexpr SwitchKey kLivesuche{"lives", 11, "aus", false};
constexpr SwitchKey kWarenwirtschaft{"warenw", 17, "aus", false};
constexpr SwitchKey kSchublade{"schub", 11, "aus", false};

std::string TextOf(ConfigLines lines, std::string_view prefix, size_t first, size_t last,
                   std::string_view current) {
  const auto v = LastValue(lines, prefix, first, last);
  return std::string(v ? *v : current);
}

}  // namespace

std::vector<std::string> DefaultConfigLines() {
  return {
      "version=2.0  [Verkado Kassensystem - Verkado Software]",
      "farbe=standard         [b/w]",
      "betrag=DM              [EUR]",
      "rabatt=ein             [aus]",
      "maximalrabatt=15%      [01-99]",
      "bildschirmschoner=10   [00-59]",
      "wechselgeld=05         [02-25]",
      "druckfunktion=ein      [aus]",
      "druckerport=LPT1       [LPT2/3/COM1/2]",
      "livesuche=ein          [aus]",
      "optimierung=ein        [aus]",
      "abschluss=aus          [ein]",
      "spiegeldisk=aus        [ein]",
      "warenwirtschaft=ein    [aus]",
      "barcodemodus=aus       [ein]",
      "barcodeautoreturn=00   [00-15]",
      "barcodeautoeinzel=aus  [ein]",
      "kundendatenbank=ein    [aus]",
      "logo=ein               [aus]",
      "lowmwst=07%            [00-25]",
      "highmwst=16%           [00-25]",
      "schublade=aus          [ein]",
      "anschluss=COM2         [COM1]",
      "tagesabschluss=aus     [ein]",
      "geburtstagsmail=7      [0-7]",
  };
}

bool ConfigExists() {
  // A directory of that name opens too, but cannot be read as lines.
  if (!dos::FileExists(files::kConfig)) return false;
  dos::TextFile f;
  if (!f.OpenRead(files::kConfig)) return false;
  f.Close();
  return dos::FileSize(files::kConfig) > 0;
}

bool WriteDefaultConfig() {
  std::string text;
  for (const std::string& line : DefaultConfigLines()) text += line + "\r\n";
  // Through a scratch file: a full disk leaves the old file, never a
  // half-written one that would later pass as a valid configuration.
  const bool written = RewriteTextFile(files::kConfig, files::kConfigScratch, text);
  if (!written) platform::Write(kConfigWriteErrorText);
  return written;
}

std::vector<std::string> ReadConfigLines() {
  std::vector<std::string> lines;
  dos::TextFile f;
  if (!dos::FileExists(files::kConfig) || !f.OpenRead(files::kConfig)) return lines;
  std::string line;
  while (f.ReadLine(line, 255)) lines.push_back(line);
  f.Close();
  return lines;
}

std::string KassenidFrom(ConfigLines lines) {
  const auto v = LastValue(lines, "kassenid=", 10, 255);
  if (!v) return "";
  const size_t first = v->find_first_not_of(' ');
  if (first == std::string_view::npos) return "";
  return std::string(v->substr(first, v->find_last_not_of(' ') - first + 1));
}

int MaximalrabattFrom(ConfigLines lines) {
  const int v = Number(lines, {"maxim", 15, 16, 15});
  // A limit below 1 would leave the discount dialogue no valid entry.
  if (v <= 0) return 15;
  return v >= 100 ? 99 : v;
}

int WechselgeldFrom(ConfigLines lines) {
  const int v = Number(lines, {"wechs", 13, 14, 2});
  return v < 2 ? 2 : v > 25 ? 25 : v;
}

int BarcodeautoreturnFrom(ConfigLines lines) {
  const int v = Number(lines, {"barcodeautoreturn", 19, 20, 0});
  return v < 0 ? 0 : v > 15 ? 15 : v;
}

int BildschirmschonerFrom(ConfigLines lines) {
  const int v = Digits(lines, {"bilds", 19, "10", 0});
  return v <= 0 ? 0 : v >= 60 ? 59 : v;
}

int LowmwstFrom(ConfigLines lines) {
  const int v = Digits(lines, {"lowmw", 9, "00", 7});
  return v <= 0 || v > 50 ? 7 : v;
}

int HighmwstFrom(ConfigLines lines) {
  const int v = Digits(lines, {"highm", 10, "00", 16});
  return v <= 0 || v > 50 ? 16 : v;
}

int GeburtstagsmailFrom(ConfigLines lines) {
  const int v = Digits(lines, {"gebur", 17, "0", 0});
  return v <= 0 ? 0 : v > 7 ? 7 : v;
}

Currency BetragFrom(ConfigLines lines) {
  const auto v = LastValue(lines, "betra", 8, 8);
  return !v || *v == "D" ? Currency::DM : Currency::EUR;
}

ColourScheme FarbeFrom(ConfigLines lines, ColourScheme current) {
  const auto v = LastValue(lines, "farbe", 7, 7);
  if (!v) return current;
  return *v == "s" ? ColourScheme::Standard : ColourScheme::BlackWhite;
}

std::string DruckerportFrom(ConfigLines lines, std::string_view current) {
  return TextOf(lines, "drucke", 13, 16, current);
}
std::string AnschlussFrom(ConfigLines lines, std::string_view current) {
  return TextOf(lines, "anschl", 11, 14, current);
}

bool RabattFrom(ConfigLines l, bool c) { return Switch(l, kRabatt, c); }
bool LogoFrom(ConfigLines l, bool c) { return Switch(l, kLogo, c); }
bool SpiegeldiskFrom(ConfigLines l, bool c) { return Switch(l, kSpiegeldisk, c); }
bool DruckfunktionFrom(ConfigLines l, bool c) { return Switch(l, kDruckfunktion, c); }
bool AbschlussFrom(ConfigLines l, bool c) { return Switch(l, kAbschluss, c); }
bool KundendatenbankFrom(ConfigLines l, bool c) { return Switch(l, kKundendatenbank, c); }
bool BarcodemodusFrom(ConfigLines l, bool c) { return Switch(l, kBarcodemodus, c); }
bool BarcodeautoeinzelFrom(ConfigLines l, bool c) { return Switch(l, kBarcodeautoeinzel, c); }
bool OptimierungFrom(ConfigLines l, bool c) { return Switch(l, kOptimierung, c); }
bool TagesabschlussFrom(ConfigLines l, bool c) { return Switch(l, kTagesabschluss, c); }
bool LivesucheFrom(ConfigLines l, bool c) { return Switch(l, kLivesuche, c); }
bool WarenwirtschaftFrom(ConfigLines l, bool c) { return Switch(l, kWarenwirtschaft, c); }
bool SchubladeFrom(ConfigLines l, bool c) { return Switch(l, kSchublade, c); }

namespace {

// The text after "key=" up to the end of the line or a bracketed comment,
// without its outer blanks.
std::optional<std::string> OwnValue(ConfigLines lines, std::string_view keyWithEquals) {
  const auto v = LastValue(lines, keyWithEquals, keyWithEquals.size() + 1, 255);
  if (!v) return std::nullopt;
  std::string_view text = v->substr(0, v->find('['));
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return std::string();
  text = text.substr(first, text.find_last_not_of(' ') - first + 1);
  return std::string(text);
}

std::optional<int> WholeNumber(std::string_view text, int low, int high) {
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
  const size_t comma = text.find(',');
  if (comma == std::string_view::npos) return;
  // The printer counts in steps of 2 ms up to 255 steps.
  const auto on = WholeNumber(text.substr(0, comma), 2, 510);
  const auto off = WholeNumber(text.substr(comma + 1), 2, 510);
  if (!on || !off) return;
  p.pulseOnMs = *on;
  p.pulseOffMs = *off;
}

}  // namespace

std::string SicherungFrom(ConfigLines lines) { return OwnValue(lines, "sicherung=").value_or(""); }

std::vector<std::string> OtherConfigLines(ConfigLines lines) {
  static constexpr std::string_view kPrefixes[] = {
      "version", "farbe", "betra", "rabatt", "maxim", "bilds", "wechs", "druckf", "drucke",
      "lives", "optim", "abschl", "spiegeldisk", "warenw", "barcodemodus", "barcodeautoreturn",
      "barcodeautoeinzel", "kundendatenbank", "logo", "lowmw", "highm", "schub", "anschl", "tages", "gebur"};
  std::vector<std::string> other;
  for (const std::string& line : lines) {
    const auto taken = [&](std::string_view prefix) { return line.starts_with(prefix); };
    if (!line.empty() && std::none_of(std::begin(kPrefixes), std::end(kPrefixes), taken)) other.push_back(line);
  }
  return other;
}

ReceiptPrinter BondruckerFrom(ConfigLines lines) {
  ReceiptPrinter p;
  if (const auto v = OwnValue(lines, "bondrucker=")) p.kind = *v == "escpos" ? PrinterKind::EscPos : PrinterKind::Text;
  if (const auto v = OwnValue(lines, "bondrucker_tabelle="))
    p.table = WholeNumber(*v, 0, 255).value_or(p.table);
  if (const auto v = OwnValue(lines, "bondrucker_breite="))
    p.width = WholeNumber(*v, 20, 255).value_or(p.width);
  if (const auto v = OwnValue(lines, "bondrucker_schnitt="))
    p.cut = *v == "teil" ? PaperCut::Partial : *v == "kein" ? PaperCut::None : PaperCut::Full;
  if (const auto v = OwnValue(lines, "bondrucker_schublade=")) p.drawerPin = *v == "2" ? 2 : *v == "5" ? 5 : 0;
  if (const auto v = OwnValue(lines, "bondrucker_puls=")) ReadPulse(*v, p);
  return p;
}

ReceiptPrinter ReadBondrucker() { return BondruckerFrom(ReadConfigLines()); }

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
  s.farbe = FarbeFrom(lines, s.farbe);
  s.betrag = BetragFrom(lines);
  s.rabatt = RabattFrom(lines, s.rabatt);
  s.maximalrabatt = MaximalrabattFrom(lines);
  s.bildschirmschoner = BildschirmschonerFrom(lines);
  s.wechselgeld = WechselgeldFrom(lines);
  s.druckfunktion = DruckfunktionFrom(lines, s.druckfunktion);
  s.druckerport = DruckerportFrom(lines, s.druckerport);
  s.livesuche = LivesucheFrom(lines, s.livesuche);
  s.optimierung = OptimierungFrom(lines, s.optimierung);
  s.abschluss = AbschlussFrom(lines, s.abschluss);
  s.spiegeldisk = SpiegeldiskFrom(lines, s.spiegeldisk);
  s.warenwirtschaft = WarenwirtschaftFrom(lines, s.warenwirtschaft);
  s.barcodemodus = BarcodemodusFrom(lines, s.barcodemodus);
  s.barcodeautoreturn = BarcodeautoreturnFrom(lines);
  s.barcodeautoeinzel = BarcodeautoeinzelFrom(lines, s.barcodeautoeinzel);
  s.kundendatenbank = KundendatenbankFrom(lines, s.kundendatenbank);
  s.logo = LogoFrom(lines, s.logo);
  s.lowmwst = LowmwstFrom(lines);
  s.highmwst = HighmwstFrom(lines);
  s.schublade = SchubladeFrom(lines, s.schublade);
  s.anschluss = AnschlussFrom(lines, s.anschluss);
  s.tagesabschluss = TagesabschlussFrom(lines, s.tagesabschluss);
  s.geburtstagsmail = GeburtstagsmailFrom(lines);
  s.bondrucker = BondruckerFrom(lines);
  s.currencyText = s.betrag == Currency::DM ? "DM " : "EUR";
  ApplyColourScheme(s);
}

void ReadSettings(Settings& s) { SettingsFromLines(ReadConfigLines(), s); }

}  // namespace verkado
