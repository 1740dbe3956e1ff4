// verkado-sync: ships a shop's fiscal journal to the central database and
// brings the centre's articles and customers into the shop; beside the till,
// by hand or as a service.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "central/master.h"
#include "central/pg.h"
#include "central/ship.h"
#include "common/rewrite.h"
#include "journal/journal_file.h"
#include "platform/files.h"

namespace {

using namespace verkado::central;

constexpr const char* kUsage =
    "usage: verkado-sync [--once] [--branch NAME] [--interval SECONDS] [--max-wait SECONDS]\n"
    "                    [--batch N] SHOP\n"
    "\n"
    "Ships the fiscal journal FISKAL.JNL of the shop directory SHOP to the central\n"
    "database, in order and in batches, and writes central articles, prices and\n"
    "customers into the shop while no till holds it. Without --once it runs until\n"
    "stopped, polling every --interval seconds (default 5) and, while the server\n"
    "is away, trying again after 1, 2, 4 ... up to --max-wait seconds (default 60).\n"
    "--once ships what is there and ends: exit 0 only when the centre confirmed\n"
    "every entry up to the journal's end; 2 the server could not be reached or\n"
    "failed; 3 the centre refused (the message says why); 1 bad arguments or an\n"
    "unreadable journal.\n"
    "--batch N sends N entries per transaction (default 500).\n"
    "\n"
    "Connection: a libpq connection string in the environment variable\n"
    "VERKADO_CENTRAL, else the first line of /etc/verkado/central.conf that is not\n"
    "a '#' comment, e.g. \"host=central.example dbname=verkado user=branch1\n"
    "sslmode=prefer\". Keep the password out of it: use peer authentication or a\n"
    "password file (~/.pgpass or passfile=...). The role is the shop's login role,\n"
    "a member of the group role verkado_till.\n"
    "The shop directory holds its state in VSYNC.STA; no other file of the till\n"
    "is written, apart from ABASE.SDB and kunden.sdb for the master data above.\n";

struct Options {
  bool once = false;
  std::string branch;
  std::string shop;
  int interval = 5;
  int maxWait = 60;
  int batch = static_cast<int>(kDefaultBatch);
};

bool ParseCount(const std::string& text, int& out) {
  try {
    size_t used = 0;
    const int v = std::stoi(text, &used);
    if (used != text.size() || v < 1 || v > 86400) return false;
    out = v;
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool ParseArgs(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool hasValue = i + 1 < argc;
    if (a == "--once") o.once = true;
    else if (a == "--branch" && hasValue) o.branch = argv[++i];
    else if (a == "--interval" && hasValue) {
      if (!ParseCount(argv[++i], o.interval)) return false;
    } else if (a == "--max-wait" && hasValue) {
      if (!ParseCount(argv[++i], o.maxWait)) return false;
    } else if (a == "--batch" && hasValue) {
      if (!ParseCount(argv[++i], o.batch)) return false;
    } else if (!a.empty() && a[0] != '-' && o.shop.empty()) o.shop = a;
    else return false;
  }
  return !o.shop.empty();
}

void Say(const std::string& text) {
  const auto now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", std::localtime(&now));
  std::fprintf(stderr, "%s verkado-sync: %s\n", stamp, text.c_str());
}

// Written when it says something new, so an idle shop's disk stays quiet.
void WriteState(const TillIdentity& till, const ShipResult& r, int64_t masterVersion, std::string& written) {
  const std::string text = "till=" + till.id + "\nconfirmed=" + std::to_string(r.confirmed) +
                           "\njournal=" + std::to_string(r.journalLast) + "\nmaster=" +
                           std::to_string(masterVersion) + "\n" + ResumeLine(r.resume);
  if (text == written) return;
  if (verkado::RewriteTextFile(kStateFile, kStateScratch, text)) written = text;
  else Say("state file VSYNC.STA not written");
}

// One round: connect when needed, ship, then master data. Gives the status.
// What the rounds of one run remember.
struct Session {
  std::string state;          // the state file's text as last written
  int64_t confirmedSize = -1;  // journal size when the centre last confirmed all of it
  ShipResult confirmed;
};

ShipStatus Round(Conn& conn, const std::string& conninfo, const TillIdentity& till, size_t batch,
                 Session& session) {
  std::string& state = session.state;
  std::string error;
  if (!conn) {
    conn = Connect(conninfo, error);
    if (!conn) {
      Say("server not reachable: " + error);
      return ShipStatus::NoServer;
    }
  }
  // A journal that has not grown since the centre confirmed it is not read
  // again, and one that grew is read from the centre's last entry on: a
  // year's journal would cost a full read and hash every few seconds.
  const int64_t size = dos::FileSize(verkado::journal::kJournalFile);
  ShipResult r = session.confirmed;
  if (size < 0 || size != session.confirmedSize) {
    r = ShipJournalFile(conn.get(), till, ReadStateResume(till.id), batch);
    if (r.status == ShipStatus::Unreadable) {
      Say(r.message);
      return r.status;
    }
    // The size read before the journal: a line added meanwhile goes next round.
    session.confirmedSize = r.status == ShipStatus::Confirmed ? size : -1;
    session.confirmed = r;
    session.confirmed.taken = 0;
  }
  if (r.status == ShipStatus::NoServer) {
    Say("server failed: " + r.message);
    conn.reset();
    return r.status;
  }
  int64_t master = ReadStateMasterVersion();
  if (r.status == ShipStatus::Refused) {
    Say("refused by the centre: " + r.message);
  } else {
    if (r.taken > 0) Say("till " + till.id + ": " + std::to_string(r.taken) + " entries shipped, centre holds up to " +
                         std::to_string(r.confirmed));
    const MasterResult m = ApplyMasterData(conn.get(), master);
    for (const std::string& line : m.log) Say(line);
    if (m.status == MasterStatus::NoServer) {
      conn.reset();
      WriteState(till, r, master, state);
      return ShipStatus::NoServer;
    }
    master = m.version;
  }
  WriteState(till, r, master, state);
  return r.status;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (!ParseArgs(argc, argv, o)) {
    std::fputs(kUsage, stderr);
    return 1;
  }
  std::string error;
  const std::optional<std::string> conninfo = ConnectionString(error);
  if (!conninfo) {
    Say(error);
    return 1;
  }
  if (chdir(o.shop.c_str()) != 0) {
    Say("shop directory " + o.shop + ": " + std::strerror(errno));
    return 1;
  }
  const TillIdentity till = ThisTill(o.branch);
  Conn conn;
  Session session;
  if (o.once) {
    switch (Round(conn, *conninfo, till, static_cast<size_t>(o.batch), session)) {
      case ShipStatus::Confirmed: return 0;
      case ShipStatus::NoServer: return 2;
      case ShipStatus::Refused: return 3;
      case ShipStatus::Unreadable: return 1;
    }
    return 1;
  }
  // Ended by a signal: the centre takes a batch whole or not at all and the
  // state file is replaced in one step, so no moment is unsafe to stop at.
  int wait = 1;
  for (;;) {
    const ShipStatus s = Round(conn, *conninfo, till, static_cast<size_t>(o.batch), session);
    if (s == ShipStatus::Confirmed) {
      wait = 1;
      std::this_thread::sleep_for(std::chrono::seconds(o.interval));
    } else {
      std::this_thread::sleep_for(std::chrono::seconds(wait));
      wait = std::min(wait * 2, o.maxWait);
    }
  }
}
