// The settings file and the language file beside the program: choosing the
// language, the paths, the text lookups and the settings.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "settings/app_files.h"
#include "tests/unit/test_support.h"

namespace {

namespace fs = std::filesystem;

// Sets or unsets environment variables for one test and restores them afterwards.
class EnvironmentGuard {
 public:
  // Puts back every variable that Set touched: the saved text is restored, and a variable that was
  // unset before is unset again.
  ~EnvironmentGuard() {
    for (const auto& [name, value] : saved_) {
      if (value)
        ::setenv(name.c_str(), value->c_str(), 1);
      else
        ::unsetenv(name.c_str());
    }
  }
  void Set(const std::string& name, const char* value) {
    // Only the first Set of a name saves the old value, so setting it several times in one test
    // still restores the value it had before the test.
    if (!saved_.count(name)) {
      const char* old = std::getenv(name.c_str());
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    // A nullptr value unsets the variable, which differs from setting it to "".
    if (value)
      ::setenv(name.c_str(), value, 1);
    else
      ::unsetenv(name.c_str());
  }

 private:
  // Each name maps to the value it had before its first Set, or nullopt when it was unset.
  std::map<std::string, std::optional<std::string>> saved_;
};

TEST(AppFilesLanguage, ConfiguredNameWinsElseTheLocaleChooses) {
  struct Case {
    const char* configured;
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    const char* expected;
  };
  // A non-empty configured name is returned as it is, even an unknown one. Otherwise only zh_CN,
  // with or without an encoding suffix, gives lang_cn; zh_TW, bare zh, C and en give lang_en. The
  // first of LC_ALL, LC_MESSAGES and LANG that is set and non-empty decides, so "C" in LC_ALL wins
  // over zh_CN in LC_MESSAGES.
  const std::vector<Case> cases = {
      {"lang_en", "zh_CN.UTF-8", "zh_CN.UTF-8", "zh_CN.UTF-8", "lang_en"},
      {"lang_cn", nullptr, nullptr, "en_US.UTF-8", "lang_cn"},
      {"my_language", nullptr, nullptr, nullptr, "my_language"},
      {"", nullptr, nullptr, nullptr, "lang_en"},
      {"", "", "", "", "lang_en"},
      {"", nullptr, nullptr, "zh_CN.UTF-8", "lang_cn"},
      {"", nullptr, nullptr, "zh_CN", "lang_cn"},
      {"", nullptr, nullptr, "zh_CN.GB18030", "lang_cn"},
      {"", nullptr, nullptr, "zh_TW.UTF-8", "lang_en"},
      {"", nullptr, nullptr, "zh", "lang_en"},
      {"", nullptr, nullptr, "C", "lang_en"},
      {"", nullptr, nullptr, "en_US.UTF-8", "lang_en"},
      // LC_ALL comes first, then LC_MESSAGES, then LANG; an empty variable counts as unset.
      {"", "en_US.UTF-8", nullptr, "zh_CN.UTF-8", "lang_en"},
      {"", "zh_CN.UTF-8", nullptr, "en_US.UTF-8", "lang_cn"},
      {"", "C", "zh_CN.UTF-8", "zh_CN.UTF-8", "lang_en"},
      {"", nullptr, "zh_CN.UTF-8", "en_US.UTF-8", "lang_cn"},
      {"", nullptr, "en_GB.UTF-8", "zh_CN.UTF-8", "lang_en"},
      {"", "", "zh_CN.UTF-8", "en_US.UTF-8", "lang_cn"},
      {"", "", "", "zh_CN.UTF-8", "lang_cn"},
  };
  // Keeps an unset variable apart from an empty one in the trace, since the two cases differ.
  auto show = [](const char* value) { return value ? "\"" + std::string(value) + "\"" : std::string("unset"); };
  for (const Case& c : cases) {
    SCOPED_TRACE("configured \"" + std::string(c.configured) + "\", LC_ALL " + show(c.lcAll) + ", LC_MESSAGES " +
                 show(c.lcMessages) + ", LANG " + show(c.lang));
    EXPECT_EQ(AppFiles::ChooseLanguage(c.configured, c.lcAll, c.lcMessages, c.lang), c.expected);
  }
}

// The settings file is always "setting.ini", and the language file is the language name plus
// ".lng", both directly in the given directory.
TEST(AppFilesPaths, BothFilesLieInTheProgramDirectory) {
  const AppFiles files("/opt/corvane", "lang_cn");
  EXPECT_EQ(files.ProgramDirectory(), fs::path("/opt/corvane"));
  EXPECT_EQ(files.SettingsPath(), fs::path("/opt/corvane/setting.ini"));
  EXPECT_EQ(files.LanguagePath(), fs::path("/opt/corvane/lang_cn.lng"));
}

// A program directory whose language file the test writes itself.
class AppFilesText : public testing::Test {
 protected:
  // Overwrites lang_en.lng, the file files_ reads, with the given content.
  void Language(const std::string& content) { dir_.Write("lang_en.lng", content); }
  test::ProgramDir dir_;
  AppFiles files_ = dir_.Files("lang_en");
};

TEST_F(AppFilesText, GetTextReadsSectionStringAndTurnsEscapesIntoControlCharacters) {
  // Only [String] is searched, and keys match without regard to case. Only \n and \t become
  // control characters; any other backslash stays as written. A missing key, or one found only in
  // [Face], gives "Not Found", while an empty value gives "".
  Language(
      "[String]\n"
      "IDS_PLAIN=Read from radio\n"
      "IDS_TWO_LINES=First line\\nSecond line\n"
      "IDS_TAB=Name\\tValue\n"
      "IDS_BOTH=a\\n\\tb\\n\n"
      "IDS_NO_OTHER_ESCAPES=C:\\dir\\x \\\\ \\r \\\"\n"
      "IDS_EMPTY=\n"
      "ids_lower=found case-insensitively\n"
      "[Face]\n"
      "IDS_FACE_ONLY=not a string\n");
  struct Case {
    const char* key;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"IDS_PLAIN", "Read from radio"},
      {"IDS_TWO_LINES", "First line\nSecond line"},
      {"IDS_TAB", "Name\tValue"},
      {"IDS_BOTH", "a\n\tb\n"},
      {"IDS_NO_OTHER_ESCAPES", "C:\\dir\\x \\\\ \\r \\\""},
      {"IDS_EMPTY", ""},
      {"IDS_LOWER", "found case-insensitively"},
      {"IDS_MISSING", "Not Found"},
      {"IDS_FACE_ONLY", "Not Found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(files_.GetText(c.key), c.expected);
  }
}

TEST_F(AppFilesText, GetTextReadsAtMost999Bytes) {
  struct Case {
    const char* name;
    std::string value;
    std::string expected;
  };
  const std::string eAcute = "\xC3\xA9";
  // The 999-byte limit applies to the raw text. 997 x's plus the two-byte "\n" escape fit exactly
  // and become a newline; with 998 x's only the backslash fits and is kept as it is. The two-byte
  // é would end at byte 1000, so it is dropped whole rather than split, leaving 998 x's.
  const std::vector<Case> cases = {
      {"exactly 999", std::string(999, 'x'), std::string(999, 'x')},
      {"longer", std::string(1500, 'x'), std::string(999, 'x')},
      // The limit applies to the text as read, before the escapes are replaced.
      {"escape inside the limit", std::string(997, 'x') + "\\nyy", std::string(997, 'x') + "\n"},
      {"escape cut in half", std::string(998, 'x') + "\\nyy", std::string(998, 'x') + "\\"},
      {"character not split", std::string(998, 'x') + eAcute, std::string(998, 'x')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Language("[String]\nIDS_LONG=" + c.value + "\n");
    EXPECT_EQ(files_.GetText("IDS_LONG"), c.expected);
  }
}

// With no language file, each lookup gives its own empty form: "Not Found", "", an empty list, or
// nullopt.
TEST_F(AppFilesText, MissingLanguageFileGivesNotFoundAndEmptyLists) {
  const AppFiles files(dir_.Path(), "lang_xx");
  EXPECT_EQ(files.GetText("IDS_WARN_CLEAR"), "Not Found");
  EXPECT_EQ(files.FaceText("IDS_COL0"), "");
  EXPECT_TRUE(files.OptionList("SCANTYPE").empty());
  EXPECT_EQ(files.OptionText("SCANTYPE", 0), "");
  EXPECT_EQ(files.ResourceText(1), std::nullopt);
}

TEST_F(AppFilesText, FaceTextIsAtMost29BytesAndEmptyWhenMissing) {
  // Only [Face] is searched, and each text is cut to at most 29 bytes: 33 digits keep their first
  // 29. After 28 digits, 频 takes three bytes in UTF-8 and would end at byte 31, so it is dropped
  // whole, leaving 28 bytes.
  Language(
      "[Face]\n"
      "IDS_COL1=RX Frequency\n"
      "IDS_LONG=123456789012345678901234567890123\n"
      "IDS_WIDE=1234567890123456789012345678频道\n"
      "[String]\n"
      "IDS_STRING_ONLY=x\n");
  EXPECT_EQ(files_.FaceText("IDS_COL1"), "RX Frequency");
  EXPECT_EQ(files_.FaceText("ids_col1"), "RX Frequency");
  EXPECT_EQ(files_.FaceText("IDS_LONG"), "12345678901234567890123456789");
  EXPECT_EQ(files_.FaceText("IDS_WIDE"), "1234567890123456789012345678");
  EXPECT_EQ(files_.FaceText("IDS_MISSING"), "");
  EXPECT_EQ(files_.FaceText("IDS_STRING_ONLY"), "");
}

TEST_F(AppFilesText, OptionListRunsUpToTheFirstMissingKey) {
  Language(
      "[SCANTYPE]\n"
      "1=Carrier\n"
      "0=Time\n"
      "2=\n"
      "3=Search\n"
      "5=after the gap\n"
      "[PRIORITY]\n"
      "1=no entry 0\n"
      "[EMPTY]\n");
  // Entries are gathered by key number, 0, 1, 2 and so on, whatever their order in the file. The
  // list stops at the first missing number, 4, so "5" is not in it, while the empty "2" is kept by
  // default. PRIORITY has no key 0, so its list is empty.
  EXPECT_EQ(files_.OptionList("SCANTYPE"), (std::vector<std::string>{"Time", "Carrier", "", "Search"}));
  EXPECT_EQ(files_.OptionList("scantype").size(), 4u);
  EXPECT_TRUE(files_.OptionList("PRIORITY").empty());
  EXPECT_TRUE(files_.OptionList("EMPTY").empty());
  EXPECT_TRUE(files_.OptionList("ABSENT").empty());
  // The signalling page's lists end at an empty entry too.
  constexpr auto kMissingOrEmpty = LanguageTexts::ListEnd::MissingOrEmpty;
  // Stopping at an empty entry as well cuts SCANTYPE at key 2, leaving only Time and Carrier.
  EXPECT_EQ(files_.OptionList("SCANTYPE", kMissingOrEmpty), (std::vector<std::string>{"Time", "Carrier"}));
  EXPECT_TRUE(files_.OptionList("PRIORITY", kMissingOrEmpty).empty());

  EXPECT_EQ(files_.OptionText("SCANTYPE", 0), "Time");
  EXPECT_EQ(files_.OptionText("SCANTYPE", 3), "Search");
  // OptionText finds key 5 directly, even though the list does not reach it.
  EXPECT_EQ(files_.OptionText("SCANTYPE", 5), "after the gap");
  EXPECT_EQ(files_.OptionText("SCANTYPE", 4), "");
  EXPECT_EQ(files_.OptionText("PRIORITY", 0), "");
}

TEST_F(AppFilesText, ResourceTextIsNulloptWhenMissingOrEmpty) {
  // Keys are "^" followed by the number, and only [Resource] is searched. Empty values and values
  // of only spaces count as missing and give nullopt.
  Language(
      "[Resource]\n"
      "^1=OK\n"
      "^100=About Corvane\n"
      "^2=\n"
      "^3=   \n"
      "[String]\n"
      "^4=in the wrong section\n");
  EXPECT_EQ(files_.ResourceText(1), "OK");
  EXPECT_EQ(files_.ResourceText(100), "About Corvane");
  EXPECT_EQ(files_.ResourceText(10), std::nullopt);
  EXPECT_EQ(files_.ResourceText(2), std::nullopt);
  EXPECT_EQ(files_.ResourceText(3), std::nullopt);
  EXPECT_EQ(files_.ResourceText(4), std::nullopt);
}

TEST_F(AppFilesText, AChangedLanguageFileTakesEffectAtTheNextLookup) {
  // Nothing is cached: each lookup reads the file as it is now, so a rewrite shows at once and a
  // removed file gives "Not Found".
  Language("[String]\nIDS_PROMPT=Prompt\n[Face]\nIDS_COL0=No.\n[SCANTYPE]\n0=Time\n[Resource]\n^1=OK\n");
  EXPECT_EQ(files_.GetText("IDS_PROMPT"), "Prompt");
  EXPECT_EQ(files_.FaceText("IDS_COL0"), "No.");
  EXPECT_EQ(files_.OptionList("SCANTYPE").size(), 1u);
  EXPECT_EQ(files_.ResourceText(1), "OK");

  Language("[String]\nIDS_PROMPT=Hint\n[Face]\nIDS_COL0=Nr.\n[SCANTYPE]\n0=Time\n1=Carrier\n[Resource]\n^1=Fine\n");
  EXPECT_EQ(files_.GetText("IDS_PROMPT"), "Hint");
  EXPECT_EQ(files_.FaceText("IDS_COL0"), "Nr.");
  EXPECT_EQ(files_.OptionList("SCANTYPE").size(), 2u);
  EXPECT_EQ(files_.ResourceText(1), "Fine");

  fs::remove(files_.LanguagePath());
  EXPECT_EQ(files_.GetText("IDS_PROMPT"), "Not Found");
}

// ------------------------------------------------------------------ language choice

// The Language menu's list: the language files beside the program in file-name order,
// each under the name it gives itself, or its base name when it gives none; other files
// and folders are not languages.
TEST(AppFilesLanguages, TheLanguageFilesBesideTheProgramNameThemselves) {
  // Each of the language files lang_cn and lang_en that the test directory provides names itself,
  // while the lang_de file written here has no name and is listed under its base name. The ".bak"
  // file, language.lng and the directory named lang_xx.lng are not listed.
  test::ProgramDir dir;
  dir.Write("lang_de.lng", "[String]\nIDS_PROMPT=Hinweis\n");
  dir.Write("lang_fr.lng.bak", "[String]\nIDS_LANGUAGE_NAME=Français\n");
  dir.Write("language.lng", "[String]\nIDS_LANGUAGE_NAME=Other\n");
  fs::create_directory(dir.Path() / "lang_xx.lng");
  std::vector<std::pair<std::string, std::string>> listed;
  for (const LanguageChoice& choice : dir.Files().Languages()) listed.emplace_back(choice.file, choice.name);
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"lang_cn", "中文(&C)"}, {"lang_de", "lang_de"}, {"lang_en", "&English"}};
  EXPECT_EQ(listed, expected);
  // A directory that does not exist lists no languages rather than failing.
  EXPECT_EQ(AppFiles(dir.Path() / "absent", "lang_en").Languages().size(), 0u);
}

// The shipped files name their locales, which choose the toolkit's translations.
TEST(AppFilesLanguages, TheShippedFilesNameTheirLocales) {
  EXPECT_EQ(AppFiles(test::SourceDataDir(), "lang_en").Texts().LocaleName(), "en_US");
  EXPECT_EQ(AppFiles(test::SourceDataDir(), "lang_cn").Texts().LocaleName(), "zh_CN");
  test::ProgramDir dir;
  dir.Write("lang_en.lng", "[String]\nIDS_PROMPT=Notice\n");
  // A file without a locale or language entry gives "" for both names.
  EXPECT_EQ(dir.Files().Texts().LocaleName(), "");
  EXPECT_EQ(dir.Files().Texts().LanguageName(), "");
}

// A switch takes effect at the next lookup and is stored for the next start, where
// Locate finds it; a settings file that cannot be written still switches, and says so.
TEST(AppFilesLanguages, SwitchingUsesTheFileAtOnceAndStoresTheChoice) {
  test::ProgramDir dir;
  AppFiles files = dir.Files("lang_en");
  EXPECT_EQ(files.GetText("IDS_PROMPT"), "Notice");
  // The switch changes the file used for the next lookup and also writes the choice under
  // setup/language in the settings file.
  ASSERT_TRUE(files.SwitchLanguage("lang_cn"));
  EXPECT_EQ(files.LanguageFile(), "lang_cn");
  EXPECT_EQ(files.LanguagePath(), dir.Path() / "lang_cn.lng");
  EXPECT_EQ(files.GetText("IDS_PROMPT"), "提示");
  EXPECT_EQ(files.Setting("setup", "language", "", 259), "lang_cn");
  const std::string home = dir.Path().string();
  // Locate starts from a directory that does not exist, with the second field of its start
  // pointing at dir, and picks up the stored lang_cn.
  EXPECT_EQ(AppFiles::Locate(FileSearchStart{"/nonexistent", home.c_str()}).files->LanguagePath(),
            dir.Path() / "lang_cn.lng");

  AppFiles unwritable(dir.Path() / "absent", "lang_en");
  // The settings cannot be written, so the call returns false, yet the switch still takes effect.
  EXPECT_FALSE(unwritable.SwitchLanguage("lang_cn"));
  EXPECT_EQ(unwritable.LanguageFile(), "lang_cn");
}

// ------------------------------------------------------------------ settings

class AppFilesSettings : public testing::Test {
 protected:
  test::ProgramDir dir_;
  AppFiles files_ = dir_.Files();
};

TEST_F(AppFilesSettings, ReadsTheSettingsFile) {
  dir_.Write("setting.ini",
             "[setup]\nlanguage=lang_cn\ncom=3\nautocom=0\nctcdcs=\n[model]\nfdisp0=CV-101 VHF 136-174 MHz\n");
  // The last argument limits the length: 6 keeps "CV-101", and 29 keeps the whole 22-character
  // value. An empty value is returned as "", not as the default; only a missing key gives the
  // default.
  EXPECT_EQ(files_.Setting("setup", "language", "", 259), "lang_cn");
  EXPECT_EQ(files_.Setting("setup", "autocom", "1", 259), "0");
  EXPECT_EQ(files_.Setting("setup", "ctcdcs", "13", 7), "");
  EXPECT_EQ(files_.Setting("setup", "missing", "13", 7), "13");
  EXPECT_EQ(files_.Setting("model", "fdisp0", "", 29), "CV-101 VHF 136-174 MHz");
  EXPECT_EQ(files_.Setting("model", "fdisp0", "", 6), "CV-101");
  EXPECT_EQ(files_.SettingInt("setup", "com", 1), 3);
  // An empty value is not a number, so SettingInt falls back to its default.
  EXPECT_EQ(files_.SettingInt("setup", "ctcdcs", 13), 13);
  EXPECT_EQ(files_.SettingInt("setup", "missing", 1), 1);
  // FindSetting keeps "missing" (nullopt) apart from "empty" ("").
  EXPECT_EQ(files_.FindSetting("model", "fdisp0"), "CV-101 VHF 136-174 MHz");
  EXPECT_EQ(files_.FindSetting("model", "fdisp1"), std::nullopt);
  EXPECT_EQ(files_.FindSetting("setup", "ctcdcs"), "");
}

TEST_F(AppFilesSettings, WriteSettingChangesOneLineAndIsReadBackAtOnce) {
  const std::string before = test::ReadAll(files_.SettingsPath());
  ASSERT_TRUE(files_.WriteSetting("setup", "com", "7"));
  EXPECT_EQ(files_.SettingInt("setup", "com", 1), 7);
  const std::string after = test::ReadAll(files_.SettingsPath());

  // Only the "com" line differs; comments and model entries are untouched.
  const std::size_t at = before.find("\ncom=");
  ASSERT_NE(at, std::string::npos);
  const std::size_t end = before.find('\n', at + 1);
  EXPECT_EQ(after.substr(0, at + 1), before.substr(0, at + 1));
  EXPECT_EQ(after.substr(after.find('\n', at + 1)), before.substr(end));

  // A section that is not in the file yet is added, and the earlier setup/com value survives the
  // write.
  ASSERT_TRUE(files_.WriteSetting("ports", "1", "/dev/pts/7"));
  EXPECT_EQ(files_.Setting("ports", "1", "", 259), "/dev/pts/7");
  EXPECT_EQ(files_.SettingInt("setup", "com", 1), 7);
}

TEST_F(AppFilesSettings, AChangedSettingsFileTakesEffectAtTheNextLookup) {
  // Settings are not cached either: a rewrite shows at the next lookup.
  dir_.Write("setting.ini", "[setup]\ncom=2\n");
  EXPECT_EQ(files_.SettingInt("setup", "com", 1), 2);
  dir_.Write("setting.ini", "[setup]\ncom=4\n");
  EXPECT_EQ(files_.SettingInt("setup", "com", 1), 4);
}

TEST_F(AppFilesSettings, WriteSettingFailsWithoutTouchingAnythingWhenTheDirectoryIsGone) {
  const AppFiles elsewhere(dir_.Path() / "absent", "lang_en");
  EXPECT_FALSE(elsewhere.WriteSetting("setup", "com", "2"));
  // Writing fails, and the missing directory is not created.
  EXPECT_FALSE(fs::exists(dir_.Path() / "absent"));
}

// ------------------------------------------------------------------ locating the program directory

class AppFilesLocate : public testing::Test {
 protected:
  void SetUp() override {
    // The locale variables are cleared so that the test host's locale cannot choose the language;
    // env_ restores them afterwards.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) env_.Set(name, nullptr);
  }
  EnvironmentGuard env_;
  test::ProgramDir dir_;
};

TEST_F(AppFilesLocate, CorvaneHomeNamesTheProgramDirectory) {
  env_.Set("CORVANE_HOME", dir_.Path().c_str());
  const std::optional<AppFiles> files = AppFiles::Locate().files;
  ASSERT_TRUE(files.has_value());
  EXPECT_EQ(files->ProgramDirectory(), dir_.Path());
  EXPECT_EQ(files->SettingsPath(), dir_.Path() / "setting.ini");
  EXPECT_EQ(files->LanguagePath(), dir_.Path() / "lang_en.lng");
}

TEST_F(AppFilesLocate, LanguageComesFromTheSettingsElseFromTheLocale) {
  env_.Set("CORVANE_HOME", dir_.Path().c_str());
  struct Case {
    std::string setting;
    const char* lang;
    const char* expected;
  };
  // A language in the settings wins over LANG. An empty or missing language entry, or an empty
  // settings file, leaves the choice to LANG, and an unknown locale such as de_DE gives lang_en.
  const std::vector<Case> cases = {
      {"[setup]\nlanguage=lang_cn\n", "en_US.UTF-8", "lang_cn.lng"},
      {"[setup]\nlanguage=lang_en\n", "zh_CN.UTF-8", "lang_en.lng"},
      {"[setup]\nlanguage=\n", "zh_CN.UTF-8", "lang_cn.lng"},
      {"[setup]\nlanguage=\n", "en_US.UTF-8", "lang_en.lng"},
      {"[setup]\ncom=1\n", "zh_CN.UTF-8", "lang_cn.lng"},
      {"", "de_DE.UTF-8", "lang_en.lng"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting + " with LANG " + c.lang);
    dir_.Write("setting.ini", c.setting);
    env_.Set("LANG", c.lang);
    const std::optional<AppFiles> files = AppFiles::Locate().files;
    ASSERT_TRUE(files.has_value());
    EXPECT_EQ(files->LanguagePath(), dir_.Path() / c.expected);
  }
}

TEST_F(AppFilesLocate, NoSettingsFileGivesNothing) {
  test::TempDir empty;
  env_.Set("CORVANE_HOME", empty.Path().c_str());
  // A directory without setting.ini yields exactly the missing-settings message.
  EXPECT_EQ(AppFiles::Locate().problem, kMissingSettingsMessage);

  // A directory of that name is not a settings file.
  fs::create_directory(empty / "setting.ini");
  EXPECT_FALSE(AppFiles::Locate().files.has_value());

  env_.Set("CORVANE_HOME", (dir_.Path() / "absent").c_str());
  EXPECT_FALSE(AppFiles::Locate().files.has_value());
}

TEST_F(AppFilesLocate, WithoutCorvaneHomeTheExecutablesDirectoryIsUsed) {
  env_.Set("CORVANE_HOME", nullptr);
  // With no home variable set, the directory of the running executable is used, read here from
  // /proc/self/exe. The test holds whether or not a setting.ini lies beside the test binary:
  // Locate succeeds only if one does.
  const fs::path executableDirectory = fs::read_symlink("/proc/self/exe").parent_path();
  EXPECT_EQ(AppFiles::DefaultProgramDirectory(), executableDirectory);
  const std::optional<AppFiles> files = AppFiles::Locate().files;
  ASSERT_EQ(files.has_value(), fs::is_regular_file(executableDirectory / "setting.ini"));
  if (files) {
    EXPECT_EQ(files->ProgramDirectory(), executableDirectory);
  }
}

// ------------------------------------------------------------------ an installed program

// A prefix as an install makes it: the programs in bin/, the shipped files in
// share/corvane/; beside it a fresh home of the user.
class InstalledProgram : public testing::Test {
 protected:
  // Builds the prefix under the temporary root: usr/bin, usr/share/corvane with the three shipped
  // files copied from the source data, and an empty home directory.
  InstalledProgram() {
    fs::create_directories(Bin());
    fs::create_directories(Shipped());
    for (const char* name : {"setting.ini", "lang_en.lng", "lang_cn.lng"})
      fs::copy_file(test::SourceDataDir() / name, Shipped() / name);
    fs::create_directories(Home());
  }
  fs::path Bin() const { return root_ / "usr/bin"; }
  fs::path Shipped() const { return root_ / "usr/share/corvane"; }
  fs::path Home() const { return root_ / "home/user"; }
  fs::path UserFolder() const { return Home() / ".config/corvane"; }
  // Starts the search from bin with the fake home, leaving two optional fields as nullptr; one of
  // them, xdgConfigHome, is set per case in the base-directory test.
  FileSearchStart Start() const { return FileSearchStart{Bin(), nullptr, nullptr, home_.c_str()}; }
  // Every file and folder under the prefix with its size, to see that nothing was written there.
  std::map<std::string, std::uintmax_t> PrefixListing() const {
    std::map<std::string, std::uintmax_t> listing;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root_ / "usr"))
      listing[entry.path().string()] = entry.is_regular_file() ? entry.file_size() : 0;
    return listing;
  }

  test::TempDir root_;
  // Declared after root_ so that Home() sees an initialised root; the string lives as long as the
  // fixture, so the pointer that Start passes stays valid.
  std::string home_ = Home().string();
};

