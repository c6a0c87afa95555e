// The two-tone signalling page as a user meets it: what it shows of the image, the
// tone entries and the code grid, the set tabs, the lists and spinners.

#include <QCheckBox>
#include <QComboBox>
#include <QTabWidget>
#include <QtTest>
#include <memory>

#include "pages/dlg_tone.h"
#include "radio/config_dump.h"
#include "radio/document.h"
#include "radio/image_map.h"
#include "radio/signalling_page.h"
#include "tests/gui/gui_test_support.h"
#include "tests/gui/page_bench.h"
#include "ui/entry_controls.h"
#include "ui/grid_ctrl.h"

namespace {

namespace id = signalling_page::id;
namespace ss = image::signal_set;

using test::Press;
using test::Type;

}  // namespace

// Drives the tone page through the bench's helpers, which are Doc for the image bytes, Page for
// the dialog, Shown for a control's text and Reload to show the image again; a write to Doc
// reaches the page only after Reload. Set numbers passed to SetField count from 1, while tab
// indexes and CurrentSet count from 0: clicking tab 2 shows set 3. Each test gets a freshly
// started page from init, and cleanup drops it, so one test's edits never reach the next.
class SignallingPageTest : public test::PageTest<CDlgTone, QTabWidget> {
  Q_OBJECT

 private:
  // Reads a little-endian 16-bit value with the low byte first: bytes 0xE0 then 0x2E give 0x2EE0,
  // which is 12000. Tone values are in tenths of a hertz, so 12000 shows as "1200.0".
  std::uint16_t Word(std::size_t at) { return static_cast<std::uint16_t>(Doc().At(at) | (Doc().At(at + 1) << 8)); }
  // Inverse of Word: 12000 is written as 0xE0 at `at` and 0x2E at at+1. It writes straight into
  // the document, so a test must call Reload before the page can show the value.
  void PutWord(std::size_t at, std::uint16_t value) {
    Doc().At(at) = static_cast<std::uint8_t>(value & 0xFF);
    Doc().At(at + 1) = static_cast<std::uint8_t>(value >> 8);
  }
  // Absolute image offset of a field inside a set's block, with the set counted from 1;
  // SetField(3, ...) is the set shown on tab index 2.
  std::size_t SetField(int set, std::size_t field) { return image::SignalSetOffset(set) + field; }
  // Clicks the centre of the tab's rectangle so the change arrives through the tab bar's mouse
  // handling, as a user's click would, rather than through setCurrentIndex.
  void ClickTab(int index) {
    QTabBar& bar = Page().SetTabs();
    QTest::mouseClick(&bar, Qt::LeftButton, Qt::NoModifier, bar.tabRect(index).center());
  }
  // A list entry chosen as the user chooses it.
  void Choose(int listId, int index) {
    QComboBox* list = Get<QComboBox>(listId);
    list->setCurrentIndex(index);
    // setCurrentIndex alone does not emit activated, which Qt emits only on user interaction;
    // emitting it here gives the page the signal a real pick would send.
    emit list->activated(index);
  }
  void FocusEntry(int controlId) {
    auto* entry = Get<C2ToneEdit>(controlId);
    entry->setFocus();
    // Selecting everything makes the next typed text replace the shown value instead of adding to
    // it.
    entry->selectAll();
    QVERIFY(entry->hasFocus());
  }

 private slots:
  // A fresh page for every test, so the defaults each test expects hold at its start.
  void init() { Start(QStringLiteral("tone")); }
  void cleanup() { s_.reset(); }

