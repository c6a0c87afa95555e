// The grids as a screen reader meets them through Qt's accessibility interfaces: the
// channel grid and the signalling page's code grid are tables with their headers, cells
// and states; moving the focus cell and changing a cell send the events a screen reader
// announces; an editor over a cell is named after the cell.

#include <QAccessible>
#include <QtTest>
#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>
#include <vector>

#include "pages/dlg_ch.h"
#include "pages/dlg_tone.h"
#include "radio/document.h"
#include "radio/signalling_page.h"
#include "tests/gui/main_window_bench.h"
#include "ui/entry_controls.h"
#include "ui/grid_ctrl.h"

namespace {

// What the grids told assistive technology, recorded instead of being sent to it.
struct Announcement {
  QAccessible::Event type;
  QObject* object;
  int child;
  QVariant value;  // of a value change
};

std::vector<Announcement>& Announcements() {
  static std::vector<Announcement> announcements;
  return announcements;
}

void Record(QAccessibleEvent* event) {
  QVariant value;
  if (event->type() == QAccessible::ValueChanged) value = static_cast<QAccessibleValueChangeEvent*>(event)->value();
  Announcements().push_back({event->type(), event->object(), event->child(), value});
}

// The announcements of one kind about the cells of `grid`, as (row, column) in the grid.
QList<QList<int>> CellsAnnounced(const CGridCtrl& grid, QAccessible::Event type) {
  QList<QList<int>> cells;
  for (const Announcement& each : Announcements()) {
    if (each.type == type && each.object == &grid && each.child >= 0)
      cells.append({each.child / grid.GetColumnCount(), each.child % grid.GetColumnCount()});
  }
  return cells;
}

QAccessibleTableInterface* TableOf(CGridCtrl& grid) {
  QAccessibleInterface* table = QAccessible::queryAccessibleInterface(&grid);
  return table != nullptr ? table->tableInterface() : nullptr;
}

}  // namespace

class GridAccessibleTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<test::MainWindowBench> bench_;

  CTavroPgmDoc& Doc() { return bench_->Doc(); }
  CDlgCh& ChannelPage() { return bench_->PageAt<CDlgCh>(0); }
  CDlgTone& SignallingPage() { return bench_->PageAt<CDlgTone>(3); }
  // The channel grid (page 0) or the code grid (page 3), its page shown.
  CGridCtrl& ShowGrid(int page) {
    bench_->Frame().View().Tabs().setCurrentIndex(page);
    return page == 0 ? ChannelPage().Grid() : SignallingPage().Grid();
  }

 private slots:
  void initTestCase() {
    // As when a screen reader runs: the platform's accessibility switched on, its updates
    // recorded here.
    QPlatformAccessibility* platform = QGuiApplicationPrivate::platformIntegration()->accessibility();
    QVERIFY(platform != nullptr);
    platform->setActive(true);
    QAccessible::installUpdateHandler(Record);
  }

  void init() {
    bench_ = std::make_unique<test::MainWindowBench>();
    QVERIFY(bench_->Started());
    // Channel 4 on 446.00625 MHz with a tone; code 4 on 1000 Hz, then 1200 Hz.
    Doc().SetChannelFrequency(4, true, "446.006250", bench_->App().Questions());
    Doc().SetChannelTone(4, true, "88.5");
    QVERIFY(signalling_page::StoreCodeTone(Doc(), 4, 1, "1000"));
    QVERIFY(signalling_page::StoreCodeTone(Doc(), 4, 2, "1200"));
    bench_->Frame().OnImageReplaced();
    QVERIFY(bench_->Activate());
    Announcements().clear();
  }

  void cleanup() { bench_.reset(); }

  void theGridsAreTablesWithHeadersAndCells_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("columns");
    QTest::addColumn<QString>("firstColumn");
    QTest::addColumn<QString>("fourthRow");
    QTest::addColumn<QString>("cell");  // row 4 (index 3), first column
    QTest::newRow("channel grid") << 0 << 12 << "RX Freq [MHz]" << "CH 4" << "446.006250";
    QTest::newRow("code grid") << 3 << 2 << "1st Tone [Hz]" << "Code 4" << "1000.0";
  }

  // The table interface: 16 rows below the headings, the columns right of them, each
  // cell's shown text, the column headers as shown, the row headers named with the heading
  // above them; a cell leads to its headers, its place and back to its table.
  void theGridsAreTablesWithHeadersAndCells() {
    QFETCH(int, page);
    QFETCH(int, columns);
    QFETCH(QString, firstColumn);
    QFETCH(QString, fourthRow);
    QFETCH(QString, cell);
    CGridCtrl& grid = ShowGrid(page);
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(&grid);
    QVERIFY(table != nullptr);
    QCOMPARE(table->role(), QAccessible::Table);
    QAccessibleTableInterface* rows = table->tableInterface();
    QVERIFY(rows != nullptr);
    QCOMPARE(rows->rowCount(), 16);
    QCOMPARE(rows->columnCount(), columns);
    QCOMPARE(rows->columnDescription(0), firstColumn);
    QCOMPARE(rows->rowDescription(3), fourthRow);

    QAccessibleInterface* found = rows->cellAt(3, 0);
    QVERIFY(found != nullptr);
    QCOMPARE(found->role(), QAccessible::Cell);
    QCOMPARE(found->text(QAccessible::Name), cell);
    QCOMPARE(found->parent(), table);
    QAccessibleTableCellInterface* place = found->tableCellInterface();
    QVERIFY(place != nullptr);
    QCOMPARE(QList<int>({place->rowIndex(), place->columnIndex()}), QList<int>({3, 0}));
    QCOMPARE(place->table(), table);
    const QList<QAccessibleInterface*> columnHeaders = place->columnHeaderCells();
    QCOMPARE(columnHeaders.size(), 1);
    QCOMPARE(columnHeaders[0]->role(), QAccessible::ColumnHeader);
    QCOMPARE(columnHeaders[0]->text(QAccessible::Name), firstColumn);
    const QList<QAccessibleInterface*> rowHeaders = place->rowHeaderCells();
    QCOMPARE(rowHeaders.size(), 1);
    QCOMPARE(rowHeaders[0]->role(), QAccessible::RowHeader);
    QCOMPARE(rowHeaders[0]->text(QAccessible::Name), fourthRow);

    // The children are the cells row by row, headings included, each the same interface
    // however it is reached; the last cell of the table ends them.
    const int gridColumns = columns + 1;
    QCOMPARE(table->childCount(), 17 * gridColumns);
    QCOMPARE(table->indexOfChild(found), 4 * gridColumns + 1);
    QCOMPARE(table->child(4 * gridColumns + 1), found);
    QCOMPARE(table->child(4 * gridColumns), rowHeaders[0]);
    QCOMPARE(table->child(1), columnHeaders[0]);
    QCOMPARE(table->child(table->childCount() - 1), rows->cellAt(15, columns - 1));
    QVERIFY(table->child(table->childCount()) == nullptr);
    QVERIFY(rows->cellAt(16, 0) == nullptr);
    // On the screen where the grid shows it.
    const QRect shown = grid.CellRect(4, 1);
    QCOMPARE(found->rect(), QRect(grid.viewport()->mapToGlobal(shown.topLeft()), shown.size()));
    QCOMPARE(table->childAt(found->rect().center().x(), found->rect().center().y()), found);
  }

  // Read-only cells (a free channel's tone) say so; the focus cell is focused while the
  // grid has the focus; a range of selected cells is selected, whole rows as rows.
  void cellStatesFollowTheGrid() {
    CGridCtrl& grid = ShowGrid(0);
    QAccessibleTableInterface* table = TableOf(grid);
    QVERIFY(table != nullptr);
    const auto state = [&](int row, int column) { return table->cellAt(row - 1, column - 1)->state(); };
    QVERIFY(state(4, 2).editable && !state(4, 2).readOnly);  // channel 4 is used
    QVERIFY(state(5, 2).readOnly && !state(5, 2).editable);  // channel 5 is free
    QVERIFY(!state(5, 1).readOnly);                          // a free channel's frequency is typed in

    grid.setFocus();
    grid.SetFocusCell(4, 1);
    QVERIFY(state(4, 1).focused && state(4, 1).selected);
    QVERIFY(!state(4, 2).focused && !state(4, 2).selected);
    grid.SetSelectedRange(2, 1, 3, 12);  // channels 2 and 3, every column
    QVERIFY(state(2, 5).selected && state(3, 12).selected && !state(4, 1).selected);
    QCOMPARE(table->selectedCellCount(), 24);
    QCOMPARE(table->selectedRows(), QList<int>({1, 2}));
    QVERIFY(table->selectedColumns().isEmpty());
    QVERIFY(table->isRowSelected(1) && !table->isRowSelected(3));

    bench_->PageAt<CDlgCh>(0).ModelSelector().setFocus();
    QVERIFY(!state(3, 12).focused);  // the grid no longer has the focus
  }

  void anArrowKeyAnnouncesTheNewFocusCell_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("key");
    QTest::addColumn<QList<int>>("focusCell");  // from (4, 1)
    QTest::newRow("channel grid, Down") << 0 << int(Qt::Key_Down) << QList<int>{5, 1};
    QTest::newRow("channel grid, Right") << 0 << int(Qt::Key_Right) << QList<int>{4, 2};
    QTest::newRow("channel grid, Up") << 0 << int(Qt::Key_Up) << QList<int>{3, 1};
    QTest::newRow("code grid, Right") << 3 << int(Qt::Key_Right) << QList<int>{4, 2};
    QTest::newRow("code grid, Down") << 3 << int(Qt::Key_Down) << QList<int>{5, 1};
  }

  // Each move of the focus cell is one focus event for the new cell; a screen reader then
  // reads that cell's name, headers and states.
  void anArrowKeyAnnouncesTheNewFocusCell() {
    QFETCH(int, page);
    QFETCH(int, key);
    QFETCH(QList<int>, focusCell);
    CGridCtrl& grid = ShowGrid(page);
    grid.setFocus();
    grid.SetFocusCell(4, 1);
    QVERIFY(grid.hasFocus());
    QCoreApplication::processEvents();  // the announcement of the grid's focus
    Announcements().clear();

    QTest::keyClick(&grid, Qt::Key(key));

    QCOMPARE(CellsAnnounced(grid, QAccessible::Focus), QList<QList<int>>({focusCell}));
    const Announcement& focus = Announcements().back();
    QAccessibleEvent event(focus.object, focus.type);
    event.setChild(focus.child);
    QAccessibleInterface* cell = event.accessibleInterface();
    QVERIFY(cell != nullptr && cell->tableCellInterface() != nullptr);
    QVERIFY(cell->state().focused);
    QCOMPARE(cell->text(QAccessible::Name), grid.GetItemText(focusCell[0], focusCell[1]));
    QCOMPARE(QAccessible::queryAccessibleInterface(&grid)->focusChild(), cell);

    // A move the keys cannot make (above the first row) announces nothing.
    Announcements().clear();
    QTest::keyClick(&grid, Qt::Key_Home);
    QTest::keyClick(&grid, Qt::Key_Up);
    QCOMPARE(CellsAnnounced(grid, QAccessible::Focus), QList<QList<int>>({{1, focusCell[1]}}));
  }

  // The grid taking the focus is announced with its focus cell last, after Qt's own
  // announcement of the grid: a screen reader ends on the cell.
  void theGridTakingTheFocusAnnouncesItsFocusCellLast() {
    CGridCtrl& grid = ShowGrid(0);
    grid.SetFocusCell(4, 1);
    ChannelPage().ModelSelector().setFocus();
    QCoreApplication::processEvents();
    Announcements().clear();
    grid.setFocus();
    QTRY_VERIFY(!CellsAnnounced(grid, QAccessible::Focus).isEmpty());
    const Announcement& last = Announcements().back();
    QCOMPARE(last.type, QAccessible::Focus);
    QCOMPARE(last.object, &grid);
    QCOMPARE(last.child, 4 * grid.GetColumnCount() + 1);
  }

  // A value stored through a cell's editor is announced as the cell's new value (and its
  // new name, which is what the AT-SPI bridge passes on), for every cell it changed.
  void anEditAnnouncesTheChangedCells() {
    CGridCtrl& grid = ShowGrid(0);
    grid.setFocus();
    grid.SetFocusCell(2, 1);
    test::ScriptedMessageBoxes boxes;
    for (const QChar c : QStringLiteral("446.1")) QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    Announcements().clear();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);

    // A free channel takes the receive frequency for transmitting too; only channel 2's
    // cells changed.
    const QList<QList<int>> changed = CellsAnnounced(grid, QAccessible::ValueChanged);
    QVERIFY(changed.contains(QList<int>({2, 1})));
    QVERIFY(changed.contains(QList<int>({2, 4})));
    for (const QList<int>& cell : changed) QCOMPARE(cell[0], 2);
    for (const Announcement& each : Announcements()) {
      if (each.type == QAccessible::ValueChanged && each.child == 2 * grid.GetColumnCount() + 1)
        QCOMPARE(each.value.toString(), QStringLiteral("446.100000"));
    }
    QVERIFY(CellsAnnounced(grid, QAccessible::NameChanged).contains(QList<int>({2, 1})));
    // Cells that keep their text announce nothing: the row's heading, the channel's name
    // in column 0.
    QVERIFY(!changed.contains(QList<int>({2, 0})));
  }

  void anEditorIsLabelledWithItsCell_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("place");
    QTest::newRow("frequency") << 0 << 1 << "lang_en" << "CH 4, RX Freq [MHz]";
    QTest::newRow("tone") << 0 << 2 << "lang_en" << "CH 4, RX CTC/DCS";
    QTest::newRow("option") << 0 << 10 << "lang_en" << "CH 4, Power";
    QTest::newRow("code") << 3 << 2 << "lang_en" << "Code 4, 2nd Tone [Hz]";
    QTest::newRow("frequency, Chinese") << 0 << 1 << "lang_cn" << "信道 4, 接收频率 MHz";
    QTest::newRow("code, Chinese") << 3 << 1 << "lang_cn" << "编号 4, 第一音 (Hz)";
  }

  // The editor that opens over a cell has the focus labelled with the cell's place, in the
  // language of the headings: a line edit is named so, a combo box (which Qt names by its
  // text on Linux) is labelled by it.
  void anEditorIsLabelledWithItsCell() {
    QFETCH(int, page);
    QFETCH(int, column);
    QFETCH(QString, language);
    QFETCH(QString, place);
    if (language != QLatin1String("lang_en")) {
      bench_.reset();
      bench_ = std::make_unique<test::MainWindowBench>(language.toStdString());
      Doc().SetChannelFrequency(4, true, "446.006250", bench_->App().Questions());
      bench_->Frame().OnImageReplaced();
      QVERIFY(bench_->Activate());
    }
    CGridCtrl& grid = ShowGrid(page);
    grid.setFocus();
    grid.SetFocusCell(4, column);
    QTest::keyClick(&grid, Qt::Key_Return);
    QWidget* editor = QApplication::focusWidget();
    QVERIFY(editor != nullptr && editor != &grid);
    QAccessibleInterface* shown = QAccessible::queryAccessibleInterface(editor);
    QStringList labels;
    for (const auto& [label, relation] : shown->relations(QAccessible::Label)) labels.append(label->text(QAccessible::Name));
    QCOMPARE(labels, QStringList{place});
    if (shown->role() == QAccessible::EditableText) QCOMPARE(shown->text(QAccessible::Name), place);
    QTest::keyClick(editor, Qt::Key_Escape);
  }
};

QTEST_MAIN(GridAccessibleTest)
#include "grid_accessible_test.moc"
