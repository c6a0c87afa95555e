/*
 * Plays a radio on the master side of a pseudo-terminal, for tests that drive the real serial port
 * on the slave side. The constructor starts a thread that polls the master and passes each byte to
 * Take. Take records every byte, watches for the handshake, and once in programming mode gathers
 * bytes until a frame is complete. It then answers the frame as the RadioScript says and may
 * change the radio's memory. Finish stops the thread, and only after it may Received and MemoryNow
 * be read safely. RadioOnPtyTest opens the pseudo-terminal and writes settings that make the slave
 * port 1.
 */
#include "tests/unit/scripted_radio.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "tests/unit/test_support.h"

namespace test {

Bytes DefaultValueReply() { return {0x2C, 0x01}; }

// thread_ is declared last in the class, so the thread starts only after every other member is
// initialised; declared earlier, Run could see an unbuilt script or memory.
ScriptedRadio::ScriptedRadio(int master, RadioScript script, const Memory& memory)
    : master_(master), script_(std::move(script)), memory_(memory), thread_([this] { Run(); }) {}

void ScriptedRadio::Finish() {
  // Run notices the flag within its 20 ms poll, then keeps reading until 100 ms pass with nothing,
  // so bytes still in flight get recorded; the join keeps received_ from changing while a test
  // reads it, and a second call finds the thread already joined.
  stop_.store(true);
  if (thread_.joinable()) thread_.join();
}

void ScriptedRadio::Run() {
  for (;;) {
    // Once asked to stop, the radio still takes what comes within 100 ms.
    const bool stopping = stop_.load();
    pollfd ready{master_, POLLIN, 0};
    // A short timeout while running keeps the reaction to Finish quick; the longer one after it is
    // the quiet period that ends the radio.
    const int events = ::poll(&ready, 1, stopping ? 100 : 20);
    // An interrupted poll is tried again; any other poll error ends the thread.
    if (events < 0 && errno != EINTR) return;
    if (events == 0 && stopping) return;
    if (events <= 0) continue;
    // Readiness without POLLIN means the other side hung up or failed, so the radio stops.
    if (!(ready.revents & POLLIN)) return;  // hung up
    std::uint8_t chunk[256];
    const ssize_t got = ::read(master_, chunk, sizeof chunk);
    if (got <= 0) return;
    for (ssize_t i = 0; i < got; ++i) Take(chunk[i]);
  }
}

// A partial write records a test failure and returns from this function.
void ScriptedRadio::Answer(const Bytes& bytes) { ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size())); }