  // The first half checks what a fresh image shows. The second half fills the tone region with
  // 0xFF and checks how each control shows that value: 0xFF durations show "0.5" and "1.0", the
  // side tone shows as checked, and a 0xFFFF code word shows as an empty cell. Reloading must not
  // mark the document as modified.
  void showsAFreshImageAndARegionOfFF() {
    QCOMPARE(Shown(id::kFirstToneDuration), QStringLiteral("0.5"));
    QCOMPARE(Shown(id::kCallFormat1), Option("CALLFORMAT", 0));
    QCOMPARE(Shown(id::kCallResponse2), Option("CALLRESPONSE", 1));
    QCOMPARE(Page().SetTabs().count(), 4);
    QCOMPARE(Page().SetTabs().tabText(3), QStringLiteral("Set 4"));
    CGridCtrl& grid = Page().Grid();
    QCOMPARE(grid.GetRowCount(), 17);
    QCOMPARE(grid.GetColumnCount(), 3);
    QCOMPARE(grid.GetItemText(0, 2), QStringLiteral("2nd Tone [Hz]"));
    QCOMPARE(grid.GetItemText(16, 0), QStringLiteral("16"));

    // The end pointer is exclusive, so the byte at kMessage keeps its value; everything from the
    // code table start up to it becomes 0xFF.
    std::fill(&Doc().At(image::kSignalCodeTable), &Doc().At(image::kMessage), 0xFF);
    for (std::size_t at = image::kFirstToneDuration; at <= image::kToneGap; ++at) Doc().At(at) = 0xFF;
    Doc().At(image::kAlarm) = 0xFF;
    Doc().At(image::kScanAndPttId) = 0xFF;
    // Row 7's first word is set back to 0 to show that a stored 0 is a real tone ("0.0") and
    // differs from 0xFFFF, which shows as an empty cell.
    PutWord(image::SignalCodeOffset(7), 0);  // a stored 0 shows "0.0"
    Reload();
    QCOMPARE(Shown(id::kLongToneDuration), QStringLiteral("0.5"));
    QCOMPARE(Shown(id::kToneGap), QStringLiteral("1.0"));
    QVERIFY(Get<QCheckBox>(id::kSideTone)->isChecked());
    QCOMPARE(Shown(id::kSignalRelation), Option("SIGNALRELATION", 1));
    QCOMPARE(Shown(id::kAlarmTone2), QStringLiteral("8"));
    QCOMPARE(Shown(id::kCallFormat2), Option("CALLFORMAT", 0));
    QCOMPARE(Shown(id::kCallResponse1), Option("CALLRESPONSE", 3));
    QCOMPARE(Shown(id::kAutoResetTime), QStringLiteral("100"));
    QCOMPARE(Shown(id::kToneC), QString());
    QCOMPARE(grid.GetItemText(16, 2), QString());
    // Grid row r, column 1 reads the word at SignalCodeOffset(r), and column 2 reads the word two
    // bytes further on.
    QCOMPARE(grid.GetItemText(7, 1), QStringLiteral("0.0"));
    QVERIFY(!Doc().IsModified());
  }