TEST_F(InstalledProgram, FirstStartCopiesTheShippedSettingsIntoTheUsersFolder) {
  struct Case {
    mode_t umask;
    int fileMode;
  };
  // Each umask is run as a first start, since .config is removed each time. The copied file
  // follows the umask (022 gives 0644, 077 gives 0600), while both folders are 0700 in either
  // case.
  for (const Case& c : std::vector<Case>{{022, 0644}, {077, 0600}}) {
    SCOPED_TRACE(c.umask);
    fs::remove_all(Home() / ".config");
    const test::ScopedUmask mask(c.umask);
    const auto before = PrefixListing();
    const LocatedFiles located = AppFiles::Locate(Start());
    ASSERT_TRUE(located.files.has_value()) << located.problem;
    EXPECT_EQ(located.files->SettingsPath(), UserFolder() / "setting.ini");
    EXPECT_EQ(located.files->ProgramDirectory(), Shipped());
    EXPECT_EQ(located.files->LanguagePath(), Shipped() / "lang_en.lng");
    EXPECT_EQ(test::ReadAll(UserFolder() / "setting.ini"), test::ReadAll(Shipped() / "setting.ini"));
    EXPECT_EQ(test::FileMode(UserFolder() / "setting.ini"), c.fileMode);
    EXPECT_EQ(test::FileMode(UserFolder()), 0700);
    EXPECT_EQ(test::FileMode(Home() / ".config"), 0700);
    // Only setting.ini is copied into the user's folder; the language files stay in the shipped
    // directory.
    EXPECT_EQ(std::distance(fs::directory_iterator(UserFolder()), fs::directory_iterator()), 1) << "only setting.ini";

    // The settings written go to the user's file; the prefix stays as it was.
    ASSERT_TRUE(located.files->WriteSetting("setup", "com", "5"));
    // A second Locate reads the 5 back from the user's copy, and the prefix listing is unchanged.
    EXPECT_EQ(AppFiles::Locate(Start()).files->SettingInt("setup", "com", 1), 5);
    EXPECT_EQ(PrefixListing(), before);
  }
}

