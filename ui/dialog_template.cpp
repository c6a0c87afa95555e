/*
 * Builds Qt widgets from dialog templates whose sizes are in dialog units, and names them for
 * screen readers and language files. BuildFromTemplate finds a template and creates each control,
 * first through the custom factory and otherwise through the standard kinds. It places each
 * control with DialogUnits, which is derived from the host font. Three dynamic properties carry
 * state between the steps: SetControlId stores the id, RelateLabels stores a naming label or name
 * key, and ShowAccessibleNames turns these into accessible names. ApplyDialogTexts later finds
 * controls by id, puts in their texts from the language file, and names them again, now able to
 * resolve name keys.
 */
#include "ui/dialog_template.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <span>
#include <vector>

#include "settings/app_files.h"
#include "ui/qt_text.h"
#include "ui/up_down.h"

namespace {

// Read by ControlId; a widget without the property reads as id 0.
constexpr char kControlIdProperty[] = "controlId";
// What names a control to assistive technology: the widget whose text names it, or a key of
// the language file.
constexpr char kNamingLabelProperty[] = "namingLabel";
constexpr char kNameKeyProperty[] = "nameKey";
// The 52 letters give an average character width for the dialog units.
const QString kAlphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");

// radioGroup is passed by reference so that consecutive radio buttons of one build share a group.
QWidget* CreateStandardControl(const ControlTemplate& entry, QWidget* parent, QButtonGroup*& radioGroup) {
  const QString text = ToQString(entry.text);
  switch (entry.kind) {
    case ControlKind::Static: {
      auto* label = new QLabel(text, parent);
      label->setWordWrap(true);
      label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      return label;
    }
    case ControlKind::Picture: {
      auto* picture = new QLabel(parent);
      picture->setPixmap(ProgramIcon().pixmap(64, 64));
      picture->setScaledContents(true);
      return picture;
    }
    case ControlKind::GroupBox: return new QGroupBox(text, parent);
    case ControlKind::PushButton: return new QPushButton(text, parent);
    case ControlKind::DefaultButton: {
      auto* button = new QPushButton(text, parent);
      button->setDefault(true);
      return button;
    }
    case ControlKind::CheckBox: return new QCheckBox(text, parent);
    case ControlKind::RadioButton: {
      // Radio buttons are exclusive within a run that starts at a group style.
      if (radioGroup == nullptr || (entry.style & control_style::kGroup) != 0) radioGroup = new QButtonGroup(parent);
      auto* button = new QRadioButton(text, parent);
      radioGroup->addButton(button, entry.id);
      return button;
    }
    case ControlKind::Edit: {
      if ((entry.style & control_style::kMultiLine) != 0) {
        auto* edit = new QPlainTextEdit(text, parent);
        edit->setReadOnly((entry.style & control_style::kReadOnly) != 0);
        // Tab moves on to the next control, as in every other field of a dialog.
        edit->setTabChangesFocus(true);
        return edit;
      }
      auto* edit = new QLineEdit(text, parent);
      edit->setReadOnly((entry.style & control_style::kReadOnly) != 0);
      return edit;
    }
    case ControlKind::DropDownList: return new QComboBox(parent);
    case ControlKind::DropDownCombo: {
      auto* combo = new QComboBox(parent);
      combo->setEditable(true);
      // The editable combo keeps typed text out of its item list.
      combo->setInsertPolicy(QComboBox::NoInsert);
      return combo;
    }
    case ControlKind::ProgressBar: {
      auto* bar = new QProgressBar(parent);
      bar->setTextVisible(false);
      return bar;
    }
    case ControlKind::Slider:
      return new QSlider((entry.style & control_style::kVertical) != 0 ? Qt::Vertical : Qt::Horizontal, parent);
    case ControlKind::Spin: return new QSpinBox(parent);
    case ControlKind::Tab: return new QTabWidget(parent);
    case ControlKind::ListView: {
      auto* list = new QTreeWidget(parent);
      list->setRootIsDecorated(false);
      list->setUniformRowHeights(true);
      list->setAllColumnsShowFocus(true);
      list->setSelectionMode(QAbstractItemView::SingleSelection);
      list->setSelectionBehavior(QAbstractItemView::SelectRows);
      list->setEditTriggers(QAbstractItemView::NoEditTriggers);
      return list;
    }
    // Custom kinds that the factory did not build become plain widgets.
    case ControlKind::Custom: break;
  }
  return new QWidget(parent);
}

// These kinds name other controls instead of taking input, so RelateLabels never names them.
bool IsText(ControlKind kind) {
  return kind == ControlKind::Static || kind == ControlKind::GroupBox || kind == ControlKind::Picture;
}

bool HasOwnCaption(ControlKind kind) {
  return kind == ControlKind::PushButton || kind == ControlKind::DefaultButton || kind == ControlKind::CheckBox ||
         kind == ControlKind::RadioButton;
}

// A linear search in which the first entry for the template and control wins; nullptr means no
// naming rule.
const ControlNaming* FindNaming(int templateId, int controlId) {
  for (const ControlNaming& naming : ControlNamings()) {
    if (naming.templateId == templateId && naming.controlId == controlId) return &naming;
  }
  return nullptr;
}

// The innermost group box around control `index`, by its top left corner (a drop-down
// list's rectangle includes its open list); -1 for none.
int GroupAround(std::span<const ControlTemplate> controls, std::size_t index) {
  const DialogRect& inner = controls[index].rect;
  int found = -1;
  for (std::size_t at = 0; at < controls.size(); ++at) {
    const DialogRect& outer = controls[at].rect;
    // Only the top-left corner is tested, with half-open edges: a box at x 10, width 80 contains x
    // 10 to 89.
    if (controls[at].kind != ControlKind::GroupBox || inner.x < outer.x || inner.y < outer.y ||
        inner.x >= outer.x + outer.width || inner.y >= outer.y + outer.height)
      continue;
    // The smallest area wins, which picks the innermost box. For example, boxes of 200×100 and
    // 80×40 both around (20, 20) give the 80×40 one.
    if (found < 0 || outer.width * outer.height < controls[static_cast<std::size_t>(found)].rect.width *
                                                     controls[static_cast<std::size_t>(found)].rect.height)
      found = static_cast<int>(at);
  }
  return found;
}

// Pairs each control of a template with what names it (ControlNaming gives the rule). A
// static text naming a control becomes its buddy: Alt with the text's mnemonic letter
// reaches the control, and screen readers get the labelled-by relation.
void RelateLabels(const DialogTemplate& dialog, const std::vector<QWidget*>& widgets) {
  const std::span<const ControlTemplate> controls = dialog.controls;
  for (std::size_t index = 0; index < controls.size(); ++index) {
    const ControlTemplate& entry = controls[index];
    if (IsText(entry.kind)) continue;
    QWidget* control = widgets[index];
    int labelIndex = -1;
    // Naming is taken in this order: an explicit rule, the control's own caption, a static text
    // just before it, the field before an up-down, and finally the surrounding group box.
    if (const ControlNaming* naming = FindNaming(dialog.id, entry.id)) {
      if (!naming->nameKey.empty()) control->setProperty(kNameKeyProperty, ToQString(naming->nameKey));
      for (std::size_t at = 0; at < controls.size() && naming->labelId > 0; ++at) {
        // A labelId of 0 or less means the rule gives only a name key; if several controls carry
        // the id, the last one wins.
        if (controls[at].id == naming->labelId) labelIndex = static_cast<int>(at);
      }
    } else if (HasOwnCaption(entry.kind)) {
      continue;  // named by its own text, as Qt does
    } else if (index > 0 && controls[index - 1].kind == ControlKind::Static) {
      labelIndex = static_cast<int>(index - 1);
    } else if (index > 0 && entry.className == "CUpDown") {
      // An up-down control works the field before it, and is named as that field is.
      control->setProperty(kNamingLabelProperty, widgets[index - 1]->property(kNamingLabelProperty));
      continue;
    } else {
      labelIndex = GroupAround(controls, index);
    }
    if (labelIndex < 0) continue;
    QWidget* label = widgets[static_cast<std::size_t>(labelIndex)];
    // Only a QLabel can be a buddy; a group box names the control through the property alone.
    if (auto* text = qobject_cast<QLabel*>(label)) text->setBuddy(control);
    control->setProperty(kNamingLabelProperty, QVariant::fromValue<QObject*>(label));
  }
}

// The style marks the focus in a list on its current row only, and in a text of several
// lines by its cursor alone: an empty list or a read-only text would hide it. Their frame
// shows it, as a line edit's does.
void ShowFocusByFrame(QWidget* control) {
  if (qobject_cast<QAbstractItemView*>(control) == nullptr && qobject_cast<QPlainTextEdit*>(control) == nullptr) return;
  // The style sheet is set on the control itself, so it changes only that widget's frame.
  control->setStyleSheet(QStringLiteral("QAbstractItemView:focus, QPlainTextEdit:focus { border: 1px solid "
                                        "palette(highlight); }"));
}

void SetAccessibleName(QWidget* widget, const QString& name) {
  // The name is set only when it differs, so repeated passes leave unchanged names alone.
  if (widget->accessibleName() != name) widget->setAccessibleName(name);
}

}  // namespace