  // Values are stored in tenths of a hertz: typing "400" stores 4000 and shows "400.0", and
  // "3106.8" stores 31068. Clearing the field stores 0xFFFF, which means no tone. A refused value
  // leaves the stored 12000 in place and shows it again as "1200.0".
  void toneEntryStoresWhatIsTypedWhenLeft_data() {
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("typed");  // "-" leaves without typing
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<bool>("modified");
    QTest::newRow("whole hertz") << 12000 << "400" << 4000 << "400.0" << false << true;
    QTest::newRow("one decimal") << 12000 << "3106.8" << 31068 << "3106.8" << false << true;
    QTest::newRow("cleared") << 12000 << "" << 0xFFFF << "" << false << true;
    // Outside what the field holds: refused with a message, never stored as the limit.
    QTest::newRow("below the range") << 12000 << "5" << 12000 << "1200.0" << true << false;
    QTest::newRow("above the range") << 12000 << "3200" << 12000 << "1200.0" << true << false;
    QTest::newRow("a second decimal") << 12000 << "1000.25" << 12000 << "1200.0" << true << false;
    // Passing through the field changes nothing and leaves nothing to save; a value
    // another tool stored is kept.
    QTest::newRow("left untouched") << 12000 << "-" << 12000 << "1200.0" << false << false;
    QTest::newRow("stored 0, left untouched") << 0 << "-" << 0 << "0.0" << false << false;
    QTest::newRow("no tone, left untouched") << 0xFFFF << "-" << 0xFFFF << "" << false << false;
    // Retyping the value already stored must not mark the document as modified, so an unchanged
    // value is not written back.
    QTest::newRow("the stored value typed again") << 12000 << "1200.0" << 12000 << "1200.0" << false << false;
  }
  void toneEntryStoresWhatIsTypedWhenLeft() {
    QFETCH(int, stored);
    QFETCH(QString, typed);
    QFETCH(bool, refused);
    PutWord(SetField(1, ss::kToneB), static_cast<std::uint16_t>(stored));
    Reload();
    FocusEntry(id::kToneB);
    // With all the text selected, Backspace empties the field; the "-" rows skip typing so the
    // field is only passed through.
    if (typed.isEmpty()) Press(Qt::Key_Backspace);
    if (typed != QStringLiteral("-")) Type(typed);
    // Set up just before the Tab that leaves the field, so it catches any message that leaving
    // raises.
    test::ScriptedMessageBoxes boxes;
    Press(Qt::Key_Tab);
    QTEST(int(Word(SetField(1, ss::kToneB))), "value");
    QTEST(Shown(id::kToneB), "shown");
    QTEST(Doc().IsModified(), "modified");
    // Set 2's tone B must stay 0xFFFF, showing that an edit reaches only the set on screen, which
    // is set 1 here.
    QCOMPARE(Word(SetField(2, ss::kToneB)), std::uint16_t{0xFFFF});
    if (!refused) {
      QVERIFY(boxes.Shown().empty());
      return;
    }
    QCOMPARE(boxes.Keys(), std::vector<std::string>{"IDS_TWOTONE_REFUSED"});
    // The refusal text must name the field, as config_dump names that field identifier, followed
    // by ": " and the exact text typed.
    const std::string named = config_dump::Name({"153.1.1118", {}, false}, Doc().Files().Texts()) + ": " + typed.toStdString();
    QVERIFY2(boxes.Shown()[0].text.find(named) != std::string::npos, boxes.Shown()[0].text.c_str());
  }

  // Clicking into a tone field, or opening a code cell's entry, and leaving again keeps
  // the configuration as it was, with nothing to save.
  void passingThroughTheToneFieldsMarksNothing() {
    // Every set and code row 2 hold real values, so any rewrite on leaving a field would show up
    // in the byte-for-byte comparison below, even if it wrote the same numbers.
    for (int set = 1; set <= 4; ++set) {
      PutWord(SetField(set, ss::kToneA), 10000);
      PutWord(SetField(set, ss::kToneB), 0);
    }
    PutWord(image::SignalCodeOffset(2), 5000);
    Reload();
    const QByteArray before = Bytes(0, image::kSize);
    test::ScriptedMessageBoxes boxes;
    for (const int entryId : {id::kToneA, id::kToneB, id::kToneC}) {
      auto* entry = Get<C2ToneEdit>(entryId);
      QTest::mouseClick(entry, Qt::LeftButton);
      QVERIFY(entry->hasFocus());
      Press(Qt::Key_Tab);
      QVERIFY2(!Doc().IsModified(), qPrintable(QString::number(entryId)));
    }
    // Tab index 2 shows set 3 in the same entry widgets, so that set's tone A is passed through as
    // well.
    ClickTab(2);  // another set shows in the same fields
    QTest::mouseClick(Get<C2ToneEdit>(id::kToneA), Qt::LeftButton);
    Press(Qt::Key_Tab);
    CGridCtrl& grid = Page().Grid();
    grid.setFocus();
    grid.SetFocusCell(2, 1);
    // Return on a focused code cell opens the code entry over it; the Tab that follows must close
    // it without writing anything.
    Press(Qt::Key_Return);
    QVERIFY(Page().CodeEntry().hasFocus());
    Press(Qt::Key_Tab);
    QVERIFY(Page().CodeEntry().isHidden());
    QVERIFY(!Doc().IsModified());
    QCOMPARE(Bytes(0, image::kSize), before);
    QVERIFY(boxes.Shown().empty());
  }

