/*
 * Finds the program's files at start and answers lookups in them. Locate turns a FileSearchStart
 * (environment and executable folder) into a program directory and a settings path. For an
 * installed program it first makes the user's settings folder and copies the shipped setting.ini
 * into it. It returns either an AppFiles or a message saying why not. AppFiles keeps only paths
 * and the language base name. Each text lookup loads the language file through profile::Load into
 * a LanguageTexts, and each setting call hands settingsPath_ to a profile function, so every call
 * sees the files as they are now.
 */
#include "settings/app_files.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "settings/file_io.h"
#include "settings/profile.h"

namespace {

// Byte limits passed to profile::TruncateUtf8: general texts, Resource captions, list entries and
// Face labels, and language names.
constexpr std::size_t kTextMaxBytes = 999;
constexpr std::size_t kResourceMaxBytes = 1023;
constexpr std::size_t kListEntryMaxBytes = 29;
constexpr std::size_t kLanguageNameMaxBytes = 259;

// The search resumes after the inserted text, so a replacement is never scanned again: "a\\nb"
// gives "a", a line feed, "b".
void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

bool NonEmpty(const char* value) { return value != nullptr && *value != '\0'; }

constexpr const char* kSettingsFileName = "setting.ini";
// Language files are "lang_<something>.lng".
constexpr std::string_view kLanguagePrefix = "lang_";
constexpr const char* kLanguageExtension = ".lng";

#ifndef CORVANE_SHIPPED_FROM_BIN
#define CORVANE_SHIPPED_FROM_BIN "../share/corvane"
#endif
// The shipped files of an installed program, relative to the folder of its executable.
constexpr const char* kShippedFromExecutable = CORVANE_SHIPPED_FROM_BIN;

bool IsFile(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

// On Linux /proc/self/exe links to the running binary. When it cannot be read, the current
// directory stands in, and that is an empty path if it too fails.
std::filesystem::path ExecutableDirectory() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return std::filesystem::current_path(error);
  return program.parent_path();
}

// A missing or empty "language" key in section "setup" falls through to the locale choice in
// ChooseLanguage.
std::string LanguageFor(const std::filesystem::path& settingsPath, const FileSearchStart& start) {
  const std::string configured = profile::GetString(settingsPath, "setup", "language", "", kLanguageNameMaxBytes);
  return AppFiles::ChooseLanguage(configured, start.lcAll, start.lcMessages, start.lang);
}

// The per-user folder of the settings by the XDG base directory rules: $XDG_CONFIG_HOME when
// it is an absolute path (a relative one is to be ignored), else ~/.config.
std::optional<std::filesystem::path> UserSettingsFolder(const FileSearchStart& start) {
  if (NonEmpty(start.xdgConfigHome) && std::filesystem::path(start.xdgConfigHome).is_absolute())
    return std::filesystem::path(start.xdgConfigHome) / "corvane";
  if (NonEmpty(start.home)) return std::filesystem::path(start.home) / ".config" / "corvane";
  return std::nullopt;
}

// Why the user's settings cannot be used, in the language of the shipped files when they
// can say it: what failed (a folder or file) and the system's reason.
LocatedFiles UserSettingsProblem(const std::filesystem::path& shippedDirectory, const FileSearchStart& start,
                                 const std::filesystem::path& what, int error) {
  // The shipped setting.ini decides the language here, since the user's own may not exist yet.
  const AppFiles shipped(shippedDirectory, LanguageFor(shippedDirectory / kSettingsFileName, start));
  std::string text = shipped.GetText("IDS_USERSETTINGS_FAILED");
  // The fallback text covers both a missing language file and a key it lacks.
  if (text == kTextNotFound) text = kUserSettingsFailedMessage;
  return LocatedFiles{std::nullopt, text + "\n" + what.string() + ": " + std::strerror(error)};
}

LocatedFiles InOneDirectory(const std::filesystem::path& directory, const FileSearchStart& start) {
  if (!IsFile(directory / kSettingsFileName)) return LocatedFiles{std::nullopt, std::string(kMissingSettingsMessage)};
  return LocatedFiles{AppFiles(directory, LanguageFor(directory / kSettingsFileName, start)), ""};
}

// An installed program: the shipped files in shippedDirectory, the settings in the user's folder,
// copied from the shipped ones when the user has none yet.
LocatedFiles WithUserSettings(const std::filesystem::path& shippedDirectory, const FileSearchStart& start) {
  const std::optional<std::filesystem::path> folder = UserSettingsFolder(start);
  // Neither XDG_CONFIG_HOME (absolute) nor a home folder is known, so the default location is
  // reported as not found.
  if (!folder) return UserSettingsProblem(shippedDirectory, start, "~/.config/corvane", ENOENT);
  // MakeFolders gives the first path it could not make and leaves errno set; errno is read here
  // before any other call can change it.
  if (const std::optional<std::filesystem::path> failed = file_io::MakeFolders(*folder))
    return UserSettingsProblem(shippedDirectory, start, *failed, errno);

  const std::filesystem::path settings = *folder / kSettingsFileName;
  std::error_code ignored;
  // Something other than a regular file sits at the settings path: a folder is reported as EISDIR,
  // anything else (a socket or pipe) as EINVAL. Copying over it is not attempted.
  if (std::filesystem::exists(settings, ignored) && !IsFile(settings))
    return UserSettingsProblem(shippedDirectory, start, settings,
                               std::filesystem::is_directory(settings, ignored) ? EISDIR : EINVAL);
  if (!IsFile(settings)) {
    const std::filesystem::path original = shippedDirectory / kSettingsFileName;
    const std::optional<std::string> content = file_io::ReadFile(original);
    if (!content) return UserSettingsProblem(shippedDirectory, start, original, errno);
    // EEXIST: another start of the program made it meanwhile; that one is kept.
    if (!file_io::CreateFileAtomically(settings, *content) && errno != EEXIST)
      return UserSettingsProblem(shippedDirectory, start, settings, errno);
  }
  // The user's copy starts equal to the shipped file, so on a first start its language is the
  // shipped one.
  return LocatedFiles{AppFiles(shippedDirectory, settings, LanguageFor(settings, start)), ""};
}

}  // namespace