void ScriptedRadio::Take(std::uint8_t byte) {
  received_.push_back(byte);
  // The handshake is heard at any time, also in programming mode: a tool that closed the
  // port and comes back starts a new session.
  window_.push_back(static_cast<char>(byte));
  // The window holds the last seven bytes, the length of "PROGRAM", so the handshake is seen even
  // when it follows other bytes.
  if (window_.size() > 7) window_.erase(0, 1);
  if (window_ == "PROGRAM") {
    window_.clear();
    // A handshake drops any half-received frame, so the new session starts on a frame boundary.
    pending_.clear();
    // With answerHandshake false the short-circuit skips the count. For example, ignoredHandshakes
    // 1 leaves the first handshake unanswered (0 >= 1 fails) and answers the second;
    // answeredHandshakes 1 refuses every handshake after the first answer.
    const bool answered = script_.answerHandshake && handshakes_++ >= script_.ignoredHandshakes &&
                          (script_.answeredHandshakes < 0 || answeredHandshakes_ < script_.answeredHandshakes);
    if (answered) {
      programming_ = true;
      // From the second answered handshake on, the identification changes for good, as if another
      // radio had been plugged in.
      if (++answeredHandshakes_ > 1 && script_.laterIdentification) script_.identification = *script_.laterIdentification;
      Answer({0x06});
    }
    return;
  }
  // Before an answered handshake, bytes are only recorded, never answered.
  if (!programming_) return;
  pending_.push_back(byte);
  const std::uint8_t command = pending_[0];
  if (command == 0x02) {
    // Only the first identificationBytes bytes are sent, so a test can give a truncated
    // identification.
    Answer(Bytes(script_.identification.begin(), script_.identification.begin() + script_.identificationBytes));
  } else if (command == 'R') {
    // A read frame is 'R', address high, address low, length; the radio waits until all four bytes
    // are there.
    if (pending_.size() < 4) return;
    // For example, 52 01 00 10 reads 16 bytes at 0x0100.
    const int address = pending_[1] << 8 | pending_[2];
    const std::size_t length = pending_[3];
    // Bytes that only look like a request (a handshake repeated by a tool that waited too
    // long, read in programming mode) name memory the radio does not have: no answer.
    if (static_cast<std::size_t>(address) + length > memory_.size()) {
      pending_.clear();
      return;
    }
    Bytes reply = {'W', pending_[1], pending_[2], pending_[3]};
    // Adds the length to the low address byte, which wraps: address 0x00F8 with length 16 echoes
    // low byte 0x08.
    if (address == script_.misaddressedReplyAt) reply[2] = static_cast<std::uint8_t>(reply[2] + length);
    reply.insert(reply.end(), memory_.begin() + address, memory_.begin() + address + static_cast<int>(length));
    // Halves the whole reply, header included: 4 + 16 = 20 bytes become 10.
    if (address == script_.shortReplyAt) reply.resize(reply.size() / 2);
    Answer(reply);
  } else if (command == 'K' || command == 't') {
    // A 'K' or 't' frame is four header bytes plus as many data bytes as byte 3 says; until the
    // frame is complete the radio keeps gathering bytes.
    if (pending_.size() < 4 || pending_.size() < 4u + pending_[3]) return;
    // An unacknowledged frame gets no answer and changes no memory, but it is still cleared below.
    if (script_.acknowledge(pending_)) {
      const std::size_t address = static_cast<std::size_t>(pending_[1] << 8 | pending_[2]);
      // A 't' frame is stored at its address only when it fits entirely.
      if (command == 't' && address + (pending_.size() - 4) <= memory_.size())
        std::copy(pending_.begin() + 4, pending_.end(), memory_.begin() + static_cast<std::ptrdiff_t>(address));
      // A 'K' frame whose data starts 00 FF stores the rest of its data at the power permit.
      if (command == 'K' && pending_[4] == 0x00 && pending_[5] == 0xFF)
        std::copy(pending_.begin() + 6, pending_.end(), memory_.begin() + image::kPowerPermit);
      Answer({0x06});
    }
  } else if (command == 'r') {
    Answer(script_.valueReply);
  } else if (command == 'E') {
    if (script_.answerPing) Answer({0x06});
  }
  // Every handled frame is cleared here, and so is any unknown first byte, which is dropped on its
  // own.
  pending_.clear();
}

std::string Wire(std::initializer_list<std::string> parts) {
  std::string joined;
  for (const std::string& part : parts)
    if (!part.empty()) joined += (joined.empty() ? "" : " ") + part;
  return joined;
}

void RadioOnPtyTest::SetUp() {
  char name[256];
  // The slave's path goes into the settings, and the master is what ScriptedRadio plays on.
  ASSERT_EQ(::openpty(&master_, &slave_, name, nullptr, nullptr), 0);
  slavePath_ = name;
  // Port 1 is the pseudo-terminal, port 2 cannot open, and autocom=0 keeps the program from
  // searching ports.
  WriteSettings("[ports]\n1=" + slavePath_ + "\n2=/dev/corvane-no-such-device\n[setup]\ncom=1\nautocom=0\n");
  radio_.fill(0x11);
}

void RadioOnPtyTest::TearDown() {
  // The program's port is closed before both pseudo-terminal ends go away.
  port_.Close();
  ::close(master_);
  ::close(slave_);
}

}  // namespace test