  // Covers three paths through the code entry: typing to open and Tab to commit, Enter and Esc,
  // and a refused value that keeps the entry open.
  void gridCellIsEditedInItsEntry() {
    CGridCtrl& grid = Page().Grid();
    C2ToneEdit& entry = Page().CodeEntry();
    PutWord(image::SignalCodeOffset(4), 5000);
    Reload();
    grid.setFocus();
    grid.SetFocusCell(3, 2);
    Type(QStringLiteral("1234"));  // typing into the cell opens the entry over it
    QVERIFY(entry.isVisible() && entry.hasFocus());
    // The entry must sit centred on the cell. The cell's centre is mapped from the grid viewport
    // to global coordinates and then into the page's coordinates, the frame the entry's geometry
    // uses.
    QCOMPARE(entry.geometry().center(), Page().mapFromGlobal(grid.viewport()->mapToGlobal(grid.CellRect(3, 2).center())));
    Press(Qt::Key_Tab);  // leaving the cell commits
    // Row 3, column 2 is the word two bytes after code 3; "1234" becomes 12340 tenths.
    QCOMPARE(Word(image::SignalCodeOffset(3) + 2), std::uint16_t{12340});
    QCOMPARE(grid.GetItemText(3, 2), QStringLiteral("1234.0"));
    QVERIFY(entry.isHidden() && !grid.HasExternalEditor());
    QVERIFY(Doc().IsModified());

    // Esc puts the stored value back; Enter commits; both leave the focus on the grid.
    grid.setFocus();
    grid.SetFocusCell(4, 1);
    Press(Qt::Key_Return);
    // Return opens the entry filled with the stored 5000, shown as "500.0".
    QCOMPARE(entry.text(), QStringLiteral("500.0"));
    Type(QStringLiteral("7"));
    Press(Qt::Key_Escape);
    QCOMPARE(Word(image::SignalCodeOffset(4)), std::uint16_t{5000});
    QVERIFY(entry.isHidden() && grid.hasFocus());
    Press(Qt::Key_Return);
    Type(QStringLiteral("600"));
    Press(Qt::Key_Return);
    QCOMPARE(Word(image::SignalCodeOffset(4)), std::uint16_t{6000});
    QCOMPARE(grid.GetItemText(4, 1), QStringLiteral("600.0"));
    QVERIFY(entry.isHidden() && grid.hasFocus());
    // A value the field cannot hold: one message, the cell keeps its value, and the entry
    // stays open with the text until it is corrected or Esc puts the value back.
    test::ScriptedMessageBoxes boxes;
    Press(Qt::Key_Return);
    // 99999 Hz is outside what the field can hold, so it is refused.
    Type(QStringLiteral("99999"));
    Press(Qt::Key_Return);
    QCOMPARE(boxes.Keys(), std::vector<std::string>{"IDS_TWOTONE_REFUSED"});
    QCOMPARE(Word(image::SignalCodeOffset(4)), std::uint16_t{6000});
    QCOMPARE(grid.GetItemText(4, 1), QStringLiteral("600.0"));
    QVERIFY(entry.isVisible() && entry.hasFocus());
    QCOMPARE(entry.text(), QStringLiteral("99999"));
    Press(Qt::Key_Escape);
    // Only the single message from the refused Enter is expected; the Esc that restores the value
    // must not raise a second one.
    QCOMPARE(boxes.Shown().size(), std::size_t{1});
    QVERIFY(entry.isHidden() && grid.hasFocus());
    QCOMPARE(Word(image::SignalCodeOffset(4)), std::uint16_t{6000});
  }