AppFiles::AppFiles(std::filesystem::path programDirectory, std::string_view languageName)
    : AppFiles(programDirectory, programDirectory / kSettingsFileName, languageName) {}

// languagePath_ is built from programDirectory_ and languageName_. This works only because those
// members are declared, and so initialised, before it.
AppFiles::AppFiles(std::filesystem::path programDirectory, std::filesystem::path settingsPath,
                   std::string_view languageName)
    : programDirectory_(std::move(programDirectory)),
      settingsPath_(std::move(settingsPath)),
      languageName_(languageName),
      languagePath_(programDirectory_ / (languageName_ + kLanguageExtension)) {}

std::vector<LanguageChoice> AppFiles::Languages() const {
  std::vector<std::string> names;
  std::error_code error;
  // The loop ends at the first error as well as at the end, so an unreadable folder gives an empty
  // list.
  for (std::filesystem::directory_iterator entry(programDirectory_, error), end; !error && entry != end;
       entry.increment(error)) {
    const std::filesystem::path& path = entry->path();
    const std::string stem = path.stem().string();
    // A name is kept only with the ".lng" extension, a "lang_" stem and a regular file.
    // "lang_en.lng" yields "lang_en", while "en.lng" or a folder named "lang_x.lng" is skipped.
    if (path.extension() == kLanguageExtension && stem.starts_with(kLanguagePrefix) && IsFile(path)) names.push_back(stem);
  }
  // A folder lists its files in no useful order.
  std::sort(names.begin(), names.end());
  std::vector<LanguageChoice> choices;
  for (const std::string& name : names) {
    // A file that cannot be loaded or gives no IDS_LANGUAGE_NAME gives an empty name, so its base
    // name is shown instead.
    std::string shown = LanguageTexts(profile::Load(programDirectory_ / (name + kLanguageExtension))).LanguageName();
    choices.push_back(LanguageChoice{name, shown.empty() ? name : std::move(shown)});
  }
  return choices;
}