DialogUnits::DialogUnits(const QFont& font) {
  const QFontMetrics metrics(font);
  // Twice the average width, halved with rounding: an advance of 312 px gives 312/26 = 12, then
  // (12+1)/2 = 6.
  baseWidth_ = (metrics.horizontalAdvance(kAlphabet) / 26 + 1) / 2;
  baseHeight_ = metrics.height();
}

QRect DialogUnits::ToPixels(const DialogRect& rect) const {
  // One unit is a quarter of the base width and an eighth of the base height: with a base of 6×13,
  // x 40 becomes 60 px and y 16 becomes 26 px.
  return {rect.x * baseWidth_ / 4, rect.y * baseHeight_ / 8, rect.width * baseWidth_ / 4,
          rect.height * baseHeight_ / 8};
}

QSize DialogUnits::ToPixels(int width, int height) const { return {width * baseWidth_ / 4, height * baseHeight_ / 8}; }

QSize DialogUnits::ScaleDesignPixels(int width, int height) const {
  constexpr int kClassicBaseWidth = 6;
  constexpr int kClassicBaseHeight = 13;
  // Scales pixels designed for a 6×13 base, rounded to the nearest pixel: width 100 with a base
  // width of 8 gives (800+3)/6 = 133.
  return {(width * baseWidth_ + kClassicBaseWidth / 2) / kClassicBaseWidth,
          (height * baseHeight_ + kClassicBaseHeight / 2) / kClassicBaseHeight};
}

