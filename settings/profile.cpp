/*
 * Reads and writes INI-style settings files. Each line of text is sorted as a section header, a
 * key=value entry or something else, and IniFile turns these into a map from section to key to
 * value, matched without regard to case. Lookups go through the process-wide KeptFiles cache. It
 * parses a file again only when the file's stat identity changes or its last read was too close to
 * a change. GetString and GetInt add defaults, UTF-8 truncation and leading-digit parsing on top
 * of Find. WriteString rebuilds the whole text with WithEntry, writes it back, and drops the cache
 * entry so the next read parses again.
 */
#include "settings/profile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "settings/file_io.h"
#include "settings/ascii.h"

namespace profile {
namespace {

using ascii::IsBlank;
using ascii::Trim;

// Strips exactly one matching pair of single or double quotes: 'a' gives a, but "a' and a lone
// quote come back unchanged.
std::string_view Unquote(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front())
    return value.substr(1, value.size() - 2);
  return value;
}

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// One line of an INI file, split into its parts.
struct Line {
  // Any trimmed line that is not blank, a ';' comment or a '[' header counts as kEntry, even
  // without '='.
  enum Kind { kOther, kSection, kEntry } kind = kOther;
  std::string_view name;   // section or key name, trimmed
  std::string_view value;  // entry value, trimmed, quotes not yet removed
};

// Only the first ']' and the first '=' matter: "[ Port ]" names section "Port", "k = 'x'" gives
// name "k" and value "'x'", and "a=b=c" gives name "a" and value "b=c".
Line Parse(std::string_view raw) {
  const std::string_view text = Trim(raw);
  Line line;
  if (text.empty() || text.front() == ';') return line;
  if (text.front() == '[') {
    const std::size_t close = text.find(']');
    line.kind = Line::kSection;
    // The length is close - 1 because the substring starts after '[': for "[ab]" close is 3, so
    // two characters "ab" are taken; a header without ']' takes the rest of the line.
    line.name = Trim(text.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
    return line;
  }
  const std::size_t equals = text.find('=');
  line.kind = Line::kEntry;
  line.name = Trim(text.substr(0, equals));
  // A line without '=' keeps an empty value, so a bare word becomes a key whose value is empty.
  if (equals != std::string_view::npos) line.value = Trim(text.substr(equals + 1));
  return line;
}

// Splits text into lines; each piece keeps its line ending so that rewrites preserve it.
// Takes the first line, with its line end, off text.
std::string_view TakeLine(std::string_view& text) {
  const std::size_t end = text.find('\n');
  // A final line without '\n' is taken whole, so the text is always used up and the loops that
  // call this always end.
  const std::size_t length = end == std::string_view::npos ? text.size() : end + 1;
  const std::string_view line = text.substr(0, length);
  text.remove_prefix(length);
  return line;
}

std::vector<std::string_view> SplitKeepingEndings(std::string_view text) {
  std::vector<std::string_view> lines;
  // One more slot than there are newlines covers a last line that has no line end.
  lines.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
  while (!text.empty()) lines.push_back(TakeLine(text));
  return lines;
}

std::string_view WithoutByteOrderMark(std::string_view text) {
  // Only a mark at the very start is removed; text shorter than the mark never matches.
  if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) text.remove_prefix(kByteOrderMark.size());
  return text;
}

// Values are forced onto one line so that a written value can never add headers or entries of its
// own.
std::string StripLineBreaks(std::string_view value) {
  std::string clean(value);
  for (char& c : clean)
    if (c == '\n' || c == '\r') c = ' ';
  return clean;
}

// Section and key names are stored and looked up lowercased, which makes every lookup ignore case.
std::string LowerCase(std::string_view name) {
  std::string lower(name);
  for (char& c : lower) c = ascii::Lower(c);
  return lower;
}

// What identifies one state of a file's content without reading it.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
  timespec changed{};