TEST_F(InstalledProgram, TheUsersOwnSettingsAreKeptAndChooseTheLanguage) {
  fs::create_directories(UserFolder());
  const std::string own = "[setup]\nlanguage=lang_cn\ncom=3\n";
  const fs::path file = UserFolder() / "setting.ini";
  // An existing user file is read, not replaced, and its language entry chooses the shipped
  // lang_cn file.
  std::ofstream(file) << own;
  const LocatedFiles located = AppFiles::Locate(Start());
  ASSERT_TRUE(located.files.has_value()) << located.problem;
  EXPECT_EQ(test::ReadAll(file), own);
  EXPECT_EQ(located.files->LanguagePath(), Shipped() / "lang_cn.lng");
  EXPECT_EQ(located.files->SettingInt("setup", "com", 1), 3);
}

TEST_F(InstalledProgram, TheUsersFolderFollowsTheBaseDirectoryRules) {
  const fs::path xdg = root_ / "xdg";
  const std::string xdgText = xdg.string();
  struct Case {
    const char* name;
    const char* xdgConfigHome;
    fs::path expected;
  };
  // An absolute XDG_CONFIG_HOME gets "corvane" appended. An empty or relative value is ignored in
  // favour of ~/.config/corvane, and nothing named "relative" may appear under the current
  // directory.
  const std::vector<Case> cases = {
      {"XDG_CONFIG_HOME set", xdgText.c_str(), xdg / "corvane"},
      {"XDG_CONFIG_HOME empty", "", UserFolder()},
      {"XDG_CONFIG_HOME relative, ignored", "relative/config", UserFolder()},
      {"XDG_CONFIG_HOME unset", nullptr, UserFolder()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FileSearchStart start = Start();
    start.xdgConfigHome = c.xdgConfigHome;
    const LocatedFiles located = AppFiles::Locate(start);
    ASSERT_TRUE(located.files.has_value()) << located.problem;
    EXPECT_EQ(located.files->SettingsPath(), c.expected / "setting.ini");
    EXPECT_TRUE(fs::is_regular_file(c.expected / "setting.ini"));
  }
  EXPECT_FALSE(fs::exists(fs::current_path() / "relative"));
}

TEST_F(InstalledProgram, AWritableProgramDirectoryWithSettingsIsUsedAsItIs) {
  const test::ProgramDir beside;
  FileSearchStart start = Start();
  // A program directory that is writable and holds settings is used in place, with no copy made in
  // the home.
  start.executableDirectory = beside.Path();
  const LocatedFiles located = AppFiles::Locate(start);
  ASSERT_TRUE(located.files.has_value()) << located.problem;
  EXPECT_EQ(located.files->SettingsPath(), beside.Path() / "setting.ini");
  EXPECT_EQ(located.files->ProgramDirectory(), beside.Path());
  EXPECT_FALSE(fs::exists(Home() / ".config"));
}

TEST_F(InstalledProgram, AReadOnlyProgramDirectoryShipsTheFilesAndTheUserKeepsTheSettings) {
  // The superuser can write to the folder even without the write bit, so the test could not see
  // the read-only path.
  if (::geteuid() == 0) GTEST_SKIP() << "the superuser may write in any folder";
  const test::ProgramDir beside;
  fs::permissions(beside.Path(), fs::perms::owner_write, fs::perm_options::remove);
  FileSearchStart start = Start();
  start.executableDirectory = beside.Path();
  const LocatedFiles located = AppFiles::Locate(start);
  // The write bit is restored before any assertion, so a failed check still leaves a temporary
  // directory that can be removed.
  fs::permissions(beside.Path(), fs::perms::owner_write, fs::perm_options::add);
  ASSERT_TRUE(located.files.has_value()) << located.problem;
  EXPECT_EQ(located.files->ProgramDirectory(), beside.Path());
  EXPECT_EQ(located.files->SettingsPath(), UserFolder() / "setting.ini");
}

TEST_F(InstalledProgram, ASettingsFolderThatCannotBeMadeIsExplained) {
  // A file where a folder should be stands in for any folder that cannot be made; it
  // fails the same way for the superuser.
  std::ofstream(Home() / ".config") << "not a folder";
  struct Case {
    const char* name;
    const char* shippedLanguage;  // nullptr: no language file can be read
    std::string expectedText;
  };
  // The message is in the language named by the shipped settings. If that language file cannot be
  // read, the built-in text is used. In every case the message ends with the path and the system's
  // error text.
  const std::vector<Case> cases = {
      {"English", "lang_en", "Your settings folder could not be prepared"},
      {"Chinese", "lang_cn", "无法准备您的设置文件夹"},
      {"no language file", nullptr, std::string(kUserSettingsFailedMessage)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Rewritten for each case so that the shipped settings name that case's language.
    std::ofstream(Shipped() / "setting.ini")
        << "[setup]\nlanguage=" << (c.shippedLanguage ? c.shippedLanguage : "lang_absent") << "\n";
    const LocatedFiles located = AppFiles::Locate(Start());
    EXPECT_FALSE(located.files.has_value());
    EXPECT_NE(located.problem.find(c.expectedText), std::string::npos) << located.problem;
    EXPECT_NE(located.problem.find((Home() / ".config").string() + ": " + std::strerror(ENOTDIR)), std::string::npos)
        << located.problem;
  }
  // The file standing in the folder's place is left as it was.
  EXPECT_TRUE(fs::is_regular_file(Home() / ".config"));
}

TEST_F(InstalledProgram, ASettingsFileThatCannotBeUsedIsExplainedAndLeftAlone) {
  // A non-empty directory named setting.ini cannot be used as the settings file; the problem names
  // its path, and the directory is left untouched.
  fs::create_directories(UserFolder() / "setting.ini" / "inside");
  const LocatedFiles located = AppFiles::Locate(Start());
  EXPECT_FALSE(located.files.has_value());
  EXPECT_NE(located.problem.find((UserFolder() / "setting.ini").string()), std::string::npos) << located.problem;
  EXPECT_TRUE(fs::is_directory(UserFolder() / "setting.ini" / "inside"));
}

// Without shipped settings there is nothing to copy, so Locate reports the missing-settings
// message and creates no user folder.
TEST_F(InstalledProgram, NoShippedSettingsAnywhereIsTheMissingSettingsMessage) {
  fs::remove(Shipped() / "setting.ini");
  const LocatedFiles located = AppFiles::Locate(Start());
  EXPECT_FALSE(located.files.has_value());
  EXPECT_EQ(located.problem, kMissingSettingsMessage);
  EXPECT_FALSE(fs::exists(Home() / ".config"));
}

}  // namespace

// Captions read aloud or written out (setting names, messages) lose their mnemonic marks.
TEST(AppFilesCaption, WithoutMnemonicDropsTheMarkInEitherForm) {
  // A single & before a character is dropped, and the "(&Q)" form is dropped with its parentheses.
  // "&&" becomes a single &, a & right before ")" is dropped, leaving "()", and a trailing & is
  // kept.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"S&quelch Level", "Squelch Level"},
      {"静噪等级(&Q)", "静噪等级"},
      {"请输入密码(&P)：", "请输入密码："},
      {"* a&nd # (ms)", "* and # (ms)"},
      {"Save && Exit", "Save & Exit"},
      {"(&)", "()"},
      {"Trailing &", "Trailing &"},
      {"No mark", "No mark"},
  };
  for (const auto& [caption, text] : cases) EXPECT_EQ(WithoutMnemonic(caption), text) << caption;
}
