// The pages and dialogs as a screen reader and a keyboard user meet them: every control
// has a name from its label (in both languages, following the captions), Alt with a
// label's letter reaches its control, the transfer window tells its progress and result,
// and message boxes are alerts.

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QToolButton>
#include <QTabWidget>
#include <QtTest>
#include <memory>

#include "dialogs/wr_dlg.h"
#include "link/serial.h"
#include "pages/dlg_ch.h"
#include "pages/dlg_func.h"
#include "pages/dlg_key_setting.h"
#include "pages/dlg_tone.h"
#include "pages/page.h"
#include "radio/document.h"
#include "settings/profile.h"
#include "tests/gui/gui_test_support.h"
#include "ui/dialog_template.h"
#include "ui/qt_text.h"
#include "ui/up_down.h"

namespace {

// A template's controls as the program builds them, captions from `files`.
std::unique_ptr<QWidget> BuiltDialog(int templateId, const AppFiles& files) {
  auto host = std::make_unique<QWidget>();
  BuildFromTemplate(host.get(), templateId, [](const ControlTemplate& entry, QWidget* parent) -> QWidget* {
    if (entry.className == "CSetTabStrip") return new CSetTabStrip(parent);
    return CreatePageControl(entry, parent);
  });
  ApplyDialogTexts(host.get(), templateId, files);
  return host;
}

}  // namespace

class AccessibilityTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<test::ProgramDir> dir_;

 private slots:
  void init() { dir_ = std::make_unique<test::ProgramDir>(); }
  void cleanup() { dir_.reset(); }

  void everyFocusableControlHasAName_data() {
    QTest::addColumn<int>("templateId");
    QTest::addColumn<QString>("language");
    const std::pair<const char*, int> templates[] = {
        {"about", dialog_id::kAbout},           {"channels", dialog_id::kChannelPage},
        {"functions", dialog_id::kFunctionPage}, {"port", dialog_id::kPort},
        {"signalling", dialog_id::kSignallingPage}, {"calibration", dialog_id::kCalibration},
        {"test mode", dialog_id::kTestMode},     {"alignment", dialog_id::kTestFunction},
        {"transfer", dialog_id::kTransfer},      {"scan", dialog_id::kScanVoxDtmfPage},
        {"password", dialog_id::kAuthorization}, {"backups", dialog_id::kBackups},
    };
    for (const auto& [name, id] : templates) {
      for (const char* language : {"lang_en", "lang_cn"}) {
        QTest::addRow("%s, %s", name, language) << id << QString::fromLatin1(language);
      }
    }
  }
  void everyFocusableControlHasAName() {
    QFETCH(int, templateId);
    QFETCH(QString, language);
    const std::unique_ptr<QWidget> dialog = BuiltDialog(templateId, dir_->Files(language.toStdString()));
    QStringList unnamed;
    for (QWidget* control : dialog->findChildren<QWidget*>()) {
      const ControlNaming* ownName = nullptr;
      for (const ControlNaming& naming : ControlNamings()) {
        if (naming.templateId == templateId && naming.controlId == ControlId(control)) ownName = &naming;
      }
      // The grids and their cell editors name themselves after their cells.
      if (ownName != nullptr && ownName->labelId == kNamedByItself) continue;
      if (!(control->focusPolicy() & Qt::TabFocus) || control->isHidden()) continue;
      if (test::SpokenName(control).trimmed().isEmpty())
        unnamed << QStringLiteral("%1 %2").arg(ControlId(control)).arg(QString::fromLatin1(control->metaObject()->className()));
    }
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral(", "))));
  }

  void namesAreTheLabelsTextsAndFollowTheCaptions_data() {
    QTest::addColumn<int>("templateId");
    QTest::addColumn<int>("controlId");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("chinese");
    QTest::addColumn<bool>("labelled");  // by a static text, its buddy
    QTest::newRow("list") << dialog_id::kFunctionPage << 1240 << "Squelch Level" << "静噪等级" << true;
    QTest::newRow("read-only number") << dialog_id::kScanVoxDtmfPage << 1107 << "DTMF Speed (digit/s)"
                                      << "DTMF速率 (位/秒)" << true;
    QTest::newRow("its arrows") << dialog_id::kScanVoxDtmfPage << 1210 << "DTMF Speed (digit/s)" << "DTMF速率 (位/秒)"
                                << false;
    QTest::newRow("tone field") << dialog_id::kSignallingPage << 1118 << "B Tone [Hz]" << "B音 [Hz]" << true;
    QTest::newRow("group box") << dialog_id::kFunctionPage << 1104 << "Embedded Message" << "嵌入信息" << false;
    QTest::newRow("set tabs") << dialog_id::kSignallingPage << 1200 << "Decode" << "解码" << false;
    QTest::newRow("no label, a key") << dialog_id::kPort << 1392 << "State of the COM number" << "COM 端口号的状态"
                                     << false;
    QTest::newRow("before a colon") << dialog_id::kTestMode << 1106 << "Please input password:" << "请输入密码："
                                    << true;
  }
  void namesAreTheLabelsTextsAndFollowTheCaptions() {
    QFETCH(int, templateId);
    QFETCH(int, controlId);
    const std::unique_ptr<QWidget> dialog = BuiltDialog(templateId, dir_->Files("lang_en"));
    QWidget* control = FindControl(dialog.get(), controlId);
    QTEST(control->accessibleName(), "english");
    // The captions applied again, in the other language: the names follow.
    ApplyDialogTexts(dialog.get(), templateId, dir_->Files("lang_cn"));
    QTEST(control->accessibleName(), "chinese");
    if (control->focusProxy() != nullptr) QTEST(control->focusProxy()->accessibleName(), "chinese");
    // A label is the control's buddy: screen readers find it through the relation.
    // The arrows of an up-down control say which way they step.
    if (qobject_cast<CUpDown*>(control) != nullptr) {
      QStringList arrows;
      for (QToolButton* arrow : control->findChildren<QToolButton*>()) arrows << arrow->accessibleName();
      arrows.sort();
      QCOMPARE(arrows, (QStringList{QStringLiteral("减少"), QStringLiteral("增加")}));
    }
    QFETCH(bool, labelled);
    if (labelled) {
      auto* label = qobject_cast<QLabel*>(control->property("namingLabel").value<QObject*>());
      QVERIFY(label != nullptr);
      QCOMPARE(label->buddy(), control);
      QAccessibleInterface* face = QAccessible::queryAccessibleInterface(control);
      const auto labels = face->relations(QAccessible::Label);
      QCOMPARE(labels.size(), 1);
      QCOMPARE(labels.front().first->object(), label);
    }
  }

  // Alt with the letter a label marks moves the focus to its control, in both languages.
  void altWithALabelsLetterReachesItsControl_data() {
    QTest::addColumn<int>("templateId");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("controlId");
    const std::tuple<const char*, int, int, int> rows[] = {
        {"channels: model", dialog_id::kChannelPage, Qt::Key_M, 1237},
        {"functions: squelch", dialog_id::kFunctionPage, Qt::Key_Q, 1240},
        {"functions: emergency ID", dialog_id::kFunctionPage, Qt::Key_I, 1114},
        {"functions: long press", dialog_id::kFunctionPage, Qt::Key_D, 1141},
        {"scan: revert channel", dialog_id::kScanVoxDtmfPage, Qt::Key_R, 1244},
        {"scan: EOT PTT ID", dialog_id::kScanVoxDtmfPage, Qt::Key_O, 1139},
        {"signalling: first tone", dialog_id::kSignallingPage, Qt::Key_1, 1120},
        {"signalling: C tone", dialog_id::kSignallingPage, Qt::Key_C, 1119},
        {"signalling: second call format", dialog_id::kSignallingPage, Qt::Key_O, 1235},
        {"port: COM number", dialog_id::kPort, Qt::Key_C, 1391},
        {"port: cables", dialog_id::kPort, Qt::Key_U, 1394},
        {"test mode: password", dialog_id::kTestMode, Qt::Key_P, 1106},
        {"backups: list", dialog_id::kBackups, Qt::Key_R, 1401},
    };
    for (const auto& [name, templateId, key, controlId] : rows) {
      for (const char* language : {"lang_en", "lang_cn"}) {
        QTest::addRow("%s, %s", name, language) << templateId << key << controlId;
      }
    }
  }
  void altWithALabelsLetterReachesItsControl() {
    QFETCH(int, templateId);
    QFETCH(int, key);
    QFETCH(int, controlId);
    const QString language = QString::fromLatin1(QTest::currentDataTag()).section(QStringLiteral(", "), -1);
    const std::unique_ptr<QWidget> dialog = BuiltDialog(templateId, dir_->Files(language.toStdString()));
    dialog->show();
    QApplication::setActiveWindow(dialog.get());
    QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
    QWidget* control = FindControl(dialog.get(), controlId);
    control->clearFocus();
    QTest::keyClick(dialog.get(), Qt::Key(key), Qt::AltModifier);
    QTRY_VERIFY(control->hasFocus());
  }

  void theTransferWindowTellsItsProgressAndWhatHappened() {
    const AppFiles files = dir_->Files();
    CTavroPgmDoc doc(files);
    CSerial port;
    CWRDlg dialog(TransferContext{files, doc, port, nullptr, {}}, true);
    dialog.show();
    auto* bar = Control<QProgressBar>(&dialog, 1024);
    auto* text = Control<QLabel>(&dialog, 1302);
    QCOMPARE(bar->accessibleName(), QStringLiteral("Progress"));
    // The text that says what to do, and later how it went, describes the bar. (The events
    // that announce a change reach no one here: without a screen reader on the desktop's
    // bus, Qt sends none.)
    QVERIFY(!text->text().isEmpty());
    QCOMPARE(bar->accessibleDescription(), text->text());
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(bar);
    QCOMPARE(face->role(), QAccessible::ProgressBar);
    QVERIFY(face->valueInterface() != nullptr);
    bar->setValue(bar->maximum() / 2);
    QCOMPARE(face->valueInterface()->currentValue().toInt(), bar->maximum() / 2);
    QCOMPARE(QAccessible::queryAccessibleInterface(text)->text(QAccessible::Name), text->text());
  }

  // A message box is an alert (and sends the alert event as it shows, which reaches a
  // screen reader on the desktop's bus).
  void messageBoxesAreAlerts() {
    QAccessible::Role role = QAccessible::NoRole;
    QObject* shown = nullptr;
    QTimer::singleShot(0, this, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr) return;
      shown = box;
      role = QAccessible::queryAccessibleInterface(box)->role();
      box->accept();
    });
    ShowMessageBox(nullptr, MessageBoxCall{"IDS_ERROR_PORTCONN", "No radio answered", "Corvane", PromptIcon::Error,
                                           PromptButtons::Ok});
    QVERIFY(shown != nullptr);
    QCOMPARE(role, QAccessible::AlertMessage);
  }
};

QTEST_MAIN(AccessibilityTest)
#include "accessibility_test.moc"