bool AppFiles::SwitchLanguage(std::string_view name) {
  // The paths change before the write, so the new language is in use even when WriteSetting
  // returns false.
  languageName_ = name;
  languagePath_ = programDirectory_ / (languageName_ + kLanguageExtension);
  return WriteSetting("setup", "language", name);
}

std::filesystem::path AppFiles::DefaultProgramDirectory() {
  if (const char* home = std::getenv("CORVANE_HOME"); NonEmpty(home)) return home;
  return ExecutableDirectory();
}

std::string AppFiles::ChooseLanguage(std::string_view configured, const char* lcAll,
                                     const char* lcMessages, const char* lang) {
  // Locale order: LC_ALL, else LC_MESSAGES, else LANG, skipping unset or empty ones. LC_ALL=""
  // with LANG="zh_CN.UTF-8" gives "lang_cn". LC_ALL="C" gives "lang_en" whatever LANG says, and so
  // does "zh_TW".
  if (!configured.empty()) return std::string(configured);
  // The locale in effect for messages, by the usual precedence.
  const char* locale = NonEmpty(lcAll) ? lcAll : NonEmpty(lcMessages) ? lcMessages : lang;
  const bool chinese = NonEmpty(locale) && std::string_view(locale).starts_with("zh_CN");
  return chinese ? "lang_cn" : "lang_en";
}

LocatedFiles AppFiles::Locate() {
  FileSearchStart start{ExecutableDirectory(),  std::getenv("CORVANE_HOME"), std::getenv("XDG_CONFIG_HOME"),
                        nullptr,                std::getenv("LC_ALL"),       std::getenv("LC_MESSAGES"),
                        std::getenv("LANG")};
  // start.home points into this local string, which lives until Locate(start) has returned.
  const std::string home = UserHomeDirectory();
  start.home = home.c_str();
  return Locate(start);
}

std::string UserHomeDirectory() {
  if (const char* home = std::getenv("HOME"); NonEmpty(home)) return home;
  // Used when HOME is unset or empty. A failed lookup gives an empty string, and
  // UserSettingsFolder then has no ~/.config to fall back on.
  if (const passwd* user = ::getpwuid(::getuid()); user != nullptr && user->pw_dir != nullptr) return user->pw_dir;
  return {};
}

LocatedFiles AppFiles::Locate(const FileSearchStart& start) {
  // CORVANE_HOME is taken as is: without a setting.ini there the result is the missing-settings
  // message, and the executable folder is not tried.
  if (NonEmpty(start.corvaneHome)) return InOneDirectory(start.corvaneHome, start);
  const std::filesystem::path& beside = start.executableDirectory;
  const bool shippedBeside = IsFile(beside / kSettingsFileName);
  // Writable here means the folder, not setting.ini itself, as checked by access() for the real
  // user. A read-only folder holding setting.ini still serves as the shipped directory.
  if (shippedBeside && ::access(beside.c_str(), W_OK) == 0) return InOneDirectory(beside, start);
  // With /usr/bin as the executable folder the default gives /usr/bin/../share/corvane, normalised
  // to /usr/share/corvane.
  const std::filesystem::path shipped =
      shippedBeside ? beside : (beside / kShippedFromExecutable).lexically_normal();
  if (!IsFile(shipped / kSettingsFileName)) return LocatedFiles{std::nullopt, std::string(kMissingSettingsMessage)};
  return WithUserSettings(shipped, start);
}

const std::string* LanguageTexts::Find(std::string_view section, std::string_view key) const {
  // Without a loaded file every lookup misses, so GetText gives "Not Found" and the others give
  // empty or nullopt.
  return file_ ? file_->Find(section, key) : nullptr;
}

std::string LanguageTexts::GetText(std::string_view key) const {
  const std::string* found = Find("String", key);
  // Truncation comes before the escapes are replaced. Each replacement turns two bytes into one,
  // so the result stays within kTextMaxBytes.
  std::string text = profile::TruncateUtf8(found ? std::string_view(*found) : kTextNotFound, kTextMaxBytes);
  ReplaceAll(text, "\\n", "\n");
  ReplaceAll(text, "\\t", "\t");
  return text;
}