const DialogTemplate* BuildFromTemplate(QWidget* host, int templateId, const CustomControlFactory& custom) {
  const DialogTemplate* dialog = FindDialogTemplate(templateId);
  // An unknown template id builds nothing and returns nullptr.
  if (dialog == nullptr) return nullptr;
  const DialogUnits units(host->font());
  QButtonGroup* radioGroup = nullptr;
  std::vector<QWidget*> widgets;
  widgets.reserve(dialog->controls.size());
  for (const ControlTemplate& entry : dialog->controls) {
    // A factory that returns nullptr for an entry leaves it to the standard kinds.
    QWidget* control = custom ? custom(entry, host) : nullptr;
    if (control == nullptr) control = CreateStandardControl(entry, host, radioGroup);
    widgets.push_back(control);
    SetControlId(control, entry.id);
    ShowFocusByFrame(control);
    // A custom control keeps text it already has; otherwise a non-empty template text is set, and
    // an empty one never clears existing text.
    if (entry.kind != ControlKind::Custom || ControlText(control).isEmpty()) {
      if (!entry.text.empty()) SetControlText(control, ToQString(entry.text));
    }
    QRect rect = units.ToPixels(entry.rect);
    // A combo box's template height is that of its open list; closed it is one line.
    if (auto* combo = qobject_cast<QComboBox*>(control)) rect.setHeight(combo->sizeHint().height());
    control->setGeometry(rect);
    control->setVisible((entry.style & control_style::kHidden) == 0);
    control->setEnabled((entry.style & control_style::kDisabled) == 0);
    // Group boxes are put beneath the other controls so that the controls inside them stay visible
    // and clickable.
    if (entry.kind == ControlKind::GroupBox) control->lower();
  }
  host->resize(units.ToPixels(dialog->width, dialog->height));
  if (!dialog->caption.empty()) host->setWindowTitle(ToQString(dialog->caption));
  RelateLabels(*dialog, widgets);
  // No language texts exist yet, so only label-based names are set here; name keys wait for
  // ApplyDialogTexts.
  ShowAccessibleNames(host, nullptr);
  return dialog;
}

