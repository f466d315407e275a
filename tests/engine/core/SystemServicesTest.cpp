#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "engine/core/Log.h"
#include "engine/core/SystemServices.h"

namespace ah {
namespace {

// Sets (or, with nullptr, unsets) an environment variable for a scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // The old value is copied into a string because the pointer from getenv may no longer hold
    // after setenv.
    if (const char* old = std::getenv(name)) old_ = old;
    value ? setenv(name, value, 1) : unsetenv(name);
  }
  // An empty old_ means the variable was not set at all, which differs from being set to an empty
  // text, so it is unset again. This also undoes changes made by a direct setenv during the scope.
  ~ScopedEnv() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }
  // A copy would restore the variable twice, the first time too early.
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  // Kept as a bare pointer, so the name must outlive the object; the tests pass literals.
  const char* name_;
  std::optional<std::string> old_;
};

TEST(SystemServices, LanguageCodes) {
  struct Case {
    const char* code;
    Language expected;
  };
  // The language part is compared without regard to case and must match whole, so "e" and
  // "english" give None. A charset after a dot and a modifier after an at sign do not count, and a
  // hyphen works like an underscore. Chinese needs more than its language: CN, SG or Hans give the
  // simplified form, bare "zh" gives None, and a script goes before the region, so "zh_Hant_CN" is
  // None despite its CN.
  const Case cases[] = {
      {"en", Language::English},
      {"en_US.UTF-8", Language::English},
      {"EN", Language::English},
      {"fr_FR", Language::French},
      {"fr_CA.ISO-8859-1", Language::French},
      {"it_IT@euro", Language::Italian},
      {"de_DE.UTF-8@euro", Language::German},
      {"de-AT", Language::German},
      {"es_MX", Language::Spanish},
      {"pt", Language::Portuguese},
      {"pt_BR", Language::Portuguese},
      {"pt_PT.UTF-8", Language::Portuguese},
      {"ru_RU.KOI8-R", Language::Russian},
      {"zh_CN", Language::ChineseSimplified},
      {"zh_CN.GB2312", Language::ChineseSimplified},
      {"zh_SG.UTF-8", Language::ChineseSimplified},
      {"zh_Hans", Language::ChineseSimplified},
      {"zh-Hans", Language::ChineseSimplified},
      {"zh_Hans_CN", Language::ChineseSimplified},
      {"zh-Hans-SG", Language::ChineseSimplified},
      {"zh", Language::None},
      {"zh_TW", Language::None},
      {"zh_HK.UTF-8", Language::None},
      {"zh_Hant", Language::None},
      {"zh_Hant_CN", Language::None},
      {"C", Language::None},
      {"C.UTF-8", Language::None},
      {"POSIX", Language::None},
      {"", Language::None},
      {"ja_JP", Language::None},
      {"english", Language::None},
      {"e", Language::None},
      {".UTF-8", Language::None},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parseLanguageCode(c.code), c.expected) << "code '" << c.code << "'";
  }
}

TEST(SystemServices, LocaleVariablesAreReadInOrder) {
  struct Case {
    LocaleVariables vars;
    Language expected;
  };
  // The four texts stand for LANGUAGE, LC_ALL, LC_MESSAGES and LANG, in falling precedence.
  // LANGUAGE is a list parted by colons of which the first entry with text counts: ":fr" gives
  // French, "fr:de" never gets to German, and a lone ":" counts as not set, so LANG decides.
  const Case cases[] = {
      {{"fr:de", "it_IT", "es_ES", "ru_RU"}, Language::French},
      {{":fr", "it_IT", "", ""}, Language::French},
      {{"", "it_IT.UTF-8", "es_ES", "ru_RU"}, Language::Italian},
      {{"", "", "es_ES", "ru_RU"}, Language::Spanish},
      {{"", "", "", "ru_RU.UTF-8"}, Language::Russian},
      {{":", "", "", "pt_BR"}, Language::Portuguese},
      // The first variable that is set decides, even for a language we lack.
      {{"ja:fr", "", "", "de_DE"}, Language::None},
      {{"", "C", "", "de_DE"}, Language::None},
      {{"", "", "", ""}, Language::None},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(languageFromLocale(c.vars), c.expected)
        << "LANGUAGE='" << c.vars.language << "' LC_ALL='" << c.vars.lcAll << "' LC_MESSAGES='"
        << c.vars.lcMessages << "' LANG='" << c.vars.lang << "'";
  }
}

TEST(SystemServices, OverrideComesBeforeTheEnvironmentWhichIsReadEachCall) {
  LogCapture capture;
  // All four variables are fixed, since one left over from the machine running the test could come
  // before LANG.
  ScopedEnv language("LANGUAGE", nullptr);
  ScopedEnv all("LC_ALL", nullptr);
  ScopedEnv messages("LC_MESSAGES", nullptr);
  ScopedEnv lang("LANG", "de_DE.UTF-8");
  SystemServices::clearLanguageOverride();
  EXPECT_EQ(SystemServices::systemLanguage(), Language::German);
  // Set directly, without a new scope; the guard named all puts the former state back at the end.
  setenv("LC_ALL", "zh_CN.UTF-8", 1);
  EXPECT_EQ(SystemServices::systemLanguage(), Language::ChineseSimplified);

  EXPECT_EQ(SystemServices::setLanguageOverride("ru"), Language::Russian);
  EXPECT_EQ(SystemServices::systemLanguage(), Language::Russian);
  // A code that is not understood still counts as an override: the language becomes None and the
  // environment is not asked again until the override is cleared.
  EXPECT_EQ(SystemServices::setLanguageOverride("xx"), Language::None);
  EXPECT_TRUE(
      Log::contains("language: 'xx' is none of the game's languages; texts fall back to English",
                    LogLevel::Warning));
  EXPECT_EQ(SystemServices::systemLanguage(), Language::None);

  SystemServices::clearLanguageOverride();
  EXPECT_FALSE(SystemServices::languageOverride());
  EXPECT_EQ(SystemServices::systemLanguage(), Language::ChineseSimplified);
}

