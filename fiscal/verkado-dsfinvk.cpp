// verkado-dsfinvk: writes the DSFinV-K export of a shop's fiscal journal for
// the closings of a date range into a directory.
#include <filesystem>
#include <iostream>
#include <string>

#include "journal/dsfinvk.h"
#include "platform/files.h"

namespace {

constexpr const char* kHelp =
    "verkado-dsfinvk SHOP --from YYYY-MM-DD --to YYYY-MM-DD --out DIR\n"
    "  [--name NAME] [--strasse STRASSE] [--plz PLZ] [--ort ORT] [--stnr STEUERNUMMER]\n"
    "Schreibt den DSFinV-K-Export (CSV-Dateien, index.xml, DTD) der Tagesabschluesse\n"
    "im Zeitraum aus dem Journal FISKAL.JNL nach DIR. Ohne TSE: die Datei\n"
    "transactions_tse.csv nennt fuer jeden Vorgang \"keine TSE angeschlossen\".\n"
    "Exit: 0 geschrieben, 1 nichts im Zeitraum, 2 Fehler.\n";

// Checks only the shape: ten characters, '-' at positions 4 and 7, nothing but digits and '-'
// anywhere, so "2024-13-99" passes here and the calendar is not consulted.
bool IsDate(const std::string& s) {
  return s.size() == 10 && s[4] == '-' && s[7] == '-' &&
         s.find_first_not_of("0123456789-") == std::string::npos;
}

}  // namespace

int main(int argc, char** argv) {
  std::string shop, out;
  verkado::journal::ExportSettings settings;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      std::cout << kHelp;
      return 0;
    }
    // Each value-taking option names the string its value goes into; nullptr marks anything else,
    // and an option given twice keeps its last value.
    std::string* target = a == "--from" ? &settings.from : a == "--to" ? &settings.to : a == "--out" ? &out
                        : a == "--name" ? &settings.name : a == "--strasse" ? &settings.street
                        : a == "--plz" ? &settings.postcode : a == "--ort" ? &settings.city
                        : a == "--stnr" ? &settings.taxNumber : nullptr;
    // An option that is the last argument has no value: it falls through, and because it starts
    // with "--" it is refused with exit 2.
    if (target && i + 1 < argc) {
      *target = argv[++i];
    } else if (shop.empty() && !a.starts_with("--")) {
      // Only the first bare word becomes the shop; a second one is refused below.
      shop = a;
    } else {
      std::cerr << "verkado-dsfinvk: " << a << "?\n" << kHelp;
      return 2;
    }
  }
  // SHOP, --out, --from and --to are all required; the optional shop details may stay empty.
  if (shop.empty() || out.empty() || !IsDate(settings.from) || !IsDate(settings.to)) {
    std::cerr << kHelp;
    return 2;
  }
  // The output directory is taken as given, before the shop becomes current.
  std::error_code ec;
  // Resolved while the start directory is still current, so a relative DIR such as "out" still
  // means the one beside the caller after the change into the shop.
  const std::filesystem::path outDir = std::filesystem::absolute(out, ec);
  if (!dos::ChangeDir(shop)) {
    std::cerr << "verkado-dsfinvk: " << shop << ": Verzeichnis nicht lesbar\n";
    return 2;
  }
  verkado::journal::ExportResult r;
  std::string error;
  bool written = false;
  try {
    // A thrown exception ends the same way as a false return: its message is printed and the exit
    // code is 2.
    written = verkado::journal::WriteDsfinvkExport(settings, outDir.string(), r, error);
  } catch (const std::exception& e) {
    error = e.what();
  }
  if (!written) {
    std::cerr << "verkado-dsfinvk: " << error << "\n";
    return 2;
  }
  std::cout << r.closings << " Abschluesse, " << r.transactions << " Vorgaenge nach " << outDir.string() << "\n";
  if (r.openTransactions > 0)
    std::cout << r.openTransactions << " Vorgaenge nach dem letzten Tagesabschluss: in keinem Abschluss, nicht exportiert\n";
  std::cout << "Ohne TSE: keine zertifizierte technische Sicherheitseinrichtung angeschlossen.\n";
  // Files are written even with no closing in range, yet the exit is 1 then, so a script can tell
  // an empty period from a real export.
  return r.closings > 0 ? 0 : 1;
}