  explicit FileIdentity(const struct stat& info)
      : device(info.st_dev), inode(info.st_ino), size(info.st_size), modified(info.st_mtim),
        changed(info.st_ctim) {}
  bool operator==(const FileIdentity& other) const {
    return device == other.device && inode == other.inode && size == other.size &&
           SameTime(modified, other.modified) && SameTime(changed, other.changed);
  }
  static bool SameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }
};

// Gives the file time on the same scale as system_clock's time_since_epoch, so Reload can compare
// the change time with the moment its read began.
std::chrono::nanoseconds SinceEpoch(const timespec& time) {
  return std::chrono::seconds(time.tv_sec) + std::chrono::nanoseconds(time.tv_nsec);
}

// The parsed INI files, each kept with the identity of the content it was parsed from.
// Lookups from any thread (the transfer worker reads settings too) share them.
class KeptFiles {
 public:
  // A function-local static, so the first call from any thread creates the one shared cache.
  static KeptFiles& Instance() {
    static KeptFiles instance;
    return instance;
  }

  // A file that can't be stat'ed loses its entry and yields null. A cached parse is used only when
  // it is trusted and its identity still matches; otherwise the file is read again. The lock is
  // released before Reload, so two threads may both reload, and the later insert wins.
  std::shared_ptr<const IniFile> Load(const std::filesystem::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
      Forget(path);
      return nullptr;
    }
    {
      const std::lock_guard lock(mutex_);
      const auto at = files_.find(path.native());
      if (at != files_.end() && at->second.trusted && at->second.identity == FileIdentity(info))
        return at->second.parsed;
    }
    return Reload(path);
  }

  void Forget(const std::filesystem::path& path) {
    const std::lock_guard lock(mutex_);
    files_.erase(path.native());
  }

 private:
  struct Kept {
    FileIdentity identity;
    // False when the file changed too close to the read for its timestamps to show a further
    // change. Load then never reuses such an entry, so it is read again on the next call.
    bool trusted = false;
    std::string text;
    std::shared_ptr<const IniFile> parsed;
  };

  // Reads and parses the file; the identity comes from the open file, so it describes
  // the content that was read even when the file is replaced meanwhile.
  std::shared_ptr<const IniFile> Reload(const std::filesystem::path& path) {
    // Taken before the open so that the margin check compares against a moment no later than the
    // read itself.
    const auto readStart = std::chrono::system_clock::now().time_since_epoch();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      Forget(path);
      return nullptr;
    }
    struct stat info {};
    std::optional<std::string> text;
    if (::fstat(fd, &info) == 0) text = file_io::ReadDescriptor(fd);
    // errno is saved before close, which may change it, and restored on failure for the caller. If
    // fstat fails, text stays empty and errno comes from fstat.
    const int readError = errno;
    ::close(fd);
    if (!text) {
      Forget(path);
      errno = readError;
      return nullptr;
    }
    // For example, a file changed just before the read stays untrusted. The next Load reads it
    // again with a later start and can then trust it.
    const bool trusted = SinceEpoch(info.st_ctim) + kTimestampMargin < readStart;

    const std::lock_guard lock(mutex_);
    // At the bound the whole map is dropped rather than one entry, so the lookup below misses and
    // the file is parsed afresh.
    if (files_.size() >= kMaxFiles) files_.clear();
    const auto at = files_.find(path.native());
    // Unchanged content keeps its parse: only the identity is renewed.
    std::shared_ptr<const IniFile> parsed =
        at != files_.end() && at->second.text == *text ? at->second.parsed : std::make_shared<const IniFile>(*text);
    // Replacing the entry doesn't free an older parse that a caller still holds through its
    // shared_ptr.
    files_.insert_or_assign(path.native(), Kept{FileIdentity(info), trusted, std::move(*text), parsed});
    return parsed;
  }

  // The program reads a handful of files; the bound only guards against a caller
  // that walks many.
  static constexpr std::size_t kMaxFiles = 64;
  std::mutex mutex_;
  // Keyed by the path's string as given, so two spellings of one file are kept and checked as
  // separate entries.
  std::unordered_map<std::string, Kept> files_;
};

}  // namespace

