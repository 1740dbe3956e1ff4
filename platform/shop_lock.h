// The lock that keeps two programs off one shop directory: an advisory lock
// on a file of our own there, holding a line that names its holder.
#pragma once
#include <string>
#include <string_view>

namespace platform {

inline constexpr std::string_view kShopLockFile = "VERKADO.LCK";
// The environment variable through which the launcher hands its held lock
// to the programs it starts.
inline constexpr const char* kShopLockEnv = "VERKADO_SHOP_LOCK";
// Exit code of a program that found the shop directory held.
inline constexpr int kShopHeldExitCode = 5;

// The held lock of the current shop directory; released when destroyed
// (and by the system when the process ends, however it ends).
class ShopLock {
 public:
  ShopLock() = default;
  ~ShopLock();
  ShopLock(ShopLock&& other) noexcept;
  ShopLock& operator=(ShopLock&& other) noexcept;
  ShopLock(const ShopLock&) = delete;
  ShopLock& operator=(const ShopLock&) = delete;

  // Takes the lock of the shop directory in the current directory for the
  // program `who`. A lock handed down by the launcher is taken over when it
  // is really the lock of this directory. Held: another program holds it and
  // `holder` names it (program, process, user, since when). Failed: the lock
  // file cannot be opened (`holder` says why). Waits up to a second, so a
  // program that is just ending is not taken for a running one.
  enum class Outcome { Taken, Held, Failed };
  Outcome Take(std::string_view who, std::string& holder);
  bool Held() const { return fd_ >= 0; }
  // Keeps the lock open in programs this process starts and names it in
  // their environment, so they run under it instead of waiting for it.
  bool PassToChildren();
  void Release();

 private:
  bool TakeInherited();
  int fd_ = -1;
};

}  // namespace platform
