// The grids' keys as a user types them in the main window: Tab, Shift+Tab, Up and Down in
// a cell's editor commit it and move on as in a spreadsheet, Enter commits in place, and
// the grid keeps the focus, also after a question about the value. The window's form
// scrolls to the focus cell, and with the wheel over the grid.

#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QSpontaneKeyEvent>
#include <QtTest>

#include "pages/dlg_ch.h"
#include "pages/dlg_tone.h"
#include "radio/document.h"
#include "tests/gui/main_window_bench.h"
#include "ui/entry_controls.h"
#include "ui/grid_ctrl.h"

namespace {

// Plays "446.4 <Down> 446.5 <Return>": each word in angle brackets is a key, any other
// word is typed; every key goes to whichever widget has the focus then.
void Play(const QString& keys) {
  static const QMap<QString, std::pair<Qt::Key, Qt::KeyboardModifiers>> named{
      {"Tab", {Qt::Key_Tab, Qt::NoModifier}},       {"Shift+Tab", {Qt::Key_Backtab, Qt::ShiftModifier}},
      {"Up", {Qt::Key_Up, Qt::NoModifier}},         {"Down", {Qt::Key_Down, Qt::NoModifier}},
      {"Return", {Qt::Key_Return, Qt::NoModifier}}, {"Escape", {Qt::Key_Escape, Qt::NoModifier}},
      {"F4", {Qt::Key_F4, Qt::NoModifier}},         {"End", {Qt::Key_End, Qt::NoModifier}},
  };
  for (const QString& word : keys.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    if (word.startsWith(QLatin1Char('<'))) {
      const auto key = named.value(word.mid(1, word.size() - 2), {Qt::Key_unknown, Qt::NoModifier});
      QVERIFY2(key.first != Qt::Key_unknown, qPrintable(word));
      QTest::keyClick(QApplication::focusWidget(), key.first, key.second);
    } else {
      for (const QChar c : word) QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    }
  }
}

}  // namespace

class GridKeyboardTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<test::MainWindowBench> bench_;

  CTavroPgmDoc& Doc() { return bench_->Doc(); }
  CMainFrame& Frame() { return bench_->Frame(); }
  CDlgCh& ChannelPage() { return bench_->PageAt<CDlgCh>(0); }
  void ActivateFrame() { QVERIFY(bench_->Activate()); }
  // The channel grid with the focus, on `row`, `column`.
  CGridCtrl& StartAt(int row, int column) {
    CGridCtrl& grid = ChannelPage().Grid();
    grid.setFocus();
    grid.SetFocusCell(row, column);
    return grid;
  }

 private slots:
  void init() {
    bench_ = std::make_unique<test::MainWindowBench>();
    QVERIFY(bench_->Started());
    // Channels 1 and 16 in use, so that their tone and option cells can be edited.
    for (const int channel : {1, 16}) Doc().SetChannelFrequency(channel, true, "440.125000", bench_->App().Questions());
    Frame().OnImageReplaced();
    ActivateFrame();
  }

  void cleanup() { bench_.reset(); }

  void editorKeysCommitAndMoveOn_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QStringList>("cells");  // "row,column=text" as the grid shows it after
    QTest::addColumn<int>("focusRow");
    QTest::addColumn<int>("focusColumn");
    QTest::addColumn<bool>("gridHasFocus");
    QTest::newRow("frequency, Tab") << 2 << 1 << "446.1 <Tab>" << QStringList{"2,1=446.100000"} << 2 << 2 << true;
    QTest::newRow("frequency, Shift+Tab goes back to the previous row's last cell")
        << 2 << 1 << "446.2 <Shift+Tab>" << QStringList{"2,1=446.200000"} << 1 << 12 << true;
    // Typing on after Down once appended to the same editor: 446.4446.
    QTest::newRow("frequency, Down, typing goes into the next channel")
        << 2 << 1 << "446.4 <Down> 446.5 <Return>" << QStringList{"2,1=446.400000", "3,1=446.500000"} << 3 << 1
        << true;
    QTest::newRow("frequency, Up") << 3 << 1 << "446.3 <Up>" << QStringList{"3,1=446.300000"} << 2 << 1 << true;
    QTest::newRow("frequency, Enter commits in place, then Down")
        << 2 << 1 << "446.4 <Return> <Down> 446.5 <Return>" << QStringList{"2,1=446.400000", "3,1=446.500000"} << 3
        << 1 << true;
    QTest::newRow("frequency, Escape then Tab moves without storing")
        << 2 << 1 << "446.4 <Escape> <Tab>" << QStringList{"2,1="} << 2 << 2 << true;
    QTest::newRow("tone, Tab") << 1 << 2 << "88.5 <Tab>" << QStringList{"1,2=88.5"} << 1 << 3 << true;
    QTest::newRow("tone, Shift+Tab") << 1 << 2 << "D023N <Shift+Tab>" << QStringList{"1,2=D023N"} << 1 << 1 << true;
    QTest::newRow("tone, Down with the list closed moves")
        << 1 << 2 << "88.5 <Down>" << QStringList{"1,2=88.5", "2,2="} << 2 << 2 << true;
    QTest::newRow("tone, Down in the open list steps the list")
        << 1 << 2 << "<Return> <F4> <Down> <Down> <Return> <Tab>" << QStringList{"1,2=71.9"} << 1 << 3 << true;
    QTest::newRow("option, Down steps the choices, Tab moves")
        << 1 << 3 << "<Return> <Down> <Tab>" << QStringList{"1,3=1"} << 1 << 4 << true;
    QTest::newRow("option, Shift+Tab") << 1 << 3 << "<Return> <Shift+Tab>" << QStringList{"1,3=None"} << 1 << 2 << true;
    QTest::newRow("Tab in the last cell's editor leaves the grid")
        << 16 << 12 << "<Return> <Tab>" << QStringList{} << 16 << 12 << false;
  }

  // The keys of a cell's editor, each key to whatever has the focus: the values stored,
  // where the focus cell ends, and that the grid keeps the focus with no editor left open.
  void editorKeysCommitAndMoveOn() {
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, keys);
    QFETCH(QStringList, cells);
    QFETCH(int, focusRow);
    QFETCH(int, focusColumn);
    QFETCH(bool, gridHasFocus);
    CGridCtrl& grid = StartAt(row, column);
    test::ScriptedMessageBoxes boxes;

    Play(keys);

    QVERIFY(boxes.Shown().empty());
    QCOMPARE(QList<int>({grid.FocusRow(), grid.FocusColumn()}), QList<int>({focusRow, focusColumn}));
    QCOMPARE(grid.hasFocus(), gridHasFocus);
    QVERIFY(!grid.HasExternalEditor());
    for (QWidget* editor : std::initializer_list<QWidget*>{&ChannelPage().FrequencyEdit(), &ChannelPage().ToneBox(),
                                                           &ChannelPage().OptionBox()}) {
      QVERIFY(editor->isHidden());
    }
    for (const QString& cell : cells) {
      const QStringList place = cell.section(QLatin1Char('='), 0, 0).split(QLatin1Char(','));
      QCOMPARE(grid.GetItemText(place[0].toInt(), place[1].toInt()), cell.section(QLatin1Char('='), 1));
    }
    if (!gridHasFocus) return;
    // The arrows go on from the new focus cell.
    Play(focusRow < 16 ? QStringLiteral("<Down>") : QStringLiteral("<Up>"));
    QCOMPARE(grid.FocusRow(), focusRow < 16 ? focusRow + 1 : focusRow - 1);
  }

  // A tone the rule refuses stops Tab as it stops Enter: the editor stays open over its
  // cell with the text to be corrected, and the focus cell stays.
  void aRefusedToneKeepsTabInItsEditor() {
    CGridCtrl& grid = StartAt(1, 2);
    test::ScriptedMessageBoxes boxes;
    Play(QStringLiteral("023 <Tab>"));
    QCOMPARE(boxes.Keys(), std::vector<std::string>{"IDS_TONE_REFUSED"});
    QCOMPARE(QApplication::focusWidget(), &ChannelPage().ToneBox());
    QCOMPARE(QList<int>({grid.FocusRow(), grid.FocusColumn()}), QList<int>({1, 2}));
    QCOMPARE(grid.GetItemText(1, 2), QStringLiteral("None"));
    // Corrected, Tab goes on.
    ChannelPage().ToneBox().lineEdit()->selectAll();
    Play(QStringLiteral("88.5 <Tab>"));
    QCOMPARE(grid.GetItemText(1, 2), QStringLiteral("88.5"));
    QCOMPARE(QList<int>({grid.FocusRow(), grid.FocusColumn()}), QList<int>({1, 3}));
    QVERIFY(grid.hasFocus());
  }

  void theGridKeepsTheFocusAfterTheRasterQuestion_data() {
    QTest::addColumn<QString>("leavingKey");
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QList<int>>("focusCell");
    QTest::newRow("Tab, OK") << "<Tab>" << int(QMessageBox::Ok) << "446.000000" << QList<int>{2, 2};
    QTest::newRow("Tab, Cancel") << "<Tab>" << int(QMessageBox::Cancel) << "" << QList<int>{2, 2};
    QTest::newRow("Down, OK") << "<Down>" << int(QMessageBox::Ok) << "446.000000" << QList<int>{3, 1};
    QTest::newRow("Shift+Tab, Cancel") << "<Shift+Tab>" << int(QMessageBox::Cancel) << "" << QList<int>{1, 12};
  }

  // An off-raster frequency asks whether to take the nearest raster frequency, in a real
  // message box answered with its own buttons: whatever the answer, the grid has the focus
  // afterwards and the key has moved the focus cell on.
  void theGridKeepsTheFocusAfterTheRasterQuestion() {
    QFETCH(QString, leavingKey);
    QFETCH(int, button);
    QFETCH(QString, stored);
    QFETCH(QList<int>, focusCell);
    CGridCtrl& grid = StartAt(2, 1);
    Play(QStringLiteral("446.0011"));
    QString asked;
    QTimer::singleShot(0, this, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr) return;
      asked = box->text();
      box->button(QMessageBox::StandardButton(button))->click();
    });

    Play(leavingKey);

    QVERIFY2(!asked.isEmpty(), "no question was asked");
    QCOMPARE(grid.GetItemText(2, 1), stored);
    QCOMPARE(QList<int>({grid.FocusRow(), grid.FocusColumn()}), focusCell);
    QVERIFY(!grid.HasExternalEditor());
    // The grid is the window's focus widget: it has the keys again as soon as the desktop
    // makes the window active again (the offscreen platform leaves that to the test).
    QCOMPARE(Frame().focusWidget(), &grid);
    ActivateFrame();
    QVERIFY(grid.hasFocus());
    // The arrows work from there.
    Play(QStringLiteral("<Down>"));
    QCOMPARE(grid.FocusRow(), focusCell[0] + 1);
  }

  // The signalling page's code grid: its entry commits and moves on the same keys.
  void theCodeEntryCommitsAndMovesOn() {
    Frame().View().Tabs().setCurrentIndex(3);
    auto& page = bench_->PageAt<CDlgTone>(3);
    CGridCtrl& grid = page.Grid();
    grid.setFocus();
    grid.SetFocusCell(1, 1);
    test::ScriptedMessageBoxes boxes;
    Play(QStringLiteral("<Return> 1000 <Tab> 1200 <Down> 1300 <Shift+Tab>"));
    QVERIFY(boxes.Shown().empty());
    QCOMPARE(grid.GetItemText(1, 1), QStringLiteral("1000.0"));
    QCOMPARE(grid.GetItemText(1, 2), QStringLiteral("1200.0"));
    QCOMPARE(grid.GetItemText(2, 2), QStringLiteral("1300.0"));
    QCOMPARE(QList<int>({grid.FocusRow(), grid.FocusColumn()}), QList<int>({2, 1}));
    QVERIFY(grid.hasFocus());
    QVERIFY(page.CodeEntry().isHidden());
  }

  // A window smaller than its form scrolls the form: the focus cell moved out of view by
  // the keyboard comes into view, and the wheel over the grid scrolls the form.
  void theFormScrollsToTheFocusCellAndWithTheWheel() {
    Frame().resize(Frame().width(), Frame().View().FormSize().height() / 2);
    QTRY_VERIFY(Frame().View().verticalScrollBar()->maximum() > 0);
    QScrollBar* form = Frame().View().verticalScrollBar();
    form->setValue(0);
    CGridCtrl& grid = StartAt(1, 1);
    const auto shownInForm = [&](int row) {
      const QRect cell = grid.CellRect(row, 1);
      const QRect inView(grid.viewport()->mapTo(Frame().View().viewport(), cell.topLeft()), cell.size());
      return Frame().View().viewport()->rect().contains(inView);
    };
    QVERIFY(!shownInForm(16));

    Play(QStringLiteral("<End>"));
    QCOMPARE(grid.FocusRow(), 16);
    QVERIFY(shownInForm(16));
    QVERIFY(form->value() > 0);

    // Towards the user, the form scrolls back up.
    const int scrolled = form->value();
    const QPoint point = grid.CellRect(8, 3).center();
    QWheelEvent wheel(QPointF(point), QPointF(grid.viewport()->mapToGlobal(point)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // As from the window system (as QTest delivers keys): only such wheel events go on to
    // the widgets around the one under the pointer.
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    qApp->notify(grid.viewport(), &wheel);
    QVERIFY(form->value() < scrolled);
  }
};

QTEST_MAIN(GridKeyboardTest)
#include "grid_keyboard_test.moc"
