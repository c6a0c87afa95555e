// The transfer protocol against a scripted radio on a pseudo-terminal (the real CSerial on
// the slave side): radios that misbehave in ways the simulated radio is not made for.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "link/transfer.h"
#include "tests/unit/scripted_radio.h"

namespace {

using test::RadioScript;
using test::ScriptedRadio;
using test::Wire;

constexpr std::array<std::uint8_t, 8> kOtherModel = {'1', '2', '3', '4', '5', '6', '7', '8'};
constexpr std::array<std::uint8_t, 8> kThirdModel = {'8', '7', '6', '5', '4', '3', '2', '1'};
const std::string kHandshake = "50 52 4F 47 52 41 4D";

class TransferProtocolTest : public test::RadioOnPtyTest {};

// The user agreed to overwrite the radio of another model that answered; after the fresh
// handshake only that radio, answering in time, gets the image. A reply missing there
// would shift every later reply by its length, and a radio plugged in meanwhile is not
// the one the user agreed to.
TEST_F(TransferProtocolTest, AfterTheModelQuestionNothingIsWrittenUnlessTheSameRadioAnswersAgain) {
  struct Case {
    const char* name;
    RadioScript script;
    TransferState expected;
    std::string wire;
  };
  RadioScript silent;
  silent.identification = kOtherModel;
  silent.answeredHandshakes = 1;
  RadioScript replugged;
  replugged.identification = kOtherModel;
  replugged.laterIdentification = kThirdModel;
  const std::vector<Case> cases = {
      {"no answer to the second handshake", silent, TransferState::NoLink, Wire({kHandshake, "02", kHandshake})},
      {"another radio answers it", replugged, TransferState::WrongType,
       Wire({kHandshake, "02", kHandshake, "02"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedRadio radio(master_, c.script, radio_);
    TransferOptions options;
    options.isRead = false;
    const std::shared_ptr<TransferJob> job = TransferJob::Prepare(doc_, port_, options, nullptr);
    ASSERT_NE(job, nullptr);
    job->Params().presetTypeAnswer = true;
    job->Run();
    radio.Finish();
    EXPECT_EQ(job->State(), c.expected);
    EXPECT_EQ(radio.Received(), c.wire);  // not a byte of the image
    port_.Close();
  }
}

}  // namespace