// Parses text directly, without the cache, and returns a copy of the value.
std::optional<std::string> FindInText(std::string_view text, std::string_view section,
                                      std::string_view key) {
  const IniFile file(text);
  const std::string* value = file.Find(section, key);
  return value != nullptr ? std::optional<std::string>(*value) : std::nullopt;
}

// Entries before the first header are dropped because current is still null. For a repeated
// section or key, only the first is kept.
IniFile::IniFile(std::string_view text) {
  Entries* current = nullptr;
  for (std::string_view rest = WithoutByteOrderMark(text); !rest.empty();) {
    const Line line = Parse(TakeLine(rest));
    if (line.kind == Line::kSection) {
      // A later section of a name already seen is never searched.
      const auto [at, isNew] = sections_.try_emplace(LowerCase(line.name));
      // current is set to null for a section name seen before, so that section's entries are
      // skipped until the next new header.
      current = isNew ? &at->second : nullptr;
    } else if (current != nullptr && line.kind == Line::kEntry) {
      current->try_emplace(LowerCase(line.name), Unquote(line.value));  // the first match wins
    }
  }
}

// The pointer points into this IniFile and is valid only while the IniFile lives.
const std::string* IniFile::Find(std::string_view section, std::string_view key) const {
  const auto entries = sections_.find(LowerCase(section));
  if (entries == sections_.end()) return nullptr;
  const auto entry = entries->second.find(LowerCase(key));
  return entry == entries->second.end() ? nullptr : &entry->second;
}

std::shared_ptr<const IniFile> Load(const std::filesystem::path& file) { return KeptFiles::Instance().Load(file); }

// The value is copied out before the shared parse is released, so the result doesn't depend on the
// cache keeping it.
std::optional<std::string> Find(const std::filesystem::path& file, std::string_view section,
                                std::string_view key) {
  const std::shared_ptr<const IniFile> ini = Load(file);
  if (!ini) return std::nullopt;
  const std::string* value = ini->Find(section, key);
  if (value == nullptr) return std::nullopt;
  return *value;
}

// When the text is too long, the cut moves back over UTF-8 continuation bytes (10xxxxxx): for "aé"
// (61 C3 A9) with maxBytes 2, text[2] is A9, so the cut falls to 1 and "a" is returned.
std::string TruncateUtf8(std::string_view text, std::size_t maxBytes) {
  if (text.size() <= maxBytes) return std::string(text);
  std::size_t cut = maxBytes;
  // Step back over continuation bytes so that the cut lands on a character boundary.
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return std::string(text.substr(0, cut));
}

std::string GetString(const std::filesystem::path& file, std::string_view section,
                      std::string_view key, std::string_view defaultValue, std::size_t maxBytes) {
  const std::optional<std::string> value = Find(file, section, key);
  // The default is truncated too, so the result never exceeds maxBytes.
  return TruncateUtf8(value ? std::string_view(*value) : defaultValue, maxBytes);
}

// Reads decimal digits from the start and stops at the first other character: "42abc" gives 42,
// while "-5" and " 7" give 0. The value clamps to INT_MAX as soon as it exceeds it, before the
// long long could overflow.
int LeadingNumber(std::string_view text) {
  long long number = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    number = number * 10 + (c - '0');
    if (number > INT_MAX) return INT_MAX;
  }
  return static_cast<int>(number);
}

int GetInt(const std::filesystem::path& file, std::string_view section, std::string_view key,
           int defaultValue) {
  const std::optional<std::string> value = Find(file, section, key);
  // Only a missing or empty value gives the default; a value such as "abc" gives 0.
  if (!value || value->empty()) return defaultValue;
  return LeadingNumber(*value);
}

