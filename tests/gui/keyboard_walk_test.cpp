// Every dialog and page as a keyboard user meets it: it opens with the focus on one of its
// controls, Tab visits every control that takes the focus once and comes back round
// (Shift+Tab the same way backwards), each of those controls has a name for a screen
// reader, and the control that has the focus looks different from when it has not.

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>
#include <ctime>
#include <functional>
#include <memory>

#include "app/main_frame.h"
#include "app/tavro_pgm_app.h"
#include "dialogs/about_dlg.h"
#include "dialogs/backups_dlg.h"
#include "dialogs/compare_dlg.h"
#include "dialogs/dlg_authorization.h"
#include "dialogs/dlg_test_rw.h"
#include "dialogs/port_dlg.h"
#include "dialogs/test_dlg.h"
#include "dialogs/test_function.h"
#include "dialogs/wr_dlg.h"
#include "pages/tavro_pgm_view.h"
#include "radio/backups.h"
#include "settings/profile.h"
#include "tests/gui/gui_test_support.h"
#include "tests/unit/fake_system.h"
#include "ui/dialog_template.h"

namespace {

// The program as the user starts it with a configuration open, and its windows.
struct Program {
  Program() {
    profile::WriteString(home / "setting.ini", "setup", "language", "lang_en");
    test::UseProgramDirectory(home.Path(), userSettings.path());
    app = CTavroPgmApp::InitInstance({QStringLiteral("corvane"), QStringLiteral(CORVANE_SOURCE_DIR "/sim/demo.vxp")});
    system.AddCable({"ttyUSB0", "1-1", "1a86", "7523", "ch341", "usb-1a86_USB_Serial-if00-port0", "", "USB Serial", ""});
    const std::filesystem::path backups = test::DataHome(home.Path()) / "corvane" / "backups";
    const std::time_t now = std::time(nullptr);
    for (const std::time_t when : {now - 600, now})
      backup::Write(backups, backup::DataFileBytes(app->Document()), backup::ModelName(app->Document()), when, 0);
    backupFolder = backups;
  }
  ~Program() { app->Document().SetModifiedFlag(false); }

  TransferContext Context(CVoicePackage* voices = nullptr) const {
    return TransferContext{app->Files(), app->Document(), app->Port(), voices, {}};
  }

  const test::ProgramDir home;
  const QTemporaryDir userSettings;
  const test::FakeSystem system;
  test::ScriptedMessageBoxes messages;
  std::unique_ptr<CTavroPgmApp> app;
  std::filesystem::path backupFolder;
};

using DialogMaker = std::function<std::unique_ptr<QDialog>(Program&)>;

// The controls the Tab key is meant to reach: shown, enabled, taking the focus by Tab, and
// not handing it to another.
QSet<QWidget*> TabStops(QWidget& window) {
  QSet<QWidget*> stops;
  for (QWidget* child : window.findChildren<QWidget*>())
    if (child->isVisibleTo(&window) && child->isEnabled() && (child->focusPolicy() & Qt::TabFocus) &&
        child->focusProxy() == nullptr)
      stops.insert(child);
  return stops;
}

QString Describe(const QWidget* control) {
  if (control == nullptr) return QStringLiteral("nothing");
  QString text = QString::fromLatin1(control->metaObject()->className()) + QLatin1Char(' ') +
                 QString::number(ControlId(control));
  if (const auto* button = qobject_cast<const QAbstractButton*>(control)) text += QLatin1String(" \"") + button->text() + QLatin1Char('"');
  return text;
}

// The control with its surroundings (a focus frame may be drawn just outside it), as the
// window shows it now.
QImage Around(QWidget& window, QWidget* control) {
  const QRect place(control->mapTo(&window, QPoint(0, 0)), control->size());
  return window.grab(place.adjusted(-3, -3, 3, 3)).toImage();
}

// Presses Tab (with `modifiers`) until the focus is back where it started; the controls in
// the order met, and for each, how it looked with the focus and just after it left.
constexpr int kMostCells = 16 * 16;
struct Walk {
  QList<QWidget*> order;
  QList<QImage> focused, left;
};
Walk WalkWith(QWidget& window, Qt::KeyboardModifiers modifiers, int limit) {
  Walk walk;
  QWidget* first = QApplication::focusWidget();
  for (int k = 0; k < limit; ++k) {
    QWidget* current = QApplication::focusWidget();
    if (k > 0 && current == first) break;
    walk.order.append(current);
    if (current == nullptr || !window.isAncestorOf(current)) break;
    walk.focused.append(Around(window, current));
    // In a grid Tab moves from cell to cell and leaves after the last one.
    for (int press = 0; press < kMostCells && QApplication::focusWidget() == current; ++press)
      QTest::keyClick(current, Qt::Key_Tab, modifiers);
    if (QApplication::focusWidget() == current) {  // the window's only stop: how it looks without the focus
      current->clearFocus();
      walk.left.append(Around(window, current));
      current->setFocus(Qt::TabFocusReason);
    } else {
      walk.left.append(Around(window, current));
    }
  }
  return walk;
}

}  // namespace

class KeyboardWalkTest : public QObject {
  Q_OBJECT

