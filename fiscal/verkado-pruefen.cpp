// verkado-pruefen: checks a shop's fiscal journal against itself and its
// cash book; exit 0 when everything agrees, 1 on a break, 2 when unreadable.
#include <iostream>
#include <string>
#include <vector>

#include "journal/verify_report.h"
#include "platform/files.h"

namespace {

constexpr const char* kHelp =
    "verkado-pruefen SHOP [--english] [--anker N:KOPF]...\n"
    "Prueft das Journal FISKAL.JNL des Ladenverzeichnisses SHOP: die Kette der\n"
    "Hashes, Luecken der Nummern, geaenderte oder entfernte Eintraege, und jede\n"
    "Buchung von CBASE2.SDB gegen ihren Eintrag (auch Stornos).\n"
    "  --english      Ausgabe auf Englisch / output in English\n"
    "  --anker N:KOPF der gedruckte Anker eines Tagesabschlusses: Eintrag N hat\n"
    "                 den Kopf KOPF (16 Hex-Ziffern)\n"
    "Exit: 0 alles stimmt, 1 Bruch oder Abweichung gefunden, 2 nicht lesbar.\n";

}  // namespace

int main(int argc, char** argv) {
  std::string shop;
  bool english = false;
  std::vector<verkado::journal::Anchor> anchors;
  // Arguments may come in any order; --anker may repeat, and every anchor is kept in the order
  // given.
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      std::cout << kHelp;
      return 0;
    }
    if (a == "--english") {
      english = true;
    } else if ((a == "--anker" || a == "--anchor") && i + 1 < argc) {
      verkado::journal::Anchor anchor;
      // A malformed anchor stops the run with exit 2 before any file is read.
      if (!verkado::journal::ParseAnchor(argv[++i], anchor)) {
        std::cerr << "verkado-pruefen: " << argv[i] << ": erwartet N:KOPF\n";
        return 2;
      }
      anchors.push_back(anchor);
    } else if (shop.empty() && !a.starts_with("--")) {
      shop = a;
    } else {
      std::cerr << "verkado-pruefen: " << a << "?\n" << kHelp;
      return 2;
    }
  }
  if (shop.empty()) {
    std::cerr << kHelp;
    return 2;
  }
  // The whole command line has been parsed by now, so --english takes effect here even when it
  // came after SHOP.
  if (!dos::ChangeDir(shop)) {
    std::cerr << "verkado-pruefen: " << shop << (english ? ": cannot open the directory\n" : ": Verzeichnis nicht lesbar\n");
    return 2;
  }
  try {
    // VerifyShop's own result (0 or 1) is the exit code; only an exception turns into 2.
    return verkado::journal::VerifyShop(english, anchors, std::cout);
  } catch (const std::exception& e) {
    std::cerr << "verkado-pruefen: " << e.what() << "\n";
    return 2;
  }
}