TEST(SystemServices, OnlyWebAddressesOpen) {
  struct Case {
    std::string url;
    bool opens;
  };
  // The scheme may be in either case. After it there must be a host, which a user name or a port
  // alone does not replace, and the port must be a number. Spaces, control characters, backslashes
  // and bytes outside ASCII are refused wherever the rows place them. The row with a zero byte
  // passes its length, 8 + 11 + 1 + 2 = 22, because a plain literal would end at that byte and
  // leave a good address.
  const Case cases[] = {
      {"http://example.com", true},
      {"https://example.com/privacy?lang=fr#top", true},
      {"HTTP://EXAMPLE.COM/", true},
      {"HtTpS://example.com:8443/a%20b", true},
      {"http://[::1]:8080/", true},
      {"https://user@example.com/", true},
      {"ftp://example.com", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"", false},
      {"https://", false},
      {"http:///path", false},
      {"https://:443/", false},
      {"https://user@/", false},
      {"https://example.com:port/", false},
      {"http//example.com", false},
      {"example.com", false},
      {" https://example.com", false},
      {"https://example.com/a b", false},
      {"https://example.com/\nhttps://other.example", false},
      {"https://example.com/\t", false},
      {std::string("https://example.com/\0x", 22), false},
      {"https://exa\\mple.com", false},
      {"https://example.com/\x7f", false},
      {"https://ex\xc3\xa4mple.com", false},
  };
  LogCapture capture;
  // Declared before the launcher, whose function refers to it, so that it is destroyed after it.
  std::vector<std::vector<std::string>> started;
  ScopedUrlLauncher launcher([&](const std::vector<std::string>& argv) {
    started.push_back(argv);
    return true;
  });
  for (const Case& c : cases) {
    SCOPED_TRACE("url '" + c.url + "'");
    // Cleared for each address, because the counts below must cover this one call only.
    Log::clear();
    started.clear();
    EXPECT_EQ(SystemServices::openUrl(c.url), c.opens);
    if (c.opens) {
      ASSERT_EQ(started.size(), 1u);
      // The address is one argument of its own and is passed on unchanged, capitals included.
      EXPECT_EQ(started[0], (std::vector<std::string>{"xdg-open", c.url}));
      EXPECT_TRUE(Log::contains("open url: " + c.url, LogLevel::Info));
    } else {
      EXPECT_TRUE(started.empty());
      ASSERT_EQ(Log::entries().size(), 1u);
      EXPECT_EQ(Log::entries()[0].level, LogLevel::Warning);
      EXPECT_NE(Log::entries()[0].message.find("refused"), std::string::npos);
      // A refused address may hold a line break, which must not split the log entry in two.
      EXPECT_EQ(Log::entries()[0].message.find('\n'), std::string::npos);
    }
  }
}

TEST(SystemServices, RefusalNamesTheAddress) {
  LogCapture capture;
  ScopedUrlLauncher launcher([](const std::vector<std::string>&) { return true; });
  // The line break shows up in the message as the four characters \x0a, followed by the x that
  // came after it in the address.
  EXPECT_FALSE(SystemServices::openUrl("ftp://example.com/\nx"));
  EXPECT_TRUE(Log::contains(
      "open url: refused 'ftp://example.com/\\x0ax' (only http and https addresses open)",
      LogLevel::Warning));
}

TEST(SystemServices, ALauncherThatFailsIsReported) {
  LogCapture capture;
  ScopedUrlLauncher launcher([](const std::vector<std::string>&) { return false; });
  EXPECT_FALSE(SystemServices::openUrl("https://example.com"));
  EXPECT_TRUE(Log::contains("open url: could not start xdg-open for https://example.com",
                            LogLevel::Warning));
  // The plain "open url" entry is written only for a launch that worked. The warning has other
  // words before the address, so it does not match this text.
  EXPECT_EQ(Log::count("open url: https://example.com"), 0u);
}

// A reaped process is gone from the process table; a zombie would still answer kill(pid, 0).
bool reapedWithin(pid_t pid, std::chrono::milliseconds limit) {
  auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (kill(pid, 0) != 0 && errno == ESRCH) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

TEST(SystemServices, SpawnedProgramsAreNotWaitedForAndLeaveNoZombie) {
  LogCapture capture;
  auto before = std::chrono::steady_clock::now();
  // The program sleeps for 30 s, so a call that waited for its end would miss the 5 s bound below.
  std::optional<pid_t> sleeper = SystemServices::spawnDetached({"sleep", "30"});
  ASSERT_TRUE(sleeper);
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(5));
  EXPECT_EQ(kill(*sleeper, 0), 0) << "still running";
  kill(*sleeper, SIGKILL);
  // The test itself never waits for the child, so it can vanish from the process table only if the
  // spawning side reaps it.
  EXPECT_TRUE(reapedWithin(*sleeper, std::chrono::seconds(5)));

  std::optional<pid_t> quick = SystemServices::spawnDetached({"true"});
  ASSERT_TRUE(quick);
  EXPECT_TRUE(reapedWithin(*quick, std::chrono::seconds(5)));

  EXPECT_FALSE(SystemServices::spawnDetached({"afterhours-no-such-program"}));
  // One entry in all: the program that could not be started leaves it, and the two good spawns add
  // none.
  EXPECT_EQ(Log::entries().size(), 1u);
  EXPECT_FALSE(SystemServices::spawnDetached({}));
}

}  // namespace
}  // namespace ah
