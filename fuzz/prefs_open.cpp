// The preference store's file as found at start-up: opened, read, written and closed.
#include <filesystem>

#include "engine/core/PreferenceStore.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ah::fuzz::nextInput();
  const auto dir = ah::fuzz::scratchDir() / "prefs";
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  ah::fuzz::writeFile(dir / "prefs.sqlite", {data, size});
  ah::PreferenceStore store = ah::PreferenceStore::open(dir / "prefs.sqlite");
  store.getInt("Level");
  store.getFloat("senslook");
  store.getString("name");
  store.setInt("Level", 7);
  store.deleteKey("Gold");
  // Whatever the file held, the session reads its own writes.
  if (store.getInt("Level") != 7 || store.hasKey("Gold")) __builtin_trap();
  return 0;
}
