/*
 * Lists the .enc voice package files found in a folder and offers them by name, by identifier and
 * by file for a transfer. Each readable file is read once and stored in four parallel lists at the
 * same index: a "/"-prefixed file name, two names and a 16-byte identifier. FindById chooses the
 * package whose file SelectedFileName returns. ResetNames picks one name list for NextName to walk
 * through. LoadVoiceData copies the voice part of a package into a transfer buffer.
 */
#include "link/voice_package.h"

#include <algorithm>
#include <cstring>

#include "settings/file_io.h"

namespace {

// A package file's bytes, padded with 0xFF to the full size so that short files read safely.
std::string PaddedContent(const std::string& content) {
  // After truncating or padding, the fixed offsets that NameAt and the identifier copy read from
  // stay inside the string, whatever the file's length.
  std::string padded = content.substr(0, CVoicePackage::kFileSize);
  padded.resize(CVoicePackage::kFileSize, static_cast<char>(0xFF));
  return padded;
}

std::string NameAt(const std::string& content, std::size_t offset) {
  const std::string_view field(content.data() + offset, CVoicePackage::kNameSize);
  // A field that starts with two 0xFF bytes counts as erased and yields an empty name; this
  // includes padding on short files.
  if (static_cast<unsigned char>(field[0]) == 0xFF && static_cast<unsigned char>(field[1]) == 0xFF) return {};
  // The name ends at the first NUL. If there is none, find returns npos and the whole field is
  // used.
  return std::string(field.substr(0, std::min(field.find('\0'), field.size())));
}

}  // namespace

CVoicePackage::CVoicePackage(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> files;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error))
    if (entry.path().extension() == ".enc" && entry.is_regular_file(error)) files.push_back(entry.path());
  // Sorting the paths gives each package a stable index, which IndexOf and the selection depend
  // on.
  std::sort(files.begin(), files.end());
  for (const std::filesystem::path& file : files) {
    const std::optional<std::string> content = file_io::ReadFile(file, kFileSize);
    if (!content) continue;  // unreadable: not offered
    const std::string padded = PaddedContent(*content);
    // ReadWriteVoiceData strips this "/" again before opening the file.
    fileNames_.push_back("/" + file.filename().string());
    firstNames_.push_back(NameAt(padded, kFirstName));
    secondNames_.push_back(NameAt(padded, kSecondName));
    Identifier id{};
    std::copy_n(padded.begin() + kIdentifier, id.size(), id.begin());
    identifiers_.push_back(id);
  }
}

void CVoicePackage::ResetNames(int selector) {
  position_ = 0;
  // A selector of 0 walks the first names, and any other value walks the second names.
  selector_ = selector;
}

std::string CVoicePackage::NextName() {
  const std::vector<std::string>& names = selector_ == 0 ? firstNames_ : secondNames_;
  // Past the end the result is an empty string, which looks the same as an erased name.
  if (position_ < 0 || static_cast<std::size_t>(position_) >= names.size()) return {};
  return names[static_cast<std::size_t>(position_++)];
}

int CVoicePackage::IndexOf(std::span<const std::uint8_t, 16> identifier) const {
  for (std::size_t i = 0; i < identifiers_.size(); ++i)
    if (std::equal(identifier.begin(), identifier.end(), identifiers_[i].begin())) return static_cast<int>(i);
  return -1;
}

int CVoicePackage::FindById(std::span<const std::uint8_t, 16> identifier) {
  const int index = IndexOf(identifier);
  // An unknown identifier still selects package 0, although the function returns -1.
  selected_ = index < 0 ? 0 : static_cast<std::size_t>(index);
  return index;
}

std::string CVoicePackage::SelectedFileName() const {
  // Empty when the folder held no readable package.
  return selected_ < fileNames_.size() ? fileNames_[selected_] : std::string();
}

bool LoadVoiceData(const std::filesystem::path& file, std::span<std::uint8_t, CVoicePackage::kFileSize> buffer) {
  const std::optional<std::string> content = file_io::ReadFile(file, CVoicePackage::kFileSize);
  if (!content) return false;
  // A short file reads as padded with 0xFF, as PaddedContent does, without a padded copy.
  const std::size_t from = std::min(content->size(), CVoicePackage::kVoiceData);
  const std::size_t count = content->size() - from;
  std::memcpy(buffer.data() + CVoicePackage::kVoiceData, content->data() + from, count);
  std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(CVoicePackage::kVoiceData + count), buffer.end(), 0xFF);
  return true;
}

function_page::SpeechLanguages SpeechLanguageList(const CVoicePackage& packages,
                                                  std::span<const std::uint8_t, 16> voiceId) {
  function_page::SpeechLanguages languages;
  for (const std::string& name : packages.FirstNames()) {
    // The list stops at the first empty name, so packages after an erased name are not offered.
    if (name.empty()) break;
    languages.names.push_back(name);
  }
  languages.selected = packages.IndexOf(voiceId);
  return languages;
}

function_page::SpeechLanguages SpeechLanguagesOf(CVoicePackage& packages, std::span<const std::uint8_t, 16> voiceId) {
  // Besides building the list, this changes the selection, and a following write sends that
  // package.
  packages.FindById(voiceId);
  return SpeechLanguageList(packages, voiceId);
}