std::string LanguageTexts::GetCountText(std::string_view key, std::size_t count) const {
  std::string text = GetText(key);
  // Only the first "%d" is replaced: "...and %d more." with count 3 gives "...and 3 more."; a text
  // without "%d" comes back unchanged.
  if (const std::size_t at = text.find("%d"); at != std::string::npos) text.replace(at, 2, std::to_string(count));
  return text;
}

std::string LanguageTexts::FaceText(std::string_view key) const {
  const std::string* found = Find("Face", key);
  return found ? profile::TruncateUtf8(*found, kListEntryMaxBytes) : std::string();
}

std::string LanguageTexts::OptionText(std::string_view section, int index) const {
  const std::string* found = Find(section, std::to_string(index));
  return found ? profile::TruncateUtf8(*found, kListEntryMaxBytes) : std::string();
}

std::vector<std::string> LanguageTexts::OptionList(std::string_view section, ListEnd end) const {
  std::vector<std::string> entries;
  // Keys are probed from "0" upward, and there is no bound but the first gap. With keys 0, 1 and 3
  // the list has two entries.
  for (int index = 0;; ++index) {
    const std::string* entry = Find(section, std::to_string(index));
    if (entry == nullptr || (end == ListEnd::MissingOrEmpty && entry->empty())) break;
    entries.push_back(profile::TruncateUtf8(*entry, kListEntryMaxBytes));
  }
  return entries;
}

std::string WithoutMnemonic(std::string_view caption) {
  std::string text;
  text.reserve(caption.size());
  for (std::size_t at = 0; at < caption.size(); ++at) {
    const char c = caption[at];
    // "(&X)": the whole mark goes, the letter is not part of the text.
    if (c == '(' && at + 3 < caption.size() && caption[at + 1] == '&' && caption[at + 2] != '&' &&
        caption[at + 3] == ')') {
      at += 3;
      continue;
    }
    // A "&" as the last character has no letter after it and is kept as text.
    if (c == '&' && at + 1 < caption.size()) {
      text += caption[++at];  // "&&" keeps one "&"; "&X" keeps "X"
      continue;
    }
    text += c;
  }
  return text;
}

std::optional<std::string> LanguageTexts::ResourceText(int id) const {
  // The key is "^" and the decimal id: template 154 is looked up as "^154".
  const std::string* found = Find("Resource", "^" + std::to_string(id));
  if (found == nullptr || found->empty()) return std::nullopt;
  return profile::TruncateUtf8(*found, kResourceMaxBytes);
}

std::string LanguageTexts::LanguageName() const {
  const std::string* found = Find("String", "IDS_LANGUAGE_NAME");
  return found ? profile::TruncateUtf8(*found, kLanguageNameMaxBytes) : std::string();
}

std::string LanguageTexts::LocaleName() const {
  const std::string* found = Find("String", "IDS_LANGUAGE_LOCALE");
  return found ? profile::TruncateUtf8(*found, kLanguageNameMaxBytes) : std::string();
}

std::optional<std::string> LanguageTexts::ToolkitText(std::string_view context, std::string_view source) const {
  // The key joins context and source text with "/", as in "<context>/<source text>".
  const std::string* found = Find("Qt", std::string(context) + "/" + std::string(source));
  if (found == nullptr || found->empty()) return std::nullopt;
  return profile::TruncateUtf8(*found, kTextMaxBytes);
}

// Each setting call reads or writes settingsPath_ through profile, so a change made to the file
// meanwhile is seen.
std::optional<std::string> AppFiles::FindSetting(std::string_view section, std::string_view key) const {
  return profile::Find(settingsPath_, section, key);
}

std::string AppFiles::Setting(std::string_view section, std::string_view key,
                              std::string_view defaultValue, std::size_t maxBytes) const {
  return profile::GetString(settingsPath_, section, key, defaultValue, maxBytes);
}

int AppFiles::SettingInt(std::string_view section, std::string_view key, int defaultValue) const {
  return profile::GetInt(settingsPath_, section, key, defaultValue);
}

bool AppFiles::WriteSetting(std::string_view section, std::string_view key,
                            std::string_view value) const {
  return profile::WriteString(settingsPath_, section, key, value);
}