// Returns text with key set in section, touching no other line. Only the first section of that
// name is searched, as IniFile does. The first matching key there is replaced in place. Otherwise
// the entry goes after the section's last entry, or after its header if it has none. A missing
// section is appended at the end with the entry.
std::string WithEntry(std::string_view text, std::string_view section, std::string_view key,
                      std::string_view value) {
  const std::vector<std::string_view> lines = SplitKeepingEndings(text);
  // If any line ends in CRLF, new lines use CRLF as well; otherwise they use LF.
  const std::string newline = text.find("\r\n") != std::string_view::npos ? "\r\n" : "\n";
  const std::string entry = std::string(key) + "=" + StripLineBreaks(value);

  // Find the key in its section, or the place after the section's last entry.
  std::size_t replaceAt = lines.size();
  std::size_t insertAt = lines.size();
  bool sectionFound = false;
  bool inSection = false;
  // The loop stops as soon as the key is found, so a later duplicate stays as it is.
  for (std::size_t i = 0; i < lines.size() && replaceAt == lines.size(); ++i) {
    // The mark is skipped only for parsing; the output still writes lines[0] unchanged, mark
    // included.
    const Line line = Parse(i == 0 ? WithoutByteOrderMark(lines[i]) : lines[i]);
    if (line.kind == Line::kSection) {
      // A header after the target section ends the search, so a later section with the same name
      // is never changed.
      if (inSection) break;
      inSection = ascii::EqualIgnoringCase(line.name, section);
      if (inSection) {
        sectionFound = true;
        insertAt = i + 1;
      }
    } else if (inSection && line.kind == Line::kEntry) {
      if (ascii::EqualIgnoringCase(line.name, key)) replaceAt = i;
      // Every entry in the section moves insertAt, so a new key lands after the last one. Blank or
      // comment lines after it stay below the new key.
      insertAt = i + 1;
    }
  }

  std::string result;
  result.reserve(text.size() + entry.size() + section.size() + 8);
  auto appendLine = [&](std::string_view line) {
    result += line;
    // Adds the file's newline after any line that lacks one, such as an unterminated last line,
    // before more text follows.
    if (result.empty() || result.back() != '\n') result += newline;
  };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i == replaceAt) {
      const std::string_view raw = lines[i];
      const bool crlf = raw.ends_with("\r\n");
      // The replaced line keeps its own ending; a last line with none gets the file's newline.
      result += entry + (crlf ? "\r\n" : raw.ends_with('\n') ? "\n" : newline);
      continue;
    }
    // Inserting before line insertAt: for "[s]\na=1\n[t]\n", setting s.b gives insertAt 2, so
    // "b=..." goes before "[t]".
    if (i == insertAt && replaceAt == lines.size() && sectionFound) appendLine(entry);
    appendLine(lines[i]);
  }
  if (replaceAt == lines.size()) {
    if (!sectionFound) appendLine("[" + std::string(section) + "]");
    // insertAt equals lines.size() when the section's last entry or its header is the final line,
    // so the entry is appended. For empty text, section s and key k with value v, the result is
    // "[s]\nk=v\n".
    if (!sectionFound || insertAt == lines.size()) appendLine(entry);
  }
  return result;
}

// A missing file (ENOENT) is treated as empty and gets created; any other read failure returns
// false without writing.
bool WriteString(const std::filesystem::path& file, std::string_view section, std::string_view key,
                 std::string_view value) {
  std::string text;
  if (const std::optional<std::string> old = file_io::ReadFile(file)) {
    text = *old;
  } else if (errno != ENOENT) {
    return false;
  }
  const bool written = file_io::ReplaceFileAtomically(file, WithEntry(text, section, key, value));
  const int writeError = errno;
  // The cache entry is dropped whether or not the write succeeded, and errno from the write is
  // kept for the caller.
  KeptFiles::Instance().Forget(file);
  errno = writeError;
  return written;
}

}  // namespace profile