 private slots:
  void everyDialogOpensWithTheFocusAndTabReachesEveryControlVisibly_data() {
    QTest::addColumn<DialogMaker>("make");
    QTest::newRow("About") << DialogMaker([](Program& p) -> std::unique_ptr<QDialog> {
      return std::make_unique<CAboutDlg>(p.app->Files(), &p.app->MainFrame());
    });
    QTest::newRow("Port") << DialogMaker([](Program& p) -> std::unique_ptr<QDialog> {
      return std::make_unique<CPortDlg>(p.app->Files(), p.app->Port(), &p.app->MainFrame(), p.system.Path());
    });
    QTest::newRow("Read") << DialogMaker([](Program& p) -> std::unique_ptr<QDialog> {
      return std::make_unique<CWRDlg>(p.Context(&p.app->Voices()), true, &p.app->MainFrame());
    });
    QTest::newRow("Write") << DialogMaker([](Program& p) -> std::unique_ptr<QDialog> {
      return std::make_unique<CWRDlg>(p.Context(&p.app->Voices()), false, &p.app->MainFrame());
    });
    QTest::newRow("Test mode") << DialogMaker([](Program& p) -> std::unique_ptr<QDialog> {
      return std::make_unique<CTestDlg>(p.Context(), &p.app->MainFrame());
    });
    QTest::newRow("Alignment") << DialogMaker([](Program& p) -> std::unique_ptr<QDialog> {
      return std::make_unique<CTestFunction>(p.Context(), &p.app->MainFrame());
    });
    QTest::newRow("Calibration") << DialogMaker([](Program& p) -> std::unique_ptr<QDialog> {
      return std::make_unique<CDlgTestRW>(p.Context(), &p.app->MainFrame());
    });
    QTest::newRow("Radio password") << DialogMaker([](Program& p) -> std::unique_ptr<QDialog> {
      return std::make_unique<CDlgAuthorization>(p.Context(), &p.app->MainFrame());
    });
    QTest::newRow("Compare With") << DialogMaker([](Program& p) -> std::unique_ptr<QDialog> {
      const std::vector<config_dump::Difference> differences{{"151.1240", "3", "5"}, {"150.3.1", "446.006250", "446.018750"}};
      return std::make_unique<CCompareDlg>(p.app->Files(), differences, "other-radio.vxp", &p.app->MainFrame());
    });
    QTest::newRow("Backups") << DialogMaker([](Program& p) -> std::unique_ptr<QDialog> {
      return std::make_unique<CBackupsDlg>(p.app->Files(), p.app->Voices(), p.backupFolder, &p.app->MainFrame());
    });
  }

  void everyDialogOpensWithTheFocusAndTabReachesEveryControlVisibly() {
    QFETCH(DialogMaker, make);
    Program program;
    QVERIFY(program.app);
    const std::unique_ptr<QDialog> dialog = make(program);
    dialog->show();
    QApplication::setActiveWindow(dialog.get());
    QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
    CheckTabWalk(*dialog);
  }

  // The main window on each page: the page tabs, the page's controls and its grid.
  void everyPageIsWalkedRoundByTab_data() {
    QTest::addColumn<int>("page");
    for (int page = 0; page < CTavroPgmView::kPageCount; ++page) QTest::addRow("page %d", page) << page;
  }

  void everyPageIsWalkedRoundByTab() {
    QFETCH(int, page);
    Program program;
    QVERIFY(program.app);
    CMainFrame& frame = program.app->MainFrame();
    QApplication::setActiveWindow(&frame);
    QVERIFY(QTest::qWaitForWindowActive(&frame));
    frame.View().Tabs().setCurrentIndex(page);
    CheckTabWalk(frame);
  }

 private:
  // The focus is on a control of `window`; Tab goes round every stop once and comes back
  // to it, Shift+Tab the same way backwards, and each stop shows that it has the focus.
  static void CheckTabWalk(QWidget& window) {
    QWidget* first = QApplication::focusWidget();
    QVERIFY2(first != nullptr && window.isAncestorOf(first), qPrintable(Describe(first)));
    const QSet<QWidget*> stops = TabStops(window);
    const int limit = static_cast<int>(stops.size()) + 2;

    const Walk forward = WalkWith(window, Qt::NoModifier, limit);
    QCOMPARE(QApplication::focusWidget(), first);  // round, not out of the window or stuck
    QSet<QWidget*> met(forward.order.begin(), forward.order.end());
    QCOMPARE(met.size(), forward.order.size());  // each once
    for (QWidget* stop : stops) QVERIFY2(met.contains(stop), qPrintable(Describe(stop) + QLatin1String(" is never reached")));
    QCOMPARE(met.size(), stops.size());
    for (QWidget* stop : stops) QVERIFY2(!test::SpokenName(stop).isEmpty(), qPrintable(Describe(stop) + QLatin1String(" has no name")));

    const Walk backward = WalkWith(window, Qt::ShiftModifier, limit);
    QCOMPARE(QApplication::focusWidget(), first);
    QList<QWidget*> reversed(forward.order.rbegin(), forward.order.rend());
    reversed.prepend(reversed.takeLast());  // both start from the first control
    QCOMPARE(backward.order, reversed);
    // Looked at on the way back: a check box shows its focus once the keyboard has moved it
    // (the desktop's convention), which the first control's opening focus was not.
    for (int k = 0; k < backward.order.size(); ++k)
      QVERIFY2(backward.focused[k] != backward.left[k],
               qPrintable(Describe(backward.order[k]) + QLatin1String(" looks the same with the focus as without")));
  }
};

QTEST_MAIN(KeyboardWalkTest)
#include "keyboard_walk_test.moc"
