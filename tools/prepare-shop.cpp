// Prepares a shop directory for the till: the link to the program, the
// graphics marker, help and advertising texts; with --demo also demo data.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/config.h"
#include "common/filenames.h"
#include "common/records.h"
#include "common/users.h"
#include "platform/files.h"
#include "platform/cp437.h"
#include "platform/private_files.h"

namespace fs = std::filesystem;
using namespace verkado;

namespace {

// Looks for an executable Verkado beside this tool, then in the pos directory next to the tool's
// directory; the first one access accepts wins, and an empty path means none. If /proc/self/exe
// can't be read, dir is empty and both candidates become relative to the current directory, which
// main has by then set to the shop.
fs::path FindTill() {
  std::error_code error;
  const fs::path dir = fs::read_symlink("/proc/self/exe", error).parent_path();
  for (const fs::path& candidate : {dir / "Verkado", dir.parent_path() / "pos" / "Verkado"}) {
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

// Text files of the shop are code page 437 with CR LF; existing ones are kept.
void WriteTextOnce(std::string_view name, const std::vector<std::string>& lines) {
  // An existing file is never overwritten and no message is given; a failed create is reported but
  // does not stop main, which gets no result.
  if (dos::FileExists(name)) return;
  dos::TextFile file;
  if (!file.Create(name)) {
    std::fprintf(stderr, "prepare-shop: %s kann nicht geschrieben werden.\n", std::string(name).c_str());
    return;
  }
  for (const std::string& line : lines) file.WriteLine(line);
  file.Close();
}

// Lines of HILFE.TXT, written as they stand; the escapes are already code page 437 bytes.
const std::vector<std::string> kHelp = {
    "Verkado - die Tasten der Kasse",
    "",
    "F1        diese Hilfe",
    "F2        Anmelden (Name aus der Liste w\x84hlen, Code eingeben)",
    "F3        Abmelden",
    "F4        Kunde (Kasse) oder Lieferant (Bestellung) w\x84hlen",
    "F5        Abschluss: Kassieren oder Bestellen",
    "F6        heutiger Umsatz und Arbeitszeit ein/aus",
    "F7        eine Zeile des Warenkorbs stornieren",
    "F8        Rabatt-Abfrage ein/aus (Anzeige R)",
    "F9        Anzahl-Abfrage ein/aus (Anzeige S)",
    "F10       Programm beenden",
    "Strg+F1   Nachricht schreiben",
    "Strg+F2   Nachrichten lesen",
    "Strg+F7   ganzen Beleg stornieren",
    "Strg+F10  Programm beenden und Setup starten",
    "Pfeil auf/ab  Warenkorb bl\x84ttern",
    "",
    "Artikel: Artikelnummer oder den Anfang des Namens eingeben, Eingabe.",
    "Mit barcodemodus=ein (Scanner) gilt eine Eingabe als Artikelnummer und",
    "ein Name beginnt mit #; mit barcodemodus=aus ist es umgekehrt.",
    "Tab verwirft die Eingabe.",
    "Strichcodes: die Nummer wird so gesucht, wie der Scanner sie sendet (EAN-13:",
    "13 Ziffern mit Pr\x81" "fziffer); mit barcodeautoreturn=13 wirkt die 13. Ziffer",
    "wie die Eingabetaste.",
    "",
    "Diese Hilfe: Pfeil auf/ab bl\x84ttert, Esc schlie\xe1t sie.",
};

// The demo shop runs as a shop with a bar-code scanner does: a typed or
// scanned number is an article number as it stands, a name search starts
// with "#". Everything else keeps the default file's values.
std::vector<std::string> DemoConfig() {
  // Starts from the default lines and replaces only the line starting with barcodemodus=; a
  // default without such a line comes back unchanged.
  std::vector<std::string> lines = DefaultConfigLines();
  for (std::string& line : lines) {
    if (line.starts_with("barcodemodus=")) line = "barcodemodus=ein       [aus]";
  }
  return lines;
}

const std::vector<std::string> kAdvertising = {
    "Vielen Dank f\x81r Ihren Einkauf!",
    "Montag bis Freitag 9-18 Uhr, Samstag 9-13 Uhr",
    "",
};

template <class R>
bool WriteRecords(std::string_view name, const std::vector<R>& records, unsigned mode = 0644) {
  // An existing file counts as success and keeps its content and mode; mode applies only to a file
  // created here.
  if (dos::FileExists(name)) {
    std::printf("%s besteht schon und bleibt, wie sie ist.\n", std::string(name).c_str());
    return true;
  }
  dos::RecordFile file;
  file.SetCreateMode(mode);
  // Only a failed create gives false; each record is appended encoded, in vector order.
  if (!file.Create(name, R::kSize)) return false;
  for (const R& r : records) file.Append(Encode(r));
  file.Close();
  return true;
}

std::vector<UserRecord> DemoUsers() {
  return {{"0", "Anna", "Meier", "1000"}, {"1", "Bernd", "Schulz", "2000"}, {"2", "Clara", "Becker", "3000"}};
}

// A 13-digit bar-code number with its check digit.
std::string Ean13(long long body) {
  std::string digits = std::to_string(body);
  // The body must have at most 12 digits; shorter ones get leading zeros.
  digits.insert(0, 12 - digits.size(), '0');
  int sum = 0;
  // Digits at even indexes weigh 1, at odd indexes 3.
  for (size_t i = 0; i < 12; ++i) sum += (digits[i] - '0') * (i % 2 ? 3 : 1);
  // The outer % 10 turns a sum that is a multiple of 10 into check digit 0 rather than 10.
  return digits + static_cast<char>('0' + (10 - sum % 10) % 10);
}

std::vector<ArticleRecord> DemoArticles() {
  struct Item { const char* name; int vat; double price; int stock; const char* supplier; };
  static const Item items[] = {
      {"Vollmilch 1 l", 7, 1.29, 40, "MOLKEREI"},      {"Butter 250 g", 7, 2.19, 25, "MOLKEREI"},
      {"Joghurt natur", 7, 0.79, 30, "MOLKEREI"},      {"Gouda 200 g", 7, 2.49, 15, "MOLKEREI"},
      {"Quark 500 g", 7, 1.49, 12, "MOLKEREI"},        {"Schlagsahne", 7, 0.99, 18, "MOLKEREI"},
      {"Roggenbrot", 7, 2.95, 10, "BAECKER"},          {"Br\x94tchen", 7, 0.35, 80, "BAECKER"},
      {"Brezel", 7, 0.65, 40, "BAECKER"},              {"Apfelkuchen", 7, 1.80, 8, "BAECKER"},
      {"Kaffee 500 g", 7, 8.99, 20, "GROSSHANDEL"},     {"Tee Pfefferminz", 7, 1.99, 14, "GROSSHANDEL"},
      {"Zucker 1 kg", 7, 1.19, 25, "GROSSHANDEL"},      {"Mehl 1 kg", 7, 0.89, 25, "GROSSHANDEL"},
      {"Nudeln 500 g", 7, 1.09, 30, "GROSSHANDEL"},     {"Reis 1 kg", 7, 1.79, 20, "GROSSHANDEL"},
      {"Tomaten 1 kg", 7, 2.99, 10, "GROSSHANDEL"},     {"\x8e" "pfel 1 kg", 7, 2.49, 15, "GROSSHANDEL"},
      {"Bananen 1 kg", 7, 1.99, 15, "GROSSHANDEL"},     {"Orangensaft 1 l", 7, 1.59, 24, "GROSSHANDEL"},
      {"Mineralwasser 0,7 l", 7, 0.69, 48, "GETRAENKE"}, {"Apfelschorle 0,5 l", 7, 0.99, 36, "GETRAENKE"},
      {"Bier 0,5 l", 16, 0.95, 60, "GETRAENKE"},        {"Rotwein 0,75 l", 16, 5.99, 12, "GETRAENKE"},
      {"Wei\xe1wein 0,75 l", 16, 4.99, 12, "GETRAENKE"}, {"Sekt 0,75 l", 16, 6.49, 6, "GETRAENKE"},
      {"Schokolade", 7, 0.99, 40, "GROSSHANDEL"},       {"Gummib\x84rchen", 7, 1.29, 30, "GROSSHANDEL"},
      {"Kartoffelchips", 7, 1.49, 20, "GROSSHANDEL"},   {"Zahnpasta", 16, 1.95, 15, "DROGERIE"},
      {"Seife", 16, 0.89, 20, "DROGERIE"},              {"Shampoo", 16, 2.79, 12, "DROGERIE"},
      {"Taschent\x81" "cher", 16, 1.49, 25, "DROGERIE"}, {"Batterien AA 4 St.", 16, 3.99, 10, "DROGERIE"},
      {"Kugelschreiber", 16, 0.99, 30, "BUERO"},        {"Schreibblock A4", 16, 1.49, 20, "BUERO"},
      {"Briefumschl\x84ge 25 St.", 16, 1.99, 10, "BUERO"}, {"Tageszeitung", 7, 1.20, 20, "VERLAG"},
      {"Blumenstrau\xe1", 16, 0.00, 5, "GAERTNEREI"},   {"Pfand Flasche", 16, -0.15, 0, ""},
  };
  std::vector<ArticleRecord> articles;
  // Consecutive bodies give each demo article its own number with a valid check digit.
  long long body = 400123450000;
  for (const Item& item : items) {
    ArticleRecord a;
    a.number = Ean13(body++);
    // Names are kept filled with blanks to the full 30 characters, as the
    // article form stores them; screen and receipt columns rely on it.
    a.name = item.name;
    a.name.resize(30, ' ');
    a.vatRate = static_cast<int16_t>(item.vat);
    a.price = item.price;
    a.stock = static_cast<int16_t>(item.stock);
    a.supplierId = item.supplier;
    // body has already been incremented, so the first article, from 400123450000, gets order
    // number B-1.
    a.orderNumber = "B-" + std::to_string(body % 10000);
    // The purchase price is 60 % of the selling price; the zero and negative prices get purchase
    // price 0.
    a.purchasePrice = item.price > 0 ? item.price * 0.6 : 0;
    articles.push_back(a);
  }
  return articles;
}

std::vector<CustomerRecord> DemoCustomers() {
  std::vector<CustomerRecord> customers(3);
  const char* data[3][7] = {{"Herr", "Klaus", "Hoffmann", "Lindenstra\xe1" "e 4", "10115", "Berlin", "12.03.1950"},
                            {"Frau", "Petra", "Wagner", "Am Markt 1", "20095", "Hamburg", "24.07.1968"},
                            {"Frau", "Sabine", "Koch", "Gartenweg 12", "80331", "M\x81nchen", "01.01.1975"}};
  for (int i = 0; i < 3; ++i) {
    CustomerRecord& c = customers[i];
    // Customers are numbered 1 to 3 in table order; all get the same creation text.
    c.number = i + 1;
    c.salutation = data[i][0];
    c.firstName = data[i][1];
    c.lastName = data[i][2];
    c.street = data[i][3];
    c.postcode = data[i][4];
    c.city = data[i][5];
    c.birthday = data[i][6];
    c.createdOn = "01.06.2000";
  }
  return customers;
}

std::vector<SupplierRecord> DemoSuppliers() {
  std::vector<SupplierRecord> suppliers(3);
  // Of the supplier ids the demo articles name, only these three get a record.
  const char* data[3][5] = {{"MOLKEREI", "Molkerei Alpenblick GmbH", "Wiesenweg 3", "87435", "Kempten"},
                            {"BAECKER", "B\x84" "ckerei Sonnenschein", "Hauptstra\xe1" "e 10", "50667", "K\x94ln"},
                            {"GROSSHANDEL", "Lebensmittel Gro\xe1handel Nord", "Hafenstra\xe1" "e 99", "28195", "Bremen"}};
  for (int i = 0; i < 3; ++i) {
    SupplierRecord& s = suppliers[i];
    s.id = data[i][0];
    s.company = data[i][1];
    s.street = data[i][2];
    s.postcode = data[i][3];
    s.city = data[i][4];
    s.country = "D";
    // Customer numbers run K-1000, K-1001, K-1002.
    s.customerNumber = "K-" + std::to_string(1000 + i);
  }
  return suppliers;
}

bool WriteDemoData() {
  WriteTextOnce(files::kConfig, DemoConfig());
  // The config is written first and its failure does not change the result; && stops at the first
  // record file that fails, leaving later ones unwritten. Only the user list gets kUserFileMode,
  // the others 0644.
  return WriteRecords("usrdat.SDB", DemoUsers(), kUserFileMode) && WriteRecords("ABASE.SDB", DemoArticles()) &&
         WriteRecords("kunden.sdb", DemoCustomers()) && WriteRecords("LBASE.SDB", DemoSuppliers());
}

constexpr const char* kUsage =
    "Aufruf: prepare-shop [--demo | --owner NAME] [LADENVERZEICHNIS]\n"
    "Richtet ein Ladenverzeichnis für die Kasse ein (ohne Angabe: das aktuelle).\n"
    "  --demo        dazu Demodaten: drei Benutzer, 40 Artikel, Kunden, Lieferanten\n"
    "  --owner NAME  legt den Inhaber als ersten Benutzer (Chef) an; der Code\n"
    "                (1 bis 10 Zeichen) kommt als eine Zeile von der Standardeingabe.\n"
    "                Ein Verzeichnis, das schon Benutzer hat, bleibt unverändert.\n";

// Typed text in the user list's code page; "" when it has characters the
// code page lacks (nobody could type them at the till's login).
std::string Cp437Text(const std::string& utf8) {
  // replaced counts the characters FromUtf8 had to replace with '?'; a failed conversion or any
  // replacement gives the empty string.
  size_t replaced = 0;
  const std::optional<std::string> text = platform::cp437::FromUtf8(utf8, '?', replaced);
  return text && replaced == 0 ? *text : std::string();
}

// The owner from the command line and one line of standard input.
int WriteOwner(const std::string& name) {
  FirstOwner owner;
  owner.name = Cp437Text(name);
  // The prompt goes to stderr and only when a terminal is attached, so piped input gets no prompt
  // and stdout holds only results.
  if (isatty(STDIN_FILENO)) std::fprintf(stderr, "Code für %s: ", name.c_str());
  std::string code;
  const bool read = platform::ReadSecretLine(code);
  owner.code = Cp437Text(code);
  // A failed read or an owner FirstOwnerValid rejects ends here with 1, before anything is
  // written; an empty result of Cp437Text reaches this check.
  if (!read || !FirstOwnerValid(owner)) {
    std::fprintf(stderr, "prepare-shop: Name (1 bis 20 Zeichen) und Code (1 bis 10 Zeichen) nötig.\n");
    return 1;
  }
  switch (WriteFirstOwner(owner)) {
    case FirstOwnerResult::Written:
      std::printf("Inhaber %s ist Benutzer 0.\n", name.c_str());
      return 0;
    case FirstOwnerResult::UsersExist:
      std::fprintf(stderr, "prepare-shop: Dieses Ladenverzeichnis hat schon Benutzer; nichts geändert.\n");
      return 1;
    // Any other result of WriteFirstOwner is taken as a write failure.
    default:
      std::fprintf(stderr, "prepare-shop: Die Benutzerliste kann nicht geschrieben werden.\n");
      return 1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  bool demo = false;
  std::string dir = ".";
  std::string owner;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // --help ends parsing at once, wherever it stands among the arguments.
    if (arg == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (arg == "--demo") {
      demo = true;
    } else if (arg == "--owner" && i + 1 < argc) {
      owner = argv[++i];
    } else if (arg.starts_with("-")) {
      std::fputs(kUsage, stderr);
      return 1;
    } else {
      // Each plain argument replaces the directory, so the last one wins.
      dir = arg;
    }
  }
  // Both options write the user list, so they cannot be combined.
  if (demo && !owner.empty()) {
    std::fputs(kUsage, stderr);
    return 1;
  }
  std::error_code error;
  // Errors creating the directory are ignored here; a directory that can't be reached is reported
  // by chdir.
  fs::create_directories(dir, error);
  if (chdir(dir.c_str()) != 0) {
    std::fprintf(stderr, "prepare-shop: Verzeichnis %s nicht erreichbar.\n", dir.c_str());
    return 1;
  }
  // Checked before the link and texts are written: a user list holding at least one whole record
  // refuses --owner, while an empty or shorter file does not.
  if (!owner.empty() && dos::FileSize(files::kUsers) >= static_cast<int64_t>(UserRecord::kSize)) {
    std::fprintf(stderr, "prepare-shop: Dieses Ladenverzeichnis hat schon Benutzer; nichts geändert.\n");
    return 1;
  }
  const fs::path till = FindTill();
  if (till.empty()) {
    std::fprintf(stderr, "prepare-shop: Verkado ist nicht gebaut oder installiert.\n");
    return 1;
  }
  // The old link is removed first because create_symlink fails on an existing name; error
  // afterwards reflects only create_symlink, since each call with an error_code clears it on
  // success.
  fs::remove("Verkado.EXE", error);
  // An absolute target keeps the link valid whatever directory it is resolved from.
  fs::create_symlink(fs::absolute(till), "Verkado.EXE", error);
  if (error) {
    std::fprintf(stderr, "prepare-shop: Verkado.EXE: %s\n", error.message().c_str());
    return 1;
  }
  WriteTextOnce("egavga.bgi", {"Verkado: Grafik-Bildschirm vorhanden (640x480, 16 Farben)."});
  WriteTextOnce("HILFE.TXT", kHelp);
  WriteTextOnce("werbung.txt", kAdvertising);
  if (demo && !WriteDemoData()) {
    std::fprintf(stderr, "prepare-shop: Demodaten konnten nicht geschrieben werden.\n");
    return 1;
  }
  // The owner comes last, so a failure here leaves the link and text files already in place.
  if (!owner.empty() && WriteOwner(owner) != 0) return 1;
  std::printf("Ladenverzeichnis %s ist bereit.\n", fs::current_path().c_str());
  return 0;
}