void ShowAccessibleNames(QWidget* dialog, const LanguageTexts* texts) {
  for (QWidget* control : dialog->findChildren<QWidget*>()) {
    // The tooltip becomes the description only when no description is set.
    if (!control->toolTip().isEmpty() && control->accessibleDescription().isEmpty())
      control->setAccessibleDescription(control->toolTip());
    QString name;
    if (const auto* label = qobject_cast<const QWidget*>(control->property(kNamingLabelProperty).value<QObject*>())) {
      // A naming label takes precedence over a name key; its mnemonic marker is removed before it
      // is used as the name.
      name = ToQString(WithoutMnemonic(ToStdString(ControlText(label))));
    } else if (const QString key = control->property(kNameKeyProperty).toString(); !key.isEmpty() && texts != nullptr) {
      name = ToQString(texts->GetText(ToStdString(key)));
    } else {
      continue;
    }
    // The widget that takes the focus for a compound control (the set tabs' bar) too.
    for (QWidget* named : {control, control->focusProxy()}) {
      if (named != nullptr) SetAccessibleName(named, name);
    }
    // The arrows of an up-down control say which way they step.
    for (QToolButton* arrow : control->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly)) {
      // Arrows are named only with language texts and only inside an up-down control; otherwise
      // the loop stops at once.
      if (texts == nullptr || !qobject_cast<CUpDown*>(control)) break;
      const bool up = arrow->arrowType() == Qt::UpArrow;
      SetAccessibleName(arrow, ToQString(texts->GetText(up ? "IDS_NAME_STEPUP" : "IDS_NAME_STEPDOWN")));
    }
  }
}

int ControlId(const QObject* control) {
  return control == nullptr ? 0 : control->property(kControlIdProperty).toInt();
}

void SetControlId(QWidget* control, int id) {
  control->setProperty(kControlIdProperty, id);
  // The object name follows the id: id 1001 gives "control1001".
  control->setObjectName(QStringLiteral("control%1").arg(id));
}

QWidget* FindControl(const QWidget* dialog, int id) {
  if (dialog == nullptr) return nullptr;
  for (QWidget* child : dialog->findChildren<QWidget*>()) {
    // The search covers all descendants and returns the first child whose id matches.
    if (ControlId(child) == id) return child;
  }
  return nullptr;
}

QString ControlText(const QWidget* control) {
  // The order of tests sets which text is read; any widget of another type gives its window title,
  // and a null control gives an empty string.
  if (auto* label = qobject_cast<const QLabel*>(control)) return label->text();
  if (auto* button = qobject_cast<const QAbstractButton*>(control)) return button->text();
  if (auto* group = qobject_cast<const QGroupBox*>(control)) return group->title();
  if (auto* edit = qobject_cast<const QLineEdit*>(control)) return edit->text();
  if (auto* edit = qobject_cast<const QPlainTextEdit*>(control)) return edit->toPlainText();
  if (auto* combo = qobject_cast<const QComboBox*>(control)) return combo->currentText();
  return control == nullptr ? QString() : control->windowTitle();
}

void SetControlText(QWidget* control, const QString& text) {
  if (auto* label = qobject_cast<QLabel*>(control)) {
    // A picture label keeps its pixmap and ignores the text.
    if (label->pixmap().isNull()) label->setText(text);
  } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
    button->setText(text);
  } else if (auto* group = qobject_cast<QGroupBox*>(control)) {
    group->setTitle(text);
  } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
    edit->setText(text);
  } else if (auto* edit = qobject_cast<QPlainTextEdit*>(control)) {
    edit->setPlainText(text);
  } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
    // A list that is not editable has no edit text, so the text is ignored.
    if (combo->isEditable()) combo->setEditText(text);
  }
}

void LoadProgramResources() { Q_INIT_RESOURCE(corvane); }

QIcon ProgramIcon() {
  // Decoded once: every page reload sets it again. Never destroyed, so that it does not
  // outlive the application object's pixmap support.
  static const QIcon* const icon = new QIcon(QStringLiteral(":/corvane/icons/corvane.xpm"));
  return *icon;
}

void ApplyDialogTexts(QWidget* dialog, int templateId, const AppFiles& files) {
  dialog->setWindowIcon(ProgramIcon());
  // The texts live only for this call, including the pointer handed to ShowAccessibleNames.
  const LanguageTexts texts = files.Texts();
  if (const auto title = texts.ResourceText(templateId)) dialog->setWindowTitle(ToQString(*title));
  for (QWidget* child : dialog->findChildren<QWidget*>()) {
    const int id = ControlId(child);
    // Only widgets tagged by SetControlId have an id; the rest are skipped.
    if (id == 0) continue;
    // A control with no text in the language file keeps its template text.
    if (const auto text = texts.ResourceText(id)) SetControlText(child, ToQString(*text));
  }
  ShowAccessibleNames(dialog, &texts);
}
