/*
 * The calibration window: its edits show the calibration bytes of the document's image, Read
 * replaces those bytes with the radio's and refreshes the edits, and Write checks the edits,
 * stores them in the document and sends the document's area to the radio. Both exchanges first
 * wait for any pending transfer, then run off the window thread, and their outcome goes through
 * Report. The port is closed when the window finishes and again, if still open, when it is
 * destroyed.
 */
#include "dialogs/dlg_test_rw.h"

#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <algorithm>

#include "dialogs/off_thread.h"
#include "link/serial.h"
#include "radio/config_dump.h"
#include "radio/document.h"
#include "radio/image_map.h"
#include "settings/app_files.h"
#include "ui/dialog_template.h"
#include "ui/language.h"
#include "ui/message_box.h"
#include "ui/qt_text.h"

CDlgTestRW::CDlgTestRW(const TransferContext& context, QWidget* parent) : QDialog(parent), context_(context) {
  BuildFromTemplate(this, dialog_id::kCalibration);
  setFixedSize(size());
  ApplyWindowTexts(this, dialog_id::kCalibration, context_.files);
  const std::pair<int, void (CDlgTestRW::*)()> buttons[] = {
      {kReadId, &CDlgTestRW::OnRead}, {kWriteId, &CDlgTestRW::OnWrite}, {kExitId, &CDlgTestRW::reject}};
  for (const auto& [id, handler] : buttons) {
    auto* button = Control<QPushButton>(this, id);
    // Enter in an edit presses nothing: a read would overwrite what was being typed.
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, handler);
  }
  FillEdits();
}

// ReleasePort closes only an open port, so running it after done() has no further effect.
CDlgTestRW::~CDlgTestRW() { ReleasePort(); }

void CDlgTestRW::done(int result) {
  ReleasePort();
  QDialog::done(result);
}

void CDlgTestRW::FillEdits() {
  for (const CalibrationField& field : CalibrationFields())
    Control<QLineEdit>(this, field.editId)->setText(QString::number(context_.doc.At(field.offset)));
}

// Starts from the image's current calibration bytes, so an edit left empty keeps the stored byte.
// Every refused field is named in one message, and focus goes to the first refused edit.
std::optional<CalibrationArea> CDlgTestRW::AreaFromEdits() {
  CalibrationArea area;
  std::copy_n(context_.doc.Image().begin() + image::kCalibration, area.size(), area.begin());
  const LanguageTexts texts = context_.files.Texts();
  QStringList refused;
  QLineEdit* firstRefused = nullptr;
  for (const CalibrationField& field : CalibrationFields()) {
    auto* edit = Control<QLineEdit>(this, field.editId);
    const QString text = edit->text().trimmed();
    if (text.isEmpty()) continue;
    if (const std::optional<std::uint8_t> byte = CalibrationByteFromText(ToStdString(text))) {
      // Fields hold image offsets, so the area index is relative: a field at kCalibration + 3
      // fills area[3].
      area[field.offset - image::kCalibration] = *byte;
      continue;
    }
    refused.append(ToQString(config_dump::CalibrationItemName(field, texts)));
    if (firstRefused == nullptr) firstRefused = edit;
  }
  // No refusal means every non-empty edit was accepted.
  if (firstRefused == nullptr) return area;
  PromptRequest message{"IDS_CALIBRATION_RANGE", "\n" + ToStdString(refused.join(QStringLiteral(", "))),
                        "IDS_PROMPT_WRITE", PromptIcon::Exclamation, PromptButtons::Ok};
  ShowMessageBox(this, context_.files, message);
  firstRefused->setFocus();
  firstRefused->selectAll();
  return std::nullopt;
}

void CDlgTestRW::StoreArea(const CalibrationArea& area) {
  bool changed = false;
  for (std::size_t k = 0; k < area.size(); ++k) {
    std::uint8_t& byte = context_.doc.At(image::kCalibration + k);
    // Once a difference is found, changed stays true, but every byte is still copied.
    changed = changed || byte != area[k];
    byte = area[k];
  }
  // The document is marked modified only when some byte actually differs.
  if (changed) context_.doc.SetModifiedFlag();
  // The edits are refilled from the document, so they show the stored values.
  FillEdits();
}

bool CDlgTestRW::ConfirmAreaToWrite(const CalibrationArea& area) {
  // Only an all-blank table needs confirming; any other table goes straight to the write.
  if (!IsBlankCalibrationArea(area)) return true;
  // Enter must not wipe a radio's alignment: Cancel is the default answer.
  const PromptRequest question{"IDS_CALIBRATION_BLANK", "", "IDS_PROMPT_WRITE", PromptIcon::Exclamation,
                               PromptButtons::OkCancel, true};
  return ShowMessageBox(this, context_.files, question) == PromptAnswer::Ok;
}

void CDlgTestRW::OnRead() {
  // A cancelled transfer's worker may still be using the port.
  CWRDlg::FinishPendingTransfer();
  const TestLinkOutcome outcome =
      RunOffWindowThread([this] { return ReadCalibration(context_.port, context_.doc); });
  // The edits and the image-replaced callback follow only a completed read; other outcomes leave
  // the document's view as it was.
  if (outcome == TestLinkOutcome::ReadDone) {
    FillEdits();
    if (context_.imageReplaced) context_.imageReplaced();
  }
  Report(outcome);
}

void CDlgTestRW::OnWrite() {
  // Every value is checked, and a blank table confirmed, before anything is connected.
  const std::optional<CalibrationArea> area = AreaFromEdits();
  if (!area || !ConfirmAreaToWrite(*area)) return;
  // WriteCalibration is given the document, so the checked values are stored there first.
  StoreArea(*area);
  CWRDlg::FinishPendingTransfer();
  Report(RunOffWindowThread([this] { return WriteCalibration(context_.port, context_.doc); }));
}

void CDlgTestRW::Report(TestLinkOutcome outcome) {
  // An outcome without a message shows no box.
  if (const std::optional<PromptRequest> message = TestLinkMessage(outcome, TestDialog::Calibration, context_.files, context_.port))
    ShowMessageBox(this, context_.files, *message);
}

void CDlgTestRW::ReleasePort() {
  if (context_.port.IsOpen()) context_.port.Close();
}
