/*
 * Helpers for the window tests: setting where the program and per-user settings live, reading a
 * control's accessible name, answering message boxes from a scripted queue, and timing a check
 * during a wait. ScriptedMessageBoxes installs itself as the process-wide message-box answerer for
 * its lifetime, so only one should exist at a time.
 */
#include "tests/gui/gui_test_support.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QSettings>
#include <QTabBar>
#include <QTimer>

namespace test {

void UseProgramDirectory(const std::filesystem::path& directory, const QString& userSettings) {
  qputenv("CORVANE_HOME", QByteArray::fromStdString(directory.string()));
  qputenv("XDG_DATA_HOME", QByteArray::fromStdString(DataHome(directory).string()));
  // The environment and QSettings path are process-wide, so a later call replaces an earlier one.
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, userSettings);
}

QString SpokenName(QWidget* control) {
  const bool readByItsEntry = qobject_cast<QComboBox*>(control) != nullptr || qobject_cast<QTabBar*>(control) != nullptr;
  if (readByItsEntry) return control->accessibleName();
  QAccessibleInterface* face = QAccessible::queryAccessibleInterface(control);
  if (face == nullptr) return {};
  QString name = face->text(QAccessible::Name);
  // A label's name is taken only while the control has none, so the first labelling name wins.
  for (const auto& [label, relation] : face->relations(QAccessible::Label))
    if (name.isEmpty()) name = label->text(QAccessible::Name);
  return name;
}

ScriptedMessageBoxes::ScriptedMessageBoxes(std::deque<PromptAnswer> answers) : answers_(std::move(answers)) {
  // The lambda captures this; the destructor removes it, so no call reaches a destroyed object.
  SetMessageBoxAnswerer([this](const MessageBoxCall& call) { return Answer(call); });
}

ScriptedMessageBoxes::~ScriptedMessageBoxes() { SetMessageBoxAnswerer({}); }

std::vector<std::string> ScriptedMessageBoxes::Keys() const {
  std::vector<std::string> keys;
  for (const MessageBoxCall& call : shown_) keys.push_back(call.textKey);
  return keys;
}

PromptAnswer ScriptedMessageBoxes::Answer(const MessageBoxCall& call) {
  shown_.push_back(call);
  if (onShow) onShow(call);
  if (!answers_.empty()) {
    const PromptAnswer answer = answers_.front();
    answers_.pop_front();
    return answer;
  }
  // With the queue empty, a Yes/No/Cancel question gets No and anything else gets Ok.
  return call.buttons == PromptButtons::YesNoCancel ? PromptAnswer::No : PromptAnswer::Ok;
}

EventsDuringWait::EventsDuringWait() {
  // Owned by timerOwner_, the timer dies with this object; ran stays false unless the event loop
  // runs first.
  QTimer::singleShot(0, &timerOwner_, [this] {
    ran = true;
    const QCursor* cursor = QApplication::overrideCursor();
    busyCursor = cursor != nullptr && cursor->shape() == Qt::WaitCursor;
  });
}

}  // namespace test