  // Sends the grid's beginEdit request for column 0 directly, as the grid itself would. The
  // row-number column has no value to edit, so no entry may open and the grid must not be marked
  // as having an external editor.
  void beginEditOnTheRowNumbersOpensNothing() {
    GridBeginEdit request;
    request.row = 3;
    request.column = 0;
    request.screenRect = QRect(Page().Grid().mapToGlobal(QPoint(2, 40)), QSize(30, 16));
    emit Page().Grid().beginEdit(request);
    QVERIFY(Page().CodeEntry().isHidden());
    QVERIFY(!Page().Grid().HasExternalEditor());
    QVERIFY(!Doc().IsModified());
  }

  void setChangeShowsAndWritesTheShownSet() {
    PutWord(SetField(1, ss::kToneA), 10000);
    PutWord(SetField(3, ss::kToneA), 20000);
    Doc().At(SetField(3, ss::kDecodeAlarmTone[0])) = 5;
    Reload();
    ClickTab(2);
    QCOMPARE(Page().CurrentSet(), 2);
    QCOMPARE(Shown(id::kToneA), QStringLiteral("2000.0"));
    // The list shows one more than the stored byte, so the 5 stored above shows as "6"; choosing
    // index 1 stores 1.
    QCOMPARE(Shown(id::kAlarmTone1), QStringLiteral("6"));
    Choose(id::kAlarmTone1, 1);
    QCOMPARE(Doc().At(SetField(3, ss::kDecodeAlarmTone[0])), std::uint8_t{1});

    // The arrow keys on the tabs change the set as a click does.
    Page().SetTabs().setFocus();
    // Left arrow moves from tab index 2 to tab index 1, which is set 2; its fresh values appear,
    // with tone A empty and alarm tone "8".
    Press(Qt::Key_Left);
    QCOMPARE(Page().CurrentSet(), 1);
    QCOMPARE(Shown(id::kToneA), QString());
    QCOMPARE(Shown(id::kAlarmTone1), QStringLiteral("8"));
    Choose(id::kAutoResetTime, 0);
    QCOMPARE(Doc().At(SetField(2, ss::kAutoResetTime)), std::uint8_t{0});
    // Only the set on screen (set 2) is written; set 3 keeps its 0xFF.
    QCOMPARE(Doc().At(SetField(3, ss::kAutoResetTime)), std::uint8_t{0xFF});

    // Typed, then another tab clicked: the tone goes to the set it was typed for.
    FocusEntry(id::kToneA);
    Type(QStringLiteral("700"));
    // Choosing from a list does not take the focus, so "700" is still uncommitted text in the
    // entry.
    Choose(id::kAlarmTone2, 2);  // as the mouse wheel chooses, the focus staying in the entry
    QCOMPARE(Shown(id::kToneA), QStringLiteral("700"));
    // Switching tabs commits the pending text to set 2, where it was typed, before set 1's values
    // are loaded: set 1 keeps 10000, and the entry then shows it as "1000.0".
    ClickTab(0);
    QCOMPARE(Word(SetField(2, ss::kToneA)), std::uint16_t{7000});
    QCOMPARE(Word(SetField(1, ss::kToneA)), std::uint16_t{10000});
    QCOMPARE(Shown(id::kToneA), QStringLiteral("1000.0"));
    // The mouse wheel over the tabs leaves the focus in the entry; the typed text still
    // goes to the set it was typed for.
    FocusEntry(id::kToneA);
    Type(QStringLiteral("800"));
    // A programmatic index change, like the mouse wheel's, commits to set 1, the set the text was
    // typed for, and not to set 4, which is shown next.
    Page().SetTabs().setCurrentIndex(3);
    QCOMPARE(Word(SetField(1, ss::kToneA)), std::uint16_t{8000});
    QCOMPARE(Word(SetField(4, ss::kToneA)), std::uint16_t{0xFFFF});
    QCOMPARE(Shown(id::kToneA), QString());
  }

