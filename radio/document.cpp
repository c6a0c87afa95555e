/*
 * Keeps one radio configuration as a single byte block (header, radio image, voice package
 * identifier) together with the values derived from it, and maps file, radio and user-entry
 * operations onto that block. Loading, opening, storing and reading from the radio all end in
 * IdentifyModel. IdentifyModel compares the image's model identifier and band data with the
 * [model] entries of the settings file, then sets the band edges that CheckBand and frequency
 * entry use. A new document goes through ApplyModel instead, which writes a model's identifier,
 * band data and factory defaults into the image. The frequency, tone, message and password codecs
 * here never touch the modified flag.
 */
#include "radio/document.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>

#include "radio/codecs.h"
#include "radio/entry_codecs.h"
#include "radio/voice_catalogue.h"
#include "settings/app_files.h"
#include "settings/file_io.h"

namespace {

// Caps a frequency at the largest int32 value so it fits a band edge; e.g. 5,000,000,000 Hz
// becomes 2,147,483,647. Only the upper side is capped.
std::int32_t ToEdge(std::int64_t hz) {
  return static_cast<std::int32_t>(std::min<std::int64_t>(hz, std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

// Builds the language text for textKey, a space and the path. The system's reason in parentheses
// follows only for a nonzero errno, so the read-only case, built with 0, shows none.
std::string FileError::Text(const AppFiles& files) const {
  std::string text = files.GetText(textKey) + " " + path.string();
  if (systemError != 0) text += " (" + std::string(std::strerror(systemError)) + ")";
  return text;
}

FileError WriteFailure(std::string textKey, const std::filesystem::path& path, int systemError) {
  // A failed existence test counts as "does not exist", so the result falls back to textKey.
  std::error_code ignored;
  // An existing file that MayReplace refuses is reported as read-only with systemError 0, whatever
  // errno held.
  if (std::filesystem::exists(path, ignored) && !file_io::MayReplace(path)) return {"IDS_ERROR_READONLY", path, 0};
  return {std::move(textKey), path, systemError};
}

CTavroPgmDoc::CTavroPgmDoc(const AppFiles& files, VoiceCatalogue* catalogue)
    : files_(files), catalogue_(catalogue) {
  // Members start from their defaults (version 0x20, no model, default band). DeleteContents then
  // gives the block a fresh header, an all-empty image and the default voice identifier.
  DeleteContents();
}

std::string CTavroPgmDoc::RadioVersionText() const {
  if (radioVersion_ == 0) return {};
  char text[8];
  // Each nibble becomes one hex digit, e.g. 0x1A gives "1.A". The longest result, "F.F", fits the
  // 8-byte buffer with its terminator.
  std::snprintf(text, sizeof text, "%01X.%01X", radioVersion_ >> 4, radioVersion_ & 0x0F);
  return text;
}

// Brings back the block and the model and band values together, so the band check fits the
// restored image without a new identification. The modified flag and file name stay as they are.
void CTavroPgmDoc::RestoreState(const State& state) {
  block_ = state.block;
  radioVersion_ = state.radioVersion;
  modelIndex_ = state.modelIndex;
  bandLower_ = state.bandLower;
  bandUpper_ = state.bandUpper;
}

// ---------------------------------------------------------------- block and models

// The "model" section of setting.ini, read once for all the lookups of one identification:
// each single lookup would look at the file again.
class CTavroPgmDoc::ModelTable {
 public:
  // Takes the settings once. A null settings pointer makes every lookup answer nullptr, as if the
  // section were empty.
  explicit ModelTable(const AppFiles& files) : settings_(files.Settings()) {}
  const std::string* Id(int model) const { return Find("model", model); }
  const std::string* Value(int model) const { return Find("value", model); }

 private:
  const std::string* Find(std::string_view name, int model) const {
    // Keys are the name followed by the model number, e.g. "model3" and "value3", both looked up
    // in section "model".
    return settings_ ? settings_->Find("model", std::string(name) + std::to_string(model)) : nullptr;
  }
  std::shared_ptr<const profile::IniFile> settings_;
};

void CTavroPgmDoc::DeleteContents() {
  // Resets only the block; radio version, model index and band edges keep their values until
  // IdentifyModel or ApplyModel sets them.
  std::copy(block::kFreshHeader.begin(), block::kFreshHeader.end(), Header().begin());
  std::fill(Image().begin(), Image().end(), image::kEmpty);
  ResetVoiceId();
}

void CTavroPgmDoc::ResetVoiceId() {
  std::copy(std::begin(block::kDefaultVoiceId), std::end(block::kDefaultVoiceId), VoiceId().begin());
}

std::vector<int> CTavroPgmDoc::ModelNumbers(const AppFiles& files) {
  constexpr int kModelSlots = 16;
  const ModelTable table(files);
  std::vector<int> models;
  // Unlike IdentifyModel, a slot without entries does not end the scan: models 0, 1 and 5 are all
  // listed when 2 to 4 are absent. A slot counts only with both an identifier and a value.
  for (int model = 0; model < kModelSlots; ++model) {
    if (table.Id(model) != nullptr && table.Value(model) != nullptr) models.push_back(model);
  }
  return models;
}

void CTavroPgmDoc::ApplyModel(int model) {
  const ModelTable table(files_);
  const std::string* id = table.Id(model);
  const std::string* value = table.Value(model);
  // The index is set before SetBandFromModel, which reads it. A model without entries keeps this
  // index but gets the default band edges.
  modelIndex_ = model;
  // Without an entry the identifier and band data stay empty; the band falls back to the default.
  if (id != nullptr && value != nullptr) {
    codec::HexToBytes(*id, Image().subspan(image::kModelId, image::kModelIdSize));
    codec::HexToBytes(*value, Image().subspan(image::kBandData, image::kBandDataSize));
  }
  SetBandFromModel(table);
  // Factory defaults and the default voice identifier follow the model data, so the bytes they
  // cover do not keep an earlier document's values.
  WriteFactoryDefaults();
  ResetVoiceId();
}

void CTavroPgmDoc::WriteFactoryDefaults() {
  using namespace image;
  // clear and set change only the given bits and keep the rest of the byte; the plain assignments
  // below replace whole bytes.
  auto clear = [this](std::size_t at, std::uint8_t bits) { At(at) &= static_cast<std::uint8_t>(~bits); };
  auto set = [this](std::size_t at, std::uint8_t bits) { At(at) |= bits; };

  clear(kKeyAndVox, key_and_vox::kProgrammableKeyMode | key_and_vox::kVoxCheckEarphone);
  clear(kAlarm, alarm::kSendEni | alarm::kSendBackgroundNoise | alarm::kSendAlarmTone);
  At(kDropoutDelay) = 50;    // 5.0 s
  At(kTransmitDwell) = 50;   // 5.0 s
  clear(kOptions, options::kTailReversal1);
  set(kOptions, options::kTailReversal2);
  At(kTimeOutTimer) = 6;         // 180 s
  At(kVoxGain) = 2;
  At(kVoxDelay) = 30;            // 3.0 s
  At(kShortKeyFunction) = 4;
  At(kLongKeyFunction) = 6;
  At(kLongPressDuration) = 100;  // 2.0 s
  At(kDtmfFirstDigitTime) = 0;
  At(kDtmfFirstDigitDelay) = 2;  // 100 ms
  At(kDtmfStarHashTime) = 0;
  At(kDtmfDKeySetting) = 0;
  set(kScanAndPttId, 0x03);      // PTT ID mode 3
  At(kSquelchLevel) = 3;
  At(kNormalKeyFunction) = 3;
  At(kDtmfSpeed) = 5;
  At(kFirstToneDuration) = 5;    // 0.5 s
  At(kSecondToneDuration) = 5;
  At(kToneGap) = 10;             // 1.0 s
  At(kLongToneDuration) = 10;
  At(kRevertChannelMode) = 1;
  // Every decoder of every signal set answers with call response 1.
  for (int set = 1; set <= image::channel::kSignalSetCount; ++set) {
    for (std::size_t format : signal_set::kDecodeFormat) {
      std::uint8_t& byte = At(SignalSetOffset(set) + format);
      // Only the call response field is replaced; the other bits of each decode format byte keep
      // their value.
      byte = image::WithField(byte, signal_set::kCallResponseMask, 1u << signal_set::kCallResponseShift);
    }
  }
}

void CTavroPgmDoc::IdentifyModel() {
  // Starts from no model, so an image that matches no entry ends with the default band edges.
  modelIndex_ = kNoModel;
  const auto image = Image();
  const ModelTable table(files_);
  for (int model = 0; model < 16; ++model) {
    const std::string* id = table.Id(model);
    // Entries must be numbered without gaps: the first missing identifier ends the search.
    if (id == nullptr) break;
    std::array<std::uint8_t, image::kModelIdSize> idBytes{};
    codec::HexToBytes(*id, idBytes);
    if (!std::equal(idBytes.begin(), idBytes.end(), image.begin() + image::kModelId)) continue;
    const std::string* value = table.Value(model);
    if (value == nullptr) continue;
    std::array<std::uint8_t, image::kBandEdgesSize> edges{};
    // Only kBandEdgesSize bytes of the value are decoded, and only they are compared with the
    // start of the image's band data.
    codec::HexToBytes(*value, edges);
    // The last matching entry wins.
    if (std::equal(edges.begin(), edges.end(), image.begin() + image::kBandData)) modelIndex_ = model;
  }
  // Reuses this table, so the band comes from the same reading of the settings as the match.
  SetBandFromModel(table);
}

// Reads the settings afresh, so changed band values take effect for the current model.
void CTavroPgmDoc::SetBandFromModel() { SetBandFromModel(ModelTable(files_)); }

void CTavroPgmDoc::SetBandFromModel(const ModelTable& table) {
  bandLower_ = kDefaultLowerEdge;
  bandUpper_ = kDefaultUpperEdge;
  // No model or no value leaves the defaults of 100,000,000 and 500,000,000 Hz.
  if (modelIndex_ == kNoModel) return;
  const std::string* value = table.Value(modelIndex_);
  if (value == nullptr) return;
  std::array<std::uint8_t, image::kBandDataSize> band{};
  codec::HexToBytes(*value, band);
  // An edge goes through its text form and loses the single hertz digit.
  auto edge = [&](std::size_t at) {
    // The 4-byte field is turned into text and parsed back to hertz. The division then drops the
    // units digit, e.g. 145,123,457 Hz becomes 145,123,450.
    const std::int64_t hz = codec::TextToHz(codec::FrequencyToText(std::span<const std::uint8_t, 4>(band.data() + at, 4)));
    return ToEdge(hz / 10 * 10);
  };
  // Offsets are taken relative to kBandData because the decoded array starts at the band data, not
  // at the image start.
  bandUpper_ = edge(image::kUpperBandEdge - image::kBandData);
  bandLower_ = edge(image::kLowerBandEdge - image::kBandData);
}

bool CTavroPgmDoc::SelectVoicePackage(std::size_t k) {
  // No catalogue, or an index at or past its count, returns false before anything is written.
  if (catalogue_ == nullptr || k >= catalogue_->Count()) return false;
  if (k != 0)
    At(image::kOptions) |= image::options::kSpeechLanguage;
  else
    At(image::kOptions) &= static_cast<std::uint8_t>(~image::options::kSpeechLanguage);
  catalogue_->Select(k);
  const VoiceCatalogue::Identifier id = catalogue_->IdentifierOf(k);
  // The package's identifier replaces the block's voice identifier; the modified flag is left to
  // the caller.
  std::copy(id.begin(), id.end(), VoiceId().begin());
  return true;
}

// ---------------------------------------------------------------- lifecycle and data file

CTavroPgmDoc::NewOutcome CTavroPgmDoc::OnNewDocument(Prompter& prompter, bool& suppressClearPrompt) {
  radioVersion_ = kNewRadioVersion;
  if (suppressClearPrompt) {
    // The flag is consumed: it spares only this one call the clear warning.
    suppressClearPrompt = false;
  } else if (prompter.Ask({"IDS_WARN_CLEAR", "", "IDS_PROMPT", PromptIcon::Exclamation,
                           PromptButtons::OkCancel}) != PromptAnswer::Ok) {
    return NewOutcome::Kept;
  }
  DeleteContents();
  modified_ = false;
  pathName_.clear();
  // Model 2's identifier, band data and factory defaults go into the freshly emptied image.
  ApplyModel(kNewDocumentModel);
  return NewOutcome::Created;
}

bool CTavroPgmDoc::Load(std::span<const std::uint8_t> file, Prompter& prompter) {
  // Copies what the file holds from offset from, at most the target's size. If only 10 bytes lie
  // past from, only 10 are copied, and the rest of the target keeps what DeleteContents set.
  auto copyPart = [&](std::size_t from, std::span<std::uint8_t> to) {
    if (file.size() > from) {
      const std::size_t count = std::min(to.size(), file.size() - from);
      std::copy_n(file.begin() + static_cast<std::ptrdiff_t>(from), count, to.begin());
    }
  };
  // The header is copied first because the signature is checked in the copy; it keeps the file's
  // bytes even when the check fails.
  copyPart(block::kHeader, Header());
  const bool signatureMatches =
      file.size() >= block::kHeaderSize &&
      std::equal(block::kSignature.begin(), block::kSignature.end(),
                 Header().begin() + block::kSignatureOffset);
  if (!signatureMatches) {
    prompter.Ask({"IDS_WARN_LOAD", "", "", PromptIcon::Error, PromptButtons::Ok});
  } else {
    copyPart(block::kImage, Image());
    copyPart(block::kVoiceId, VoiceId());
    if (file.size() < block::kSize) {
      // A short identifier keeps only its first byte, moved into the default identifier.
      const std::uint8_t kept = VoiceId()[0];
      ResetVoiceId();
      // If the file ended before the identifier, the kept byte is the default identifier's own
      // first byte.
      VoiceId()[block::kVoiceIdKeptByte] = kept;
    }
  }
  // Runs on both paths, so a refused file also resets model and band to fit its empty image.
  IdentifyModel();
  return signatureMatches;
}

std::array<std::uint8_t, block::kSize> CTavroPgmDoc::Store() {
  // Taken before IdentifyModel, which changes only the model index and band edges, not the block.
  const std::array<std::uint8_t, block::kSize> bytes = block_;
  IdentifyModel();
  return bytes;
}

CTavroPgmDoc::OpenOutcome CTavroPgmDoc::OnOpenDocument(const std::filesystem::path& path,
                                                      Prompter& prompter, FileError& error) {
  const std::optional<std::string> file = ReadDataFile(path, error);
  return file ? OpenDataFile(path, *file, prompter) : OpenOutcome::Failed;
}

std::optional<std::string> CTavroPgmDoc::ReadDataFile(const std::filesystem::path& path, FileError& error) {
  // errno is read right after the failed read, before later calls can overwrite it.
  std::optional<std::string> file = file_io::ReadFile(path, block::kSize);
  if (!file) error = {"IDS_ERROR_OPENFILE", path, errno};
  return file;
}

CTavroPgmDoc::OpenOutcome CTavroPgmDoc::OpenDataFile(const std::filesystem::path& path, std::string_view file,
                                                    Prompter& prompter) {
  // The block is emptied first because Load only overwrites the bytes the file covers; the radio
  // version is not reset.
  DeleteContents();
  const bool matched = Load(std::span(reinterpret_cast<const std::uint8_t*>(file.data()), file.size()), prompter);
  pathName_ = path;
  modified_ = false;
  return matched ? OpenOutcome::Opened : OpenOutcome::OpenedWithoutData;
}

bool CTavroPgmDoc::OnSaveDocument(const std::filesystem::path& path, FileError& error) {
  const std::array<std::uint8_t, block::kSize> bytes = Store();
  if (!file_io::ReplaceFileAtomically(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()))) {
    error = WriteFailure("IDS_ERROR_SAVEFILE", path, errno);
    return false;
  }
  // Name and flag change only after a successful replace, so a failed save leaves both as they
  // were.
  pathName_ = path;
  modified_ = false;
  return true;
}

void CTavroPgmDoc::ImageReadFromRadio(std::span<const std::uint8_t, block::kImageSize> image) {
  // Only the image part changes; header, voice identifier and modified flag keep their values.
  std::copy(image.begin(), image.end(), Image().begin());
  IdentifyModel();
}

// ---------------------------------------------------------------- codecs

std::string CTavroPgmDoc::ChannelFrequencyText(int channel, bool receive) const {
  return codec::FrequencyToText(FrequencyField(channel, receive));
}

// Empty text counts as inside, so clearing a field never brings the band prompt.
int CTavroPgmDoc::CheckBand(std::string_view text) const { return text.empty() ? 0 : CheckBandHz(codec::TextToHz(text)); }

int CTavroPgmDoc::CheckBandHz(std::int64_t hz) const {
  // Edges are inclusive: with the default band, 500,000,000 Hz gives 0 and 500,000,001 gives +1.
  if (hz > bandUpper_) return 1;
  if (hz < bandLower_) return -1;
  return 0;
}

std::string CTavroPgmDoc::BandEdgeText(bool upper) const {
  return codec::MegahertzText(upper ? bandUpper_ : bandLower_);
}

std::string CTavroPgmDoc::BandCheckedText(std::string_view text, int channel, bool receive,
                                          Prompter& prompter) const {
  const int side = CheckBand(text);
  if (side == 0) return std::string(text);
  const std::string edge = BandEdgeText(side > 0);
  if (prompter.Ask({"IDS_OUTOFRANGE", " " + edge, "IDS_PROMPT", PromptIcon::Exclamation,
                    PromptButtons::OkCancel}) == PromptAnswer::Ok)
    return edge;
  // Cancel falls back to the channel's stored frequency text, which may be empty.
  return ChannelFrequencyText(channel, receive);
}

void CTavroPgmDoc::EncodeFrequency(std::string_view text, int channel, bool receive, Prompter& prompter) {
  const auto field = FrequencyField(channel, receive);
  if (text.empty()) {
    std::fill(field.begin(), field.end(), image::kEmpty);
    return;
  }
  std::string digits = codec::HertzDigits(text);
  const std::int64_t hz = codec::TextToHz(text);
  // Only an off-raster frequency prompts; one on the raster is packed straight from the typed
  // digits.
  if (!codec::IsOnRaster(hz)) {
    const std::int64_t proposal = codec::NearestRasterFrequency(hz);
    if (prompter.Ask({"IDS_CHANGEFREQ", " " + codec::MegahertzText(proposal), "IDS_PROMPT",
                      PromptIcon::Exclamation, PromptButtons::OkCancel}) == PromptAnswer::Ok) {
      digits = std::to_string(proposal);
    } else {
      digits = ChannelFrequencyText(channel, receive);
      // With nothing stored, Cancel writes nothing and the field stays as it was.
      if (digits.empty()) return;
      // The stored text loses its decimal points so it is packed as a plain digit string, like the
      // other branches.
      digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
    }
  }
  codec::PackHertzDigits(digits, field);
}

std::string CTavroPgmDoc::ToneToText(int channel, bool receive) const {
  std::optional<std::string> text = codec::ToneToText(ToneField(channel, receive));
  return text ? *text : files_.GetText("IDS_NONE");
}

void CTavroPgmDoc::EncodeTone(std::string_view text, int channel, bool receive) {
  codec::EncodeTone(text, ToneField(channel, receive));
}

std::string CTavroPgmDoc::TwoToneText(int entry, bool second) const {
  const std::size_t at = image::SignalCodeOffset(entry) + (second ? 2 : 0);
  // Little-endian: 0x34 then 0x12 give 0x1234. The second tone sits two bytes after the first.
  return entry::TwoToneText(static_cast<std::uint16_t>(At(at) | (At(at + 1) << 8)));
}

std::size_t CTavroPgmDoc::CallFormatOffset(int set, int decoder) {
  // Any nonzero decoder selects the second decode format byte.
  return image::SignalSetOffset(set) + image::signal_set::kDecodeFormat[decoder != 0];
}

int CTavroPgmDoc::CallFormatToIndex(int set, int decoder) const {
  return codec::CallFormatToIndex(At(CallFormatOffset(set, decoder)));
}

void CTavroPgmDoc::IndexToCallFormat(int set, int decoder, int index) {
  std::uint8_t& byte = At(CallFormatOffset(set, decoder));
  byte = codec::IndexToCallFormat(byte, index);
}

std::string CTavroPgmDoc::MessageText() {
  if (At(image::kMessage) == image::kEmpty) return {};
  At(image::kMessage + image::kMessageSize - 1) = 0;  // the text always ends inside its region
  // Not const because of the terminator written above, which keeps the result within kMessageSize
  // - 1 characters.
  return reinterpret_cast<const char*>(&At(image::kMessage));
}

void CTavroPgmDoc::SetMessageText(std::string_view text) {
  if (text.empty()) {
    At(image::kMessage) = image::kEmpty;
    return;
  }
  // Longer text is cut to kMessageMaxChars characters; bytes after the new terminator keep
  // whatever they held.
  const std::size_t length = std::min(text.size(), image::kMessageMaxChars);
  std::copy_n(text.begin(), length, &At(image::kMessage));
  At(image::kMessage + length) = 0;
}

std::string CTavroPgmDoc::PasswordText() const {
  return codec::PasswordText(Image().subspan<image::kPassword, image::kPasswordSize>());
}

void CTavroPgmDoc::PasswordFromText(std::string_view text, std::span<std::uint8_t, 3> destination) {
  codec::PasswordFromText(text, destination);
}
