// A throwaway PostgreSQL 15 cluster for tests: made in a temporary directory,
// reachable only through a unix socket there, run by an unprivileged user
// (the "postgres" system user, or "nobody", when the tests run as root),
// started on first use and stopped when the test program ends, even when it
// is killed.
#pragma once
#include <fcntl.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/process.h"

namespace verkado::testing {

inline constexpr const char* kPgBin = "/usr/lib/postgresql/15/bin";

inline bool PgServerInstalled() {
  return std::filesystem::exists(std::string(kPgBin) + "/initdb") &&
         std::filesystem::exists(std::string(kPgBin) + "/pg_ctl");
}

class PgCluster {
 public:
  PgCluster() = default;
  PgCluster(const PgCluster&) = delete;
  PgCluster& operator=(const PgCluster&) = delete;
  ~PgCluster() {
    Stop();
    if (!dir_.empty()) {
      std::error_code ec;
      std::filesystem::remove_all(dir_, ec);
    }
    if (guard_ >= 0) close(guard_);
  }

  // Makes the cluster (once) and starts the server. false: `log()` says why.
  bool Start() {
    if (running_) return true;
    if (dir_.empty() && !(Init() && Guard())) return false;
    const std::string opts = "-c listen_addresses='' -k " + dir_ + "/sock -p " + std::to_string(kPort) +
                             " -c fsync=off -c synchronous_commit=off -c full_page_writes=off";
    running_ = Run(Bin("pg_ctl") + " -D " + dir_ + "/data -l " + dir_ + "/log -w -t 60 -o " + Quoted(opts) +
                   " start");
    return running_;
  }
  // "immediate" is a server killed in the middle of its work.
  void Stop(const char* mode = "fast") {
    if (!running_) return;
    Run(Bin("pg_ctl") + " -D " + dir_ + "/data -m " + mode + " -w -t 60 stop");
    running_ = false;
  }
  bool Running() const { return running_; }
  const std::string& Dir() const { return dir_; }

  // A libpq connection string to `db` over the socket.
  std::string Conninfo(const std::string& db) const {
    return "host=" + dir_ + "/sock port=" + std::to_string(kPort) + " user=tester dbname=" + db;
  }
  // A new, empty database (dropped first when it is there).
  bool FreshDatabase(const std::string& db) {
    const std::string psql = std::string(kPgBin) + "/psql -X -q -v ON_ERROR_STOP=1 " + Quoted(Conninfo("postgres"));
    return std::system((psql + " -c " + Quoted("DROP DATABASE IF EXISTS " + db) + " -c " +
                        Quoted("CREATE DATABASE " + db) + " >/dev/null 2>&1").c_str()) == 0;
  }
  std::string Log() const { return dir_.empty() ? why_ : Output("tail -20 " + dir_ + "/log 2>&1") + why_; }

 private:
  static constexpr int kPort = 55432;

  bool Init() {
    std::string templ = (std::filesystem::temp_directory_path() / "verkado-pg-XXXXXX").string();
    if (mkdtemp(templ.data()) == nullptr) return Fail("no temporary directory");
    dir_ = templ;
    std::filesystem::create_directory(dir_ + "/sock");
    if (geteuid() == 0) {
      // The server refuses to run as root.
      const passwd* pw = getpwnam("postgres");
      if (pw == nullptr) pw = getpwnam("nobody");
      if (pw == nullptr) return Fail("no unprivileged user to run the server");
      user_ = pw->pw_name;
      if (std::system(("chown -R " + user_ + " " + dir_).c_str()) != 0) return Fail("chown failed");
    }
    return Run(Bin("initdb") + " -D " + dir_ + "/data -U tester -A trust -E UTF8 --locale=C.UTF-8 --no-sync") ||
           Fail("initdb failed");
  }
  // A watcher outside the program's process tree (its own session, parented
  // to init) waits for the end of a pipe only this program holds: when the
  // program ends in any way, a timeout's SIGKILL included, it stops the
  // server and removes the directory. After a normal end both are gone.
  bool Guard() {
    const std::string script = "cat >/dev/null; cd / && " + Bin("pg_ctl") + " -D " + dir_ +
                               "/data -m immediate -w -t 60 stop; rm -rf " + Quoted(dir_);
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return Fail("no pipe for the server's watcher");
    const pid_t child = fork();
    if (child == 0) {
      setsid();
      if (fork() != 0) _exit(0);
      const int null = open("/dev/null", O_RDWR);
      // dup2 clears close-on-exec: the watcher reads the pipe, never writes it.
      if (null < 0 || dup2(fds[0], 0) < 0 || dup2(null, 1) < 0 || dup2(null, 2) < 0) _exit(127);
      execl("/bin/sh", "sh", "-c", script.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[0]);
    if (child < 0 || waitpid(child, nullptr, 0) != child) {
      close(fds[1]);
      return Fail("no watcher for the server");
    }
    guard_ = fds[1];
    return true;
  }
  bool Fail(const std::string& why) {
    why_ = why;
    return false;
  }
  std::string Bin(const char* name) const {
    const std::string path = std::string(kPgBin) + "/" + name;
    return user_.empty() ? path : "runuser -u " + user_ + " -- " + path;
  }
  bool Run(const std::string& command) {
    // cd: the unprivileged user may not be able to enter the test's directory.
    const std::string line = "cd / && " + command + " >>" + dir_ + "/commands.log 2>&1";
    if (std::system(line.c_str()) == 0) return true;
    why_ = Output("tail -5 " + dir_ + "/commands.log");
    return false;
  }

  std::string dir_;
  std::string user_;
  std::string why_;
  bool running_ = false;
  int guard_ = -1;  // the watcher's pipe
};

// The one cluster of a test program, started on first use.
inline PgCluster& SharedPgCluster() {
  static PgCluster cluster;
  return cluster;
}

}  // namespace verkado::testing