  void setIsKeptAcrossLoadFromImage() {
    ClickTab(3);
    PutWord(SetField(4, ss::kToneC), 15555);
    Reload();
    QCOMPARE(Page().CurrentSet(), 3);
    QCOMPARE(Page().SetTabs().currentIndex(), 3);
    // The tab stays on index 3 after Reload, and 15555 tenths shows as "1555.5".
    QCOMPARE(Shown(id::kToneC), QStringLiteral("1555.5"));
  }

  void listChoicesWriteTheirField_data() {
    QTest::addColumn<int>("list");
    // Offsets below 0x100 are taken as fields of set 2, the set on tab index 1, and larger ones as
    // absolute image offsets; see the computation in the test body.
    QTest::addColumn<int>("offset");  // in set 2 when below 0x100, else in the image
    QTest::addColumn<int>("before");
    QTest::addColumn<QString>("shownBefore");  // "SECTION:index" for an option text
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("after");
    QTest::newRow("alarm tone, the whole byte")
        << id::kAlarmTone2 << int(ss::kDecodeAlarmTone[1]) << 0xFB << "4" << 3 << 0x03;
    QTest::newRow("call format 0 is code 15, response kept")
        << id::kCallFormat1 << int(ss::kDecodeFormat[0]) << 0x85 << "" << 0 << 0x8F;
    QTest::newRow("call response, bits 6-7")
        << id::kCallResponse2 << int(ss::kDecodeFormat[1]) << 0x3B << "CALLRESPONSE:0" << 2 << 0xBB;
    // A stored 200 shows "100", as 0xFF does in the fresh-image test; choosing index 42 stores 42.
    QTest::newRow("auto reset time") << id::kAutoResetTime << int(ss::kAutoResetTime) << 200 << "100" << 42 << 42;
    // Choice 1 sets only bit 6: 0x0F becomes 0x4F.
    QTest::newRow("signal relation, bit 6") << id::kSignalRelation << int(image::kAlarm) << 0x0F
                                            << "SIGNALRELATION:0" << 1 << 0x4F;
  }
  void listChoicesWriteTheirField() {
    QFETCH(int, list);
    QFETCH(int, offset);
    QFETCH(int, before);
    QFETCH(int, index);
    QFETCH(QString, shownBefore);
    const std::size_t at = offset < 0x100 ? SetField(2, static_cast<std::size_t>(offset)) : std::size_t(offset);
    Doc().At(at) = static_cast<std::uint8_t>(before);
    // The tab is chosen before Reload, which keeps the current set, so the list shows set 2's
    // field.
    ClickTab(1);
    Reload();
    const QStringList option = shownBefore.split(u':');
    // "SECTION:index" is looked up as an option text from the language file; any other text is
    // compared as it stands.
    QCOMPARE(Shown(list), option.size() == 2 ? Option(qPrintable(option[0]), option[1].toInt()) : shownBefore);
    Choose(list, index);
    QTEST(int(Doc().At(at)), "after");
    QVERIFY(Doc().IsModified());
  }

