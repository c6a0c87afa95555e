/*
 * Stands in for a serial port to a radio by replaying a script of replies, each a length byte
 * followed by that many bytes. The first read after any writes takes the next reply, and later
 * reads only drain what has arrived. Written and received bytes go into two growing logs. Each
 * Read records which written bytes came before it and which received bytes it returned, and Log
 * turns those records into views of both logs. Closing discards unread reply bytes and any reply
 * that was due.
 */
#include "fuzz/fake_radio_port.h"

#include <algorithm>

FakeRadioPort::FakeRadioPort(std::span<const std::uint8_t> replies, bool opens, bool openAtStart, int baud)
    : replies_(replies), opensOk_(opens), open_(openAtStart), baud_(baud) {
  // Room for a typical exchange, so that the logs rarely grow while it runs.
  reads_.reserve(256);
  written_.reserve(2048);
  received_.reserve(2048);
}

bool FakeRadioPort::Open(int) {
  Close();
  ++opens_;
  // A script with no replies left makes Open fail, just as a port set not to open does.
  openFailed_ = !opensOk_ || replies_.empty();
  if (openFailed_) return false;
  open_ = true;
  baud_ = CSerial::kLinkBaud;
  return true;
}

void FakeRadioPort::Close() {
  // What had arrived goes with the port; the radio's next reply answers the next port's traffic.
  open_ = false;
  arrived_.clear();
  arrivedRead_ = 0;
  // Bytes written before the close are left out of the next read's record.
  sentSinceRead_ = written_.size();
  // No reply is due now, so a read on the reopened port before any write gets nothing.
  spoken_ = true;
}

void FakeRadioPort::SetBaudRate(int baud) {
  if (open_) baud_ = baud;
}

int FakeRadioPort::Write(const std::uint8_t* bytes, std::size_t count) {
  if (!open_) return 0;
  written_.insert(written_.end(), bytes, bytes + count);
  spoken_ = false;
  return static_cast<int>(count);
}

int FakeRadioPort::ReadByte(int) {
  std::uint8_t byte = 0;
  return Read(&byte, 1) == 1 ? byte : -1;
}

int FakeRadioPort::ReadBlock(std::uint8_t* buffer, std::size_t count) { return static_cast<int>(Read(buffer, count)); }

std::size_t FakeRadioPort::Read(std::uint8_t* buffer, std::size_t count) {
  std::size_t got = 0;
  if (open_) {
    // A write since the last reply makes this read pull the next one.
    if (!spoken_) NextReply();
    got = std::min(count, arrived_.size() - arrivedRead_);
    const auto from = arrived_.begin() + static_cast<std::ptrdiff_t>(arrivedRead_);
    std::copy_n(from, got, buffer);
    received_.insert(received_.end(), from, from + static_cast<std::ptrdiff_t>(got));
    arrivedRead_ += got;
    if (arrivedRead_ == arrived_.size()) {
      arrived_.clear();
      arrivedRead_ = 0;
    }
  }
  // Every call is recorded, even on a closed port or when nothing was read.
  reads_.push_back({sentSinceRead_, written_.size(), received_.size() - got, received_.size()});
  sentSinceRead_ = written_.size();
  return got;
}

void FakeRadioPort::NextReply() {
  spoken_ = true;
  if (replies_.empty()) return;
  // Example: replies {3, a, b, c, 2, d, e} give a, b, c now and leave {2, d, e}. A length byte
  // larger than what remains is clamped, so {5, x} gives only x.
  const std::size_t length = std::min<std::size_t>(replies_[0], replies_.size() - 1);
  arrived_.insert(arrived_.end(), replies_.begin() + 1, replies_.begin() + 1 + static_cast<std::ptrdiff_t>(length));
  replies_ = replies_.subspan(1 + length);
}

const std::vector<LineRead>& FakeRadioPort::Log() const {
  // The views are rebuilt only when reads have been recorded since the last call.
  if (log_.size() != reads_.size()) {
    log_.clear();
    log_.reserve(reads_.size());
    for (const ReadRecord& read : reads_)
      log_.push_back({std::span(written_).subspan(read.sentFrom, read.sentTo - read.sentFrom),
                      std::span(received_).subspan(read.gotFrom, read.gotTo - read.gotFrom)});
  }
  return log_;
}
