/*
 * Builds a page's widgets from a dialog template, indexes them by control ID, and pairs each
 * up-down control with the line edit listed just before it. Pages show their data by passing a
 * list of control states to ShowStates, which writes values, enabled flags and hints only where
 * they differ from what is shown. LoadFromImage sets the dialog texts first, then calls the page's
 * LoadControls, then emits loaded.
 */
#include "pages/page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "ui/entry_controls.h"
#include "ui/grid_ctrl.h"
#include "ui/qt_text.h"
#include "ui/up_down.h"

namespace {

// Items are rebuilt only when the count or any entry text differs. An unchanged list keeps its
// items, and only the selection is set.
void ShowList(QComboBox& list, const page_state::Control& state) {
  bool same = list.count() == static_cast<int>(state.entries.size());
  for (int index = 0; same && index < list.count(); ++index) {
    same = list.itemText(index) == ToQString(state.entries[static_cast<std::size_t>(index)]);
  }
  if (!same) {
    list.clear();
    for (const std::string& entry : state.entries) list.addItem(ToQString(entry));
  }
  if (list.currentIndex() != state.selected) list.setCurrentIndex(state.selected);
}

// Only line edits and plain text edits take text; other widgets are left as they are. Text that
// already matches is not set again.
void ShowText(QWidget& control, const QString& text) {
  if (auto* edit = qobject_cast<QLineEdit*>(&control)) {
    if (edit->text() != text) edit->setText(text);
  } else if (auto* lines = qobject_cast<QPlainTextEdit*>(&control)) {
    if (lines->toPlainText() != text) lines->setPlainText(text);
  }
}

}  // namespace

// Only Custom entries with one of these five class names get a widget here; every other entry
// yields nullptr.
QWidget* CreatePageControl(const ControlTemplate& entry, QWidget* parent) {
  if (entry.kind != ControlKind::Custom) return nullptr;
  if (entry.className == "CUpDown") return new CUpDown(parent);
  if (entry.className == "CDTMFEdit") return new CDTMFEdit(parent);
  if (entry.className == "C2ToneEdit") return new C2ToneEdit(parent);
  if (entry.className == "CMessageEdit") return new CMessageEdit(parent);
  if (entry.className == "MFCGridCtrl") return new CGridCtrl(parent);
  return nullptr;
}

CPage::CPage(int templateId, const PageContext& context, QWidget* parent, const CustomControlFactory& custom)
    : QWidget(parent), templateId_(templateId), context_(context) {
  // A page's own factory, when given, is used in place of CreatePageControl.
  const DialogTemplate* dialog = BuildFromTemplate(this, templateId, custom ? custom : CreatePageControl);
  for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    // Children with ID 0 are not indexed; for a repeated ID, emplace keeps the first child found.
    if (const int id = ControlId(child); id != 0) controls_.emplace(id, child);
  }
  if (dialog == nullptr) return;
  // An up-down control works the field just before it in the template.
  QWidget* previous = nullptr;
  for (const ControlTemplate& entry : dialog->controls) {
    QWidget* control = ControlById(entry.id);
    // The buddy is set only when the previous entry's widget is a QLineEdit; a previous ID with no
    // widget leaves previous null.
    if (auto* upDown = qobject_cast<CUpDown*>(control)) {
      if (auto* buddy = qobject_cast<QLineEdit*>(previous)) upDown->SetBuddy(buddy);
    }
    previous = control;
  }
}

QWidget* CPage::ControlById(int id) const {
  const auto found = controls_.find(id);
  return found == controls_.end() ? nullptr : found->second;
}

void CPage::LoadFromImage() {
  ApplyDialogTexts(this, templateId_, context_.files);
  LoadControls();
  emit loaded();
}

void CPage::ShowStates(const page_state::Controls& states) {
  for (const page_state::Control& state : states) {
    QWidget* control = ControlById(state.id);
    if (control == nullptr) continue;
    switch (state.kind) {
      case page_state::Kind::List:
        // A kind that doesn't match the widget's type skips the value, but the enabled flag and
        // hint below still apply.
        if (auto* list = qobject_cast<QComboBox*>(control)) ShowList(*list, state);
        break;
      case page_state::Kind::Check:
        if (auto* box = qobject_cast<QCheckBox*>(control)) box->setChecked(state.checked);
        break;
      case page_state::Kind::Text: ShowText(*control, ToQString(state.text)); break;
      // Caption changes only the enabled flag and the hint.
      case page_state::Kind::Caption: break;
    }
    if (control->isEnabled() != state.enabled) control->setEnabled(state.enabled);
    ShowHint(*control, ToQString(state.hint));
  }
}

void CPage::ShowHint(QWidget& control, const QString& hint) {
  // Only a hint this function gave is taken away again: other tool tips stay.
  static constexpr char kShownHint[] = "corvaneStateHint";
  const QString shown = control.property(kShownHint).toString();
  // A control that was never hinted, given an empty hint, returns here and keeps its own tool tip.
  if (shown == hint) return;
  control.setToolTip(hint);
  control.setAccessibleDescription(hint);
  control.setProperty(kShownHint, hint);
}