  void spinnersStepWithinTheirLimits_data() {
    QTest::addColumn<int>("edit");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("after");
    QTest::addColumn<QString>("shown");
    // Each row presses an arrow at or near a limit. 100 (10.0) pressed Up stays 100, 5 (0.5)
    // pressed Down stays 5, and the gap stays at 0 and at 20. A stored 0xFF shows 0.5, so Up
    // stores 6. Every row also expects the document to be marked as modified after the key press.
    QTest::newRow("first tone at 10.0") << id::kFirstToneDuration << int(image::kFirstToneDuration) << 100
                                        << int(Qt::Key_Up) << 100 << "10.0";
    QTest::newRow("long tone at 0.5") << id::kLongToneDuration << int(image::kLongToneDuration) << 5
                                      << int(Qt::Key_Down) << 5 << "0.5";
    QTest::newRow("second tone from the shown 0.5") << id::kSecondToneDuration << int(image::kSecondToneDuration)
                                                    << 0xFF << int(Qt::Key_Up) << 6 << "0.6";
    QTest::newRow("gap at 0.0") << id::kToneGap << int(image::kToneGap) << 0 << int(Qt::Key_Down) << 0 << "0.0";
    QTest::newRow("gap at 2.0") << id::kToneGap << int(image::kToneGap) << 20 << int(Qt::Key_Up) << 20 << "2.0";
  }
  void spinnersStepWithinTheirLimits() {
    QFETCH(int, edit);
    QFETCH(int, offset);
    QFETCH(int, before);
    QFETCH(int, key);
    Doc().At(static_cast<std::size_t>(offset)) = static_cast<std::uint8_t>(before);
    Reload();
    Page().ControlById(edit)->setFocus();
    Press(static_cast<Qt::Key>(key));
    QTEST(int(Doc().At(static_cast<std::size_t>(offset))), "after");
    QTEST(Shown(edit), "shown");
    QVERIFY(Doc().IsModified());
  }

  void sideToneClickSetsBitSeven() {
    Doc().At(image::kScanAndPttId) = 0x21;
    Reload();
    QTest::mouseClick(Get<QCheckBox>(id::kSideTone), Qt::LeftButton);
    // Only bit 7 changes: 0x21 becomes 0xA1, and the bits already set are kept.
    QCOMPARE(Doc().At(image::kScanAndPttId), std::uint8_t{0xA1});
    QVERIFY(Doc().IsModified());
  }

  void leavingThePageCommitsTheEntryInUse() {
    FocusEntry(id::kToneA);
    Type(QStringLiteral("450"));
    // Moving the host away from the page commits the text pending in the tone entry: "450" is
    // stored as 4500 in set 1.
    s_->host.setCurrentIndex(1);
    QCOMPARE(Word(SetField(1, ss::kToneA)), std::uint16_t{4500});

    s_->host.setCurrentIndex(0);
    Page().Grid().setFocus();
    Page().Grid().SetFocusCell(2, 1);
    // Typing into the focused cell opens the code entry; leaving the page commits "800" as 8000 to
    // code 2's first word and closes the entry.
    Type(QStringLiteral("800"));
    s_->host.setCurrentIndex(1);
    QCOMPARE(Word(image::SignalCodeOffset(2)), std::uint16_t{8000});
    QVERIFY(Page().CodeEntry().isHidden());
  }

  void tabOrderFollowsTheLayout() {
    QList<int> order;
    QWidget* widget = &Page();
    // Walks the focus chain once around, starting and ending at the page. Widgets outside the
    // page, hidden widgets and widgets without Tab focus are skipped. The tab bar has no control
    // id, so it is recorded as kSetTabs.
    while ((widget = widget->nextInFocusChain()) != &Page()) {
      if (!Page().isAncestorOf(widget) || !widget->isVisible() || !(widget->focusPolicy() & Qt::TabFocus)) continue;
      order.append(widget == &Page().SetTabs() ? id::kSetTabs : ControlId(widget));
    }
    const QList<int> expected{id::kFirstToneDuration, id::kSecondToneDuration, id::kLongToneDuration, id::kToneGap,
                              id::kSideTone,          id::kCodeGrid,           id::kSetTabs,          id::kCallFormat1,
                              id::kCallResponse1,     id::kAlarmTone1,         id::kCallFormat2,      id::kCallResponse2,
                              id::kAlarmTone2,        id::kAutoResetTime,      id::kToneA,            id::kToneB,
                              id::kToneC,             id::kSignalRelation};
    QCOMPARE(order, expected);
  }
};

QTEST_MAIN(SignallingPageTest)
#include "signalling_page_test.moc"
