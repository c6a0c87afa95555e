/*
 * Reads a write's voice data and then the document's image into a job's own buffer, points the
 * job's TransferParams at that buffer and at its version and voice identifier copies, and runs
 * RunTransfer either on a worker (Start) or on the caller's thread (Prepare, then Run). Voice data
 * is read first, so a file error stops the job before anything reaches the radio. After a final
 * state, HandOver passes the results back to the document.
 */
#include "link/transfer.h"

#include <algorithm>
#include <cerrno>

#include "link/serial.h"
#include "link/voice_package.h"
#include "settings/app_files.h"

WriteVoiceData ReadWriteVoiceData(const std::filesystem::path& programDirectory, const CVoicePackage* packages,
                                  bool overwriteVoice, std::span<std::uint8_t, radio_memory::kSize> buffer) {
  // A null package list is treated like an empty selection.
  const std::string selected = packages != nullptr ? packages->SelectedFileName() : std::string();
  if (selected.empty()) {
    if (!overwriteVoice) return {};
    // Asked to send voice data, with no package beside the program to send.
    return {false, FileError{"IDS_ERROR_OPENFILE", programDirectory / "*.enc", ENOENT}};
  }
  // Package file names are stored with a leading "/", which substr(1) removes before joining them
  // to the program directory.
  const std::filesystem::path file = programDirectory / selected.substr(1);
  if (LoadVoiceData(file, buffer)) return {true, std::nullopt};
  // errno is taken straight after the failed load, before any other call can change it.
  const int error = errno;
  // Without overwriteVoice, an unreadable package only means the write sends no voice data:
  // present stays false and no error is set.
  if (!overwriteVoice) return {};
  return {false, FileError{"IDS_ERROR_OPENFILE", file, error}};
}

std::optional<FileError> WriteVoiceError(const std::filesystem::path& programDirectory, const CVoicePackage* packages,
                                         bool overwriteVoice) {
  // The buffer is filled only to find the error and is then thrown away.
  auto buffer = std::make_unique<std::array<std::uint8_t, radio_memory::kSize>>();
  return ReadWriteVoiceData(programDirectory, packages, overwriteVoice, *buffer).error;
}

std::array<std::uint8_t, block::kImageSize> TransferImage(const CTavroPgmDoc& doc) {
  std::array<std::uint8_t, block::kImageSize> image{};
  std::copy(doc.Image().begin(), doc.Image().end(), image.begin());
  // The OR sets only the transfer flag and keeps the byte's other bits.
  image[image::kKeyAndVox] |= image::key_and_vox::kTransferFlag;
  return image;
}

std::array<std::uint8_t, block::kImageSize> ImageAfterWrite(const CTavroPgmDoc& doc,
                                                            std::span<const std::uint8_t, block::kImageSize> radio,
                                                            bool writeCalibration) {
  std::array<std::uint8_t, block::kImageSize> image = TransferImage(doc);
  // The same rule RunTransfer follows: unless writeCalibration is set, the calibration area comes
  // from the radio.
  if (!writeCalibration)
    std::copy_n(radio.begin() + image::kCalibration, image::kCalibrationSize, image.begin() + image::kCalibration);
  return image;
}

std::shared_ptr<TransferJob> TransferJob::Start(CTavroPgmDoc& doc, SerialPort& port, const TransferOptions& options,
                                                const CVoicePackage* packages, FileError* voiceError) {
  std::shared_ptr<TransferJob> job = Prepare(doc, port, options, packages, voiceError);
  // The worker holds the job, so buffer and parameters outlive an early-closed caller.
  if (job != nullptr) job->worker_ = std::thread([job] { job->Run(); });
  return job;
}

std::shared_ptr<TransferJob> TransferJob::Prepare(CTavroPgmDoc& doc, SerialPort& port, const TransferOptions& options,
                                                  const CVoicePackage* packages, FileError* voiceError) {
  const bool isRead = options.isRead;
  // Built with new because the constructor is private and make_shared cannot reach it.
  std::shared_ptr<TransferJob> job(new TransferJob());
  WriteVoiceData voice;
  if (!isRead) {
    // Returns before any image is copied if the voice file fails, so no job exists and nothing is
    // sent.
    voice = ReadWriteVoiceData(doc.Files().ProgramDirectory(), packages, options.overwriteVoice, job->buffer_);
    if (voice.error) {
      if (voiceError != nullptr) *voiceError = *voice.error;
      return nullptr;
    }
  }
  const auto image = TransferImage(doc);
  std::copy(image.begin(), image.end(), job->buffer_.begin());
  // If the radio never answers the version query, this copy goes back unchanged in HandOver.
  job->version_ = doc.RadioVersion();
  const auto voiceId = doc.VoiceId();
  std::copy(voiceId.begin(), voiceId.end(), job->voiceId_.begin());

  TransferParams& params = job->params_;
  params.port = &port;
  params.settingsPath = doc.Files().SettingsPath();
  params.isRead = isRead;
  params.buffer = job->buffer_.data();
  params.version = &job->version_;
  params.voiceId = job->voiceId_.data();
  params.overwriteVoice = options.overwriteVoice;
  params.writeCalibration = options.writeCalibration;
  params.configuredPort = options.configuredPort;
  params.allowPortSearch = options.allowPortSearch;
  params.voiceDataPresent = voice.present;
  return job;
}

// When the worker's own job reference is the last one, this destructor runs on the worker thread,
// which cannot join itself, so the thread is detached.
TransferJob::~TransferJob() {
  if (worker_.joinable()) worker_.detach();
}

void TransferJob::Wait() {
  // The id check keeps Wait from joining its own thread, which would throw.
  if (worker_.joinable() && worker_.get_id() != std::this_thread::get_id()) worker_.join();
}

bool TransferJob::HandOver(CTavroPgmDoc& doc) {
  // The version is set before the ReadDone check, so failed reads and writes also pass on whatever
  // version was reported.
  doc.SetRadioVersion(version_);
  if (State() != TransferState::ReadDone) return false;
  // Only the second-generation path reads a voice identifier, so older radios leave the document's
  // unchanged.
  if (version_ >= radio_memory::kSecondGeneration) std::copy(voiceId_.begin(), voiceId_.end(), doc.VoiceId().begin());
  doc.ImageReadFromRadio(std::span<const std::uint8_t, block::kImageSize>(buffer_.data(), block::kImageSize));
  return true;
}

std::shared_ptr<TransferJob> StartReadBack(CTavroPgmDoc& doc, CSerial& port) {
  if (!port.Reopen()) return nullptr;
  TransferOptions options;
  options.isRead = true;
  options.allowPortSearch = false;
  // No voice packages are passed, because a read sends none.
  return TransferJob::Start(doc, port, options, nullptr);
}
