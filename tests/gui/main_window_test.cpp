// The program as a user meets it: start-up, the main window's commands, the
// document lifecycle with its questions, the view and its pages.

#include <QAction>
#include <QClipboard>
#include <QAbstractItemView>
#include <QComboBox>
#include <QCheckBox>
#include <QDir>
#include <QDesktopServices>
#include <QInputMethodEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QTableWidget>
#include <QSettings>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolTip>
#include <QHeaderView>
#include <QWindow>
#include <QtTest>
#include <fstream>

#include "app/main_frame.h"
#include "app/tavro_pgm_app.h"
#include "dialogs/about_dlg.h"
#include "dialogs/compare_dlg.h"
#include "dialogs/port_dlg.h"
#include "dialogs/test_dlg.h"
#include "dialogs/wr_dlg.h"
#include "pages/dlg_ch.h"
#include "pages/tavro_pgm_view.h"
#include "radio/channel_csv.h"
#include "radio/channel_table.h"
#include "radio/function_page.h"
#include "res/main_resources.h"
#include "settings/profile.h"
#include "tests/gui/gui_test_support.h"
#include "ui/dialog_template.h"
#include "ui/entry_controls.h"
#include "ui/file_dialog.h"
#include "ui/grid_ctrl.h"
#include "ui/qt_text.h"

namespace {

// Reads the whole file through test::ReadAll and turns it into bytes, so that two snapshots of a
// file on disk can be compared with == to prove that a command wrote nothing, or that it wrote
// something.
std::vector<std::uint8_t> FileBytes(const std::filesystem::path& path) {
  const std::string text = test::ReadAll(path);
  return {text.begin(), text.end()};
}

// Opens a URL handler for local files, so that tests see what the program asks the
// desktop to open.
class UrlRecorder : public QObject {
  Q_OBJECT

 public:
  // Every URL handed to open, in the order it arrived; the help test compares the whole list, so a
  // second open of the same file would show up as a second entry.
  QList<QUrl> opened;
 public slots:
  // The slot's name must match the "open" string passed to QDesktopServices::setUrlHandler,
  // because the handler is invoked by that name and not through a function pointer.
  void open(const QUrl& url) { opened.append(url); }
};

}  // namespace

// QtTest runs init before and cleanup after every test function and every data row, so each test
// starts on a new program directory, settings home and application. The members are unique_ptr so
// that cleanup can destroy the application before the directory it reads from.
class MainWindowTest : public QObject {
  Q_OBJECT

 private:
  // The scratch program directory that holds setting.ini and the fixture files; cleanup resets it
  // only after app_ is gone, so the application never outlives its files.
  std::unique_ptr<test::ProgramDir> dir_;
  // Handed to test::UseProgramDirectory together with the program directory; it is not reset in
  // cleanup, but the assignment in the next init destroys the previous one.
  std::unique_ptr<QTemporaryDir> settingsHome_;
  std::unique_ptr<CTavroPgmApp> app_;

  // Prepends the program name as the first argument, so callers pass only the real command-line
  // arguments; the result is null when start-up fails, which the start-up tests check with ==
  // nullptr.
  std::unique_ptr<CTavroPgmApp> Start(QStringList arguments = {}) {
    arguments.prepend(QStringLiteral("corvane"));
    return CTavroPgmApp::InitInstance(arguments);
  }
  // These accessors dereference app_ unchecked: they hold only between a successful init and
  // cleanup, and a test that resets app_ must start the application again before using them.
  CTavroPgmApp& App() { return *app_; }
  CTavroPgmDoc& Doc() { return app_->Document(); }
  CMainFrame& Frame() { return app_->MainFrame(); }
  // The title as the desktop shows it, the modified marker resolved.
  QString ShownTitle() { return Frame().windowHandle()->title(); }
  // Relies on page 0 of the view being the channel page, a CDlgCh; every grid and editor check in
  // this class goes through it.
  CDlgCh& ChannelPage() { return *qobject_cast<CDlgCh*>(Frame().View().Page(0)); }
  // Writes into the running application's language file, so texts looked up afterwards see the new
  // entry; a failing QVERIFY here returns from this helper, not from the calling test.
  void WriteLanguage(const char* section, const char* key, const char* value) {
    QVERIFY(profile::WriteString(app_->Files().LanguagePath(), section, key, value));
  }
  // A saved configuration with channel 1 on 440.125 MHz.
  std::filesystem::path SavedFile(const std::string& name) {
    // Scripted answers, so that creating the document and setting its frequency never show a real
    // message box.
    test::ScriptedPrompter prompter;
    // A separate document over the same files, so building the fixture leaves the application's
    // own configuration untouched and unmodified.
    CTavroPgmDoc doc(app_->Files());
    test::NewDocument(doc, prompter);
    doc.SetChannelFrequency(1, true, "440.125000", prompter);
    FileError error;
    const std::filesystem::path path = *dir_ / name;
    // qFatal rather than QVERIFY, because QVERIFY expands to a plain return and cannot be used in
    // a function that returns a path.
    if (!doc.OnSaveDocument(path, error)) qFatal("cannot save a fixture file");
    return path;
  }
  // What a modal dialog of this class showed when `press` opened it; it is closed at once.
  struct ShownDialog {
    // Filled only for CWRDlg; for any other dialog class it stays false, and only the presence of
    // the result matters.
    bool isRead = false;
  };
  template <class Dialog>
  std::optional<ShownDialog> ModalDialogOpenedBy(const std::function<void()>& press) {
    std::optional<ShownDialog> shown;
    QTimer::singleShot(0, this, [&] {
      auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr) return;
      // if constexpr keeps the IsRead call out of every instantiation for another dialog class,
      // where that member may not exist.
      if constexpr (std::is_same_v<Dialog, CWRDlg>) {
        shown = ShownDialog{dialog->IsRead()};
      } else {
        shown = ShownDialog{};
      }
      // Rejecting ends the dialog's modal loop, so press returns and the test goes on.
      dialog->reject();
    });
    press();
    return shown;
  }
  void ActivateFrame() {
    // The frame is made active before waiting, since the key tests send their keys to whatever
    // QApplication::focusWidget is, and that must be a widget of the main window.
    QApplication::setActiveWindow(&Frame());
    QVERIFY(QTest::qWaitForWindowActive(&Frame()));
  }
  // Keys as the user presses them: each goes to whichever widget has the focus then.
  static void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // The target is looked up at each call, so after Enter has moved the focus into a cell editor,
    // the next key goes to that editor and not to the grid.
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
  }
  static void Type(const QString& text) {
    // Each character is clicked separately to whichever widget has the focus at that moment, so a
    // first digit that opens a cell editor hands the rest of the text to that editor.
    for (const QChar c : text) QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
  }
  // Drops `file` on the main window as a file manager does.
  void DropOnFrame(const QString& file) {
    // The MIME data carries a single local-file URL, as a file manager puts it on the drag.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(file)});
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&Frame(), &enter);
    // The enter event must be accepted first, as a real drag has it; the drop below is sent only
    // after the frame has taken the drag.
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Both events are delivered synchronously by sendEvent, so when this returns the drop handler
    // has run; whatever it defers happens on later event-loop passes.
    QApplication::sendEvent(&Frame(), &drop);
    QVERIFY(drop.isAccepted());
  }

 private slots:
  void init() {
    dir_ = std::make_unique<test::ProgramDir>();
    settingsHome_ = std::make_unique<QTemporaryDir>();
    // The directories are registered before Start, so the application finds setting.ini in the
    // scratch directory.
    test::UseProgramDirectory(dir_->Path(), settingsHome_->path());
    // English is set here, so the texts the tests compare against are the English ones.
    profile::WriteString(dir_->Path() / "setting.ini", "setup", "language", "lang_en");
    // Collects any message shown during start-up; the check below requires there to be none.
    test::ScriptedMessageBoxes boxes;
    app_ = Start();
    QVERIFY(app_);
    QVERIFY(boxes.Shown().empty());
  }

  void cleanup() {
    // Clears the file dialog answerer, because the tests' answerers capture their own locals by
    // reference and must not be called after those locals are gone.
    SetFileDialogAnswerer({});
    {
      test::ScriptedMessageBoxes boxes;  // an unsaved configuration is dropped
      // The application is destroyed inside the scope, so any question it asks while closing is
      // answered by the scripted boxes.
      app_.reset();
    }
    // Removed only after the application is gone, since the application reads its files from it.
    dir_.reset();
  }

  // ------------------------------------------------------------------ start-up

  void startUpWithoutSettingsShowsTheMessageAndNoWindow() {
    // The fixture's application is dropped first, so that only the failed start shows anything.
    app_.reset();
    QTemporaryDir empty;
    // Points the home at an empty temporary directory, so no setting.ini can be found there.
    qputenv("CORVANE_HOME", empty.path().toUtf8());
    test::ScriptedMessageBoxes boxes;
    QVERIFY(Start() == nullptr);
    QCOMPARE(boxes.Shown().size(), std::size_t{1});
    QCOMPARE(boxes.Shown()[0].text, std::string("Can not find the file setting.ini!"));
    QCOMPARE(boxes.Shown()[0].caption, std::string("Corvane"));
    QVERIFY(boxes.Shown()[0].icon == PromptIcon::Error);
    // A failed start leaves no top-level widget visible: no half-built main window.
    for (QWidget* widget : QApplication::topLevelWidgets()) QVERIFY(!widget->isVisible());
    app_ = Start();  // back to the fixture's directory for cleanup
  }

  void newDocumentAtStartUpAsksNothingAndIsTitledDefault() {
    QVERIFY(Frame().isVisible());
    QCOMPARE(ShownTitle(), QStringLiteral("default - Corvane"));
    QCOMPARE(Doc().ModelIndex(), 2);
    QVERIFY(!Doc().IsModified());
    QVERIFY(!App().SuppressClearPrompt());
  }

  // Each row gives the configured language, the LANG value and the expected caption of the first
  // tab; an empty setting falls back to the locale, and only the zh_CN locale selects the Chinese
  // texts.
  void theLanguageComesFromTheSettingOrTheLocale_data() {
    QTest::addColumn<QByteArray>("configured");
    QTest::addColumn<QByteArray>("lang");
    QTest::addColumn<QString>("firstTab");
    QTest::newRow("configured Chinese") << QByteArray("lang_cn") << QByteArray("en_GB.UTF-8") << QStringLiteral("信道");
    QTest::newRow("empty, zh_CN locale") << QByteArray("") << QByteArray("zh_CN.UTF-8") << QStringLiteral("信道");
    QTest::newRow("empty, other locale") << QByteArray("") << QByteArray("de_DE.UTF-8") << QStringLiteral("Channels");
  }
  void theLanguageComesFromTheSettingOrTheLocale() {
    QFETCH(QByteArray, configured);
    QFETCH(QByteArray, lang);
    QFETCH(QString, firstTab);
    app_.reset();
    profile::WriteString(dir_->Path() / "setting.ini", "setup", "language", configured.toStdString());
    // LC_ALL and LC_MESSAGES take precedence over LANG in POSIX locale lookup, so both are unset
    // to make LANG the deciding value.
    qunsetenv("LC_ALL");
    qunsetenv("LC_MESSAGES");
    qputenv("LANG", lang);
    app_ = Start();
    QVERIFY(app_);
    QCOMPARE(Frame().View().Tabs().tabText(0), firstTab);
    // LANG is set back to a neutral locale, so the later tests do not start under the locale of
    // this row.
    qputenv("LANG", "C.UTF-8");
  }

  void commandLineFileOpensAndAnUnreadableOneEndsStartUp() {
    // The fixture is saved before the reset, because SavedFile uses the running application's
    // files.
    const std::filesystem::path file = SavedFile("named.vxp");
    app_.reset();
    app_ = Start({QString::fromStdString(file.string())});
    QVERIFY(app_);
    QCOMPARE(ShownTitle(), QStringLiteral("named.vxp - Corvane"));
    QCOMPARE(Doc().ChannelFrequencyText(1, true), std::string("440.125000"));
    app_.reset();
    test::ScriptedMessageBoxes boxes;
    // A file named on the command line that cannot be read ends start-up with a null result, after
    // IDS_ERROR_OPENFILE.
    QVERIFY(Start({QString::fromStdString((*dir_ / "missing.vxp").string())}) == nullptr);
    QCOMPARE(boxes.Keys(), std::vector<std::string>{"IDS_ERROR_OPENFILE"});
    // Started again, so that cleanup has an application to close.
    app_ = Start();
  }

  // ------------------------------------------------------------------ texts

  void resourceEntriesRenameControlsByIdInEveryDialog() {
    // An entry under Resource renames a control by its id; the loop below shows the same entry
    // renaming the kIdOk button in three different dialogs.
    WriteLanguage("Resource", "^1", "Fine");
    WriteLanguage("Resource", "^2", "");  // empty: the template text stays
    CAboutDlg about(App().Files());
    CPortDlg port(App().Files(), App().Port());
    CWRDlg transfer(TransferContext{App().Files(), Doc(), App().Port(), nullptr, {}}, true);
    for (QWidget* dialog : std::initializer_list<QWidget*>{&about, &port, &transfer}) {
      QCOMPARE(Control<QPushButton>(dialog, kIdOk)->text(), QStringLiteral("Fine"));
    }
    // The empty entry for Cancel keeps the template's own text.
    QCOMPARE(Control<QPushButton>(&port, kIdCancel)->text(), QStringLiteral("Cancel"));
    QCOMPARE(about.windowTitle(), QStringLiteral("About Corvane"));
  }

  void aBackslashNInATextGivesTwoLines() {
    // The backslash is escaped in C++, so the language file holds a literal backslash and n, which
    // the program turns into a real line break.
    WriteLanguage("String", "IDS_WARN_CLEAR", "First line\\nsecond line");
    // Cancel answers the clear warning, so New leaves the configuration as it was.
    test::ScriptedMessageBoxes boxes({PromptAnswer::Cancel});
    Frame().OnCommand(command::kFileNew);
    QCOMPARE(boxes.Shown().at(0).text, std::string("First line\nsecond line"));
    // A label shows such a text on two lines.
    QLabel label(QString::fromStdString(boxes.Shown()[0].text));
    // A label at least two line spacings high proves that the newline actually breaks the text
    // onto two lines.
    QVERIFY(label.sizeHint().height() >= 2 * label.fontMetrics().lineSpacing());
  }

  void menuTextsComeFromTheLanguageFile() {
    WriteLanguage("String", "MENU_PROGRAM", "Ra&dio");
    // The escaped tab becomes a real tab, which a Qt action text uses to separate the caption from
    // its shortcut.
    WriteLanguage("String", "MENU_PROGRAM_READ", "Fetch\\tCtrl+R");
    // Called explicitly, since the texts were changed after the menus were built.
    Frame().ApplyMenuTexts();
    QCOMPARE(Frame().Action(command::kProgramRead)->text(), QStringLiteral("Fetch\tCtrl+R"));
    QCOMPARE(Frame().Action(command::kProgramRead)->parent(), &Frame());
    const QList<QAction*> menus = Frame().menuBar()->actions();
    // The third menu of the menu bar takes the MENU_PROGRAM text.
    QCOMPARE(menus.at(2)->text(), QStringLiteral("Ra&dio"));
  }

  void toolTipsAreLookedUpWhenAskedAndCutTo19Characters() {
    WriteLanguage("String", "IDS_TIP_32772", "Read the whole configuration from the radio");
    // The cut is at 19 characters: "Read the whole conf" is the first 19 characters of the entry,
    // counting the two spaces.
    QCOMPARE(Frame().ToolTipText(command::kProgramRead), QStringLiteral("Read the whole conf"));
    WriteLanguage("String", "IDS_TIP_32772", "Read");
    QCOMPARE(Frame().ToolTipText(command::kProgramRead), QStringLiteral("Read"));
    // Command 0 has no tip, so the text is empty.
    QCOMPARE(Frame().ToolTipText(0), QString());
    // Resting on the toolbar button asks for the text then.
    QWidget* button = Frame().ToolBar().widgetForAction(Frame().Action(command::kProgramRead));
    // A tool-tip help event carries both the local and the global position; QTRY is used because
    // the tool tip may appear only on a later event-loop pass.
    QHelpEvent rest(QEvent::ToolTip, QPoint(4, 4), button->mapToGlobal(QPoint(4, 4)));
    QApplication::sendEvent(button, &rest);
    QTRY_COMPARE(QToolTip::text(), QStringLiteral("Read"));
    // Toolbar left to right: New, Open, Save | Read, Write | Print | Help.
    QList<int> buttons;
    // Separators carry no command in their data, so they are recorded as 0 to keep their positions
    // in the list.
    for (QAction* action : Frame().ToolBar().actions()) buttons.append(action->isSeparator() ? 0 : action->data().toInt());
    QCOMPARE(buttons, (QList<int>{57600, 57601, 57603, 0, 32772, 32773, 0, 57607, 0, 32775}));
  }

  void helpOpensTheUserManualOrSaysWhereItWasLookedFor() {
    const std::filesystem::path manual = dir_->Path() / "manual" / "index.html";
    // Checks that exactly one message with the given key was shown and that its text contains the
    // manual's full path.
    const auto namesTheManual = [&](const test::ScriptedMessageBoxes& boxes, const char* key) {
      QCOMPARE(boxes.Keys(), std::vector<std::string>{key});
      QVERIFY2(boxes.Shown()[0].text.find(manual.string()) != std::string::npos, boxes.Shown()[0].text.c_str());
    };
    UrlRecorder recorder;
    // Handles the file scheme, so QDesktopServices::openUrl for a local file calls recorder.open
    // instead of the desktop.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "open");
    {
      test::ScriptedMessageBoxes boxes;
      // With no manual on disk: the not-found message and nothing handed to the desktop.
      Frame().OnCommand(command::kHelp);
      namesTheManual(boxes, "IDS_HELP_NOTFOUND");
      QVERIFY(recorder.opened.isEmpty());
    }
    std::filesystem::create_directories(manual.parent_path());
    // A minimal page, just so that the file exists.
    std::ofstream(manual) << "<html></html>";
    {
      test::ScriptedMessageBoxes boxes;
      Frame().OnCommand(command::kHelp);
      // With the file present and the handler installed, the manual opens without any message.
      QVERIFY(boxes.Shown().empty());
    }
    // Without the handler, the next call goes to the real desktop, which the existing comment
    // below says cannot open the file.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    // Exactly one URL was opened: the manual as a local file.
    QCOMPARE(recorder.opened, QList<QUrl>{QUrl::fromLocalFile(QString::fromStdString(manual.string()))});
    // The offscreen desktop has no browser: the message says which file to open.
    test::ScriptedMessageBoxes boxes;
    Frame().OnCommand(command::kHelp);
    namesTheManual(boxes, "IDS_HELP_NOTOPENED");
  }

  // ------------------------------------------------------------------ document lifecycle

  void newWithUnsavedChangesAsksTwiceAndCancelKeepsTheConfiguration() {
    // A change that makes the configuration modified, so New has something to ask about.
    Doc().SetChannelFrequency(1, true, "440.125000", App().Questions());
    QVERIFY(Doc().IsModified());
    // No to saving, then Cancel to the clear warning: the recorded keys show the save question
    // comes first, and Cancel at the second question still keeps everything.
    test::ScriptedMessageBoxes boxes({PromptAnswer::No, PromptAnswer::Cancel});
    Frame().OnCommand(command::kFileNew);
    QCOMPARE(boxes.Keys(), (std::vector<std::string>{"IDS_SAVE_CHANGES", "IDS_WARN_CLEAR"}));
    QCOMPARE(Doc().ChannelFrequencyText(1, true), std::string("440.125000"));
    QVERIFY(Doc().IsModified());

    boxes.Clear();
    boxes.Then(PromptAnswer::Cancel);  // the save question itself
    Frame().OnCommand(command::kFileNew);
    // Cancel at the save question stops New before the clear warning is asked at all.
    QCOMPARE(boxes.Keys(), std::vector<std::string>{"IDS_SAVE_CHANGES"});
    QVERIFY(Doc().IsChannelUsed(1));

    boxes.Clear();
    boxes.Then(PromptAnswer::No);
    // No to saving, then Ok to the clear warning: the channel is gone, nothing is left to save,
    // and the grid cell is empty.
    boxes.Then(PromptAnswer::Ok);
    Frame().OnCommand(command::kFileNew);
    QVERIFY(!Doc().IsChannelUsed(1));
    QVERIFY(!Doc().IsModified());
    QCOMPARE(ChannelPage().Grid().GetItemText(1, 1), QString());
  }

  void saveOnANamedDocumentAnsweredCancelWritesNothing() {
    const std::filesystem::path file = SavedFile("keep.vxp");
    QVERIFY(App().OpenDocumentFile(file));
    // Snapshot of the file on disk, to prove the cancelled save writes nothing.
    const std::vector<std::uint8_t> before = FileBytes(file);
    Doc().SetChannelFrequency(2, true, "441.000000", App().Questions());
    test::ScriptedMessageBoxes boxes({PromptAnswer::Cancel});
    Frame().OnCommand(command::kFileSave);
    // On a named document, Save asks IDS_WARN_SAVE before writing; its text is the template
    // followed by the file's path.
    QCOMPARE(boxes.Keys(), std::vector<std::string>{"IDS_WARN_SAVE"});
    QCOMPARE(boxes.Shown()[0].text, App().Files().GetText("IDS_WARN_SAVE") + file.string());
    QVERIFY(FileBytes(file) == before);
    QVERIFY(Doc().IsModified());

    // Then appends the answer to the same scripted boxes, so the next question is answered Ok.
    boxes.Then(PromptAnswer::Ok);
    Frame().OnCommand(command::kFileSave);
    QVERIFY(FileBytes(file) != before);
    // The written file has the same size as the fixture file.
    QCOMPARE(FileBytes(file).size(), std::size_t{1088});
    QVERIFY(!Doc().IsModified());
  }

  void compareWithListsWhatDiffersFromAnotherFile() {
    // The File menu offers it after Save As, with its text from the language file.
    QCOMPARE(Frame().Action(command::kFileCompare)->text(), ToQString(App().Files().GetText("MENU_FILE_COMPARE")));
    const std::filesystem::path mine = SavedFile("mine.vxp");
    QVERIFY(App().OpenDocumentFile(mine));
    // A copy of the document's block, to prove at the end that comparing leaves the configuration
    // as it was.
    const std::vector<std::uint8_t> before(Doc().Block().begin(), Doc().Block().end());

    std::filesystem::path answer;
    std::vector<FileDialogCall> asked;
    // Records every file dialog call; an empty answer stands for the user cancelling, so it
    // returns nullopt.
    SetFileDialogAnswerer([&](const FileDialogCall& call) -> std::optional<std::filesystem::path> {
      asked.push_back(call);
      if (answer.empty()) return std::nullopt;
      return answer;
    });
    struct Shown {
      QString title;
      QStringList headers;
      std::vector<QStringList> rows;
    };
    const auto compare = [&](const std::filesystem::path& other) {
      answer = other;
      std::optional<Shown> shown;
      QObject timerOwner;  // where no window opens, the timer goes with this call
      // Runs inside the compare dialog's modal loop, copies its title, headers and every cell, and
      // accepts it so that the command returns.
      QTimer::singleShot(0, &timerOwner, [&] {
        auto* dialog = qobject_cast<CCompareDlg*>(QApplication::activeModalWidget());
        if (dialog == nullptr) return;
        QTableWidget& table = dialog->Table();
        shown = Shown{dialog->windowTitle(), {}, {}};
        for (int column = 0; column < table.columnCount(); ++column)
          shown->headers << table.horizontalHeaderItem(column)->text();
        for (int row = 0; row < table.rowCount(); ++row) {
          QStringList cells;
          for (int column = 0; column < table.columnCount(); ++column) cells << table.item(row, column)->text();
          shown->rows.push_back(cells);
        }
        dialog->accept();
      });
      Frame().OnCommand(command::kFileCompare);
      // Stays nullopt whenever no compare dialog opened, which the cases without a table check
      // with !compare.
      return shown;
    };

    {  // Cancel in the file dialog: nothing happens.
      test::ScriptedMessageBoxes boxes;
      // An empty path makes the answerer return nullopt: the file dialog was cancelled.
      QVERIFY(!compare({}));
      QVERIFY(boxes.Shown().empty());
      QCOMPARE(asked.size(), std::size_t{1});
      // The compare command asks for a file to open, not for one to save.
      QVERIFY(!asked[0].save);
    }
    {  // The same settings: a message says so.
      test::ScriptedMessageBoxes boxes;
      // Comparing with the same file shows IDS_COMPARE_SAME and no table.
      QVERIFY(!compare(mine));
      QCOMPARE(boxes.Keys(), std::vector<std::string>{"IDS_COMPARE_SAME"});
    }
    {  // A channel cell, a page control and a raw byte differ: one row each.
      test::ScriptedPrompter prompter;
      CTavroPgmDoc other(App().Files());
      FileError error;
      QVERIFY(other.OnOpenDocument(mine, prompter, error) == CTavroPgmDoc::OpenOutcome::Opened);
      // Three changes: a channel's signal set cleared, the squelch level set to 5, and one
      // calibration byte set to 0x12.
      other.At(image::ChannelOffset(1) + image::channel::kSignalSet) = 0;
      other.At(image::kSquelchLevel) = 5;
      other.At(image::kCalibration + 0x10) = 0x12;
      const std::filesystem::path theirs = *dir_ / "theirs.vxp";
      QVERIFY(other.OnSaveDocument(theirs, error));
      test::ScriptedMessageBoxes boxes;
      const std::optional<Shown> shown = compare(theirs);
      QVERIFY(boxes.Shown().empty());
      QVERIFY(shown);
      const AppFiles& files = App().Files();
      QCOMPARE(shown->title, ToQString(files.GetText("IDS_COMPARE_TITLE")));
      QCOMPARE(shown->headers, (QStringList{ToQString(files.GetText("IDS_COMPARE_SETTING")),
                                            ToQString(files.GetText("IDS_COMPARE_THIS")), QStringLiteral("theirs.vxp")}));
      QCOMPARE(shown->rows.size(), std::size_t{3});
      // The rows are not in the order the changes were made: the page control comes first, with 3
      // in this file and 5 in the other.
      QCOMPARE(shown->rows[0], (QStringList{QStringLiteral("Squelch Level"), QStringLiteral("3"), QStringLiteral("5")}));
      QCOMPARE(shown->rows[1], (QStringList{QStringLiteral("CH 1 / Signal Set"), ToQString(files.GetText("IDS_NONE")),
                                            QStringLiteral("1")}));
      // A raw byte is shown in hex without prefix: FF here and 12 in the other file.
      QCOMPARE(shown->rows[2], (QStringList{QStringLiteral("L L P"), QStringLiteral("FF"), QStringLiteral("12")}));
    }
    {  // A file that is not a data file: its warning, and no comparison with an empty image.
      // Exactly as many bytes as a saved file, so the length alone does not reject it and the
      // content is what triggers IDS_WARN_LOAD.
      std::ofstream(*dir_ / "foreign.vxp", std::ios::binary) << std::string(1088, 'x');
      test::ScriptedMessageBoxes boxes;
      QVERIFY(!compare(*dir_ / "foreign.vxp"));
      QCOMPARE(boxes.Keys(), std::vector<std::string>{"IDS_WARN_LOAD"});
    }
    {  // A file that cannot be read: the open error.
      test::ScriptedMessageBoxes boxes;
      // A file that does not exist gives the open error and no table.
      QVERIFY(!compare(*dir_ / "missing.vxp"));
      QCOMPARE(boxes.Keys(), std::vector<std::string>{"IDS_ERROR_OPENFILE"});
    }
    // The configuration being edited is left as it was.
    QVERIFY(std::equal(before.begin(), before.end(), Doc().Block().begin()));
    QVERIFY(!Doc().IsModified());
  }

  // A long value (an embedded message) wraps in its column: the other file's column stays
  // in the window.
  void compareWithKeepsBothFilesColumnsInView() {
    // Sixty letters without a space cannot wrap at a word boundary, unlike the sentence in words.
    const std::string message(60, 'M');
    const std::string words = "A long embedded message of many words that would not fit on one line";
    // Each row gives a setting name, this file's value and the other file's value; the first row's
    // other value is empty.
    CCompareDlg dialog(App().Files(), {{"func.1255", message, ""}, {"func.1256", words, words + words}},
                       "other file with a long name.vxp", &Frame());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QTableWidget& table = dialog.Table();
    const QHeaderView& header = *table.horizontalHeader();
    // Each column's right edge lies inside the viewport, so no column is pushed out of the window
    // by a long value.
    for (int column = 0; column < 3; ++column)
      QVERIFY2(header.sectionViewportPosition(column) + header.sectionSize(column) <= table.viewport()->width(),
               qPrintable(QString::number(column)));
    // The two value columns share the width equally.
    QCOMPARE(header.sectionSize(1), header.sectionSize(2));
    QVERIFY(table.rowHeight(1) > table.rowHeight(0));  // the words wrapped onto more lines
  }

  void saveAsOffersTheDataFileTypeAndRenamesTheDocument() {
    std::vector<FileDialogCall> asked;
    const std::filesystem::path target = *dir_ / "new name.vxp";
    SetFileDialogAnswerer([&](const FileDialogCall& call) -> std::optional<std::filesystem::path> {
      asked.push_back(call);
      return target;
    });
    test::ScriptedMessageBoxes boxes;
    // Save on the unnamed new document goes straight to the save dialog, with no overwrite
    // warning.
    Frame().OnCommand(command::kFileSave);  // no name yet: Save As, no overwrite warning
    QVERIFY(boxes.Shown().empty());
    QCOMPARE(asked.size(), std::size_t{1});
    QVERIFY(asked[0].save);
    // The proposed name is built from the document's title, default, with the data file extension.
    QCOMPARE(asked[0].proposed, std::filesystem::path("default.vxp"));
    QCOMPARE(FileBytes(target).size(), std::size_t{1088});
    QCOMPARE(ShownTitle(), QStringLiteral("new name.vxp - Corvane"));
    QVERIFY(asked[0].type == kDataFiles);
    QCOMPARE(FileFilter(App().Files(), kDataFiles), QStringLiteral("Radio Program Data Files (*.vxp)"));
  }

  void channelsImportAndExportThroughTheFileMenu() {
    std::vector<FileDialogCall> asked;
    std::filesystem::path answer;
    SetFileDialogAnswerer([&](const FileDialogCall& call) -> std::optional<std::filesystem::path> {
      asked.push_back(call);
      return answer;
    });
    auto image = [this] { return std::vector<std::uint8_t>(Doc().Image().begin(), Doc().Image().end()); };
    // A file with problems: one message lists them all, and nothing changes.
    answer = dir_->Write("bad.csv", "Location,Frequency,Mode\n1,446.1,AM\n2,146.52,FM\n");
    const std::vector<std::uint8_t> before = image();
    {
      test::ScriptedMessageBoxes boxes;
      Frame().OnCommand(command::kFileImportCsv);
      QCOMPARE(boxes.Keys(), std::vector<std::string>{"IDS_CSV_IMPORTFAILED"});
      const std::string& text = boxes.Shown().at(0).text;
      QVERIFY2(text.find("Line 2, Mode") != std::string::npos, text.c_str());
      QVERIFY2(text.find("Line 3, Frequency") != std::string::npos, text.c_str());
    }
    // The refused import changes neither the image nor the modified flag.
    QVERIFY(image() == before);
    QVERIFY(!Doc().IsModified());

    // A valid file is stored, marks the configuration modified, and the page shows it.
    answer = dir_->Write("good.csv", "Location;Frequency;Duplex;Offset\n0;446,1;split;441,1\n");
    {
      test::ScriptedMessageBoxes boxes;
      Frame().OnCommand(command::kFileImportCsv);
      QVERIFY(boxes.Shown().empty());
    }
    QVERIFY(Doc().IsModified());
    QCOMPARE(ChannelPage().Grid().GetItemText(1, 1), QStringLiteral("446.100000"));
    QCOMPARE(ChannelPage().Grid().GetItemText(1, 4), QStringLiteral("441.100000"));

    answer = *dir_ / "out.csv";
    Frame().OnCommand(command::kFileExportCsv);
    QCOMPARE(test::ReadAll(answer), channel_csv::Export(Doc()));
    // Three calls: the bad import, the good import and the export, of which only the export is a
    // save dialog.
    QCOMPARE(asked.size(), std::size_t{3});
    QVERIFY(!asked[0].save && asked[2].save);
    QCOMPARE(asked[2].proposed, std::filesystem::path("channels.csv"));
    for (const FileDialogCall& call : asked) {
      QVERIFY(call.type == kCsvFiles);
    }

    // The import is one step of the history.
    Frame().OnCommand(command::kEditUndo);
    QVERIFY(image() == before);
    QVERIFY(!Doc().IsModified());
    QCOMPARE(ChannelPage().Grid().GetItemText(1, 1), QString());
    // Without channels in use there is nothing to export: a message before any file name
    // is asked for, and no file.
    answer = *dir_ / "empty.csv";
    const std::size_t namesAsked = asked.size();
    {
      test::ScriptedMessageBoxes boxes;
      Frame().OnCommand(command::kFileExportCsv);
      QCOMPARE(boxes.Keys(), std::vector<std::string>{"IDS_CSV_NOCHANNELSINUSE"});
    }
    // No new file dialog was opened for the empty export.
    QCOMPARE(asked.size(), namesAsked);
    QVERIFY(!std::filesystem::exists(answer));
  }

  void openOfAFileWithAWrongHeaderWarnsAndShowsAnEmptyImageUnderItsName() {
    const std::filesystem::path file = SavedFile("foreign.vxp");
    std::string bytes = test::ReadAll(file);
    // Overwrites 17 bytes from offset 28 with 'x', keeping the file's length, so the file is read
    // but its content is refused with IDS_WARN_LOAD.
    bytes.replace(28, 17, std::string(17, 'x'));
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    test::ScriptedMessageBoxes boxes;
    QVERIFY(App().OpenDocumentFile(file));
    QCOMPARE(boxes.Keys(), std::vector<std::string>{"IDS_WARN_LOAD"});
    QCOMPARE(ShownTitle(), QStringLiteral("foreign.vxp - Corvane"));
    // The image is shown empty, with every byte 0xFF, while the title keeps the file's name.
    for (std::uint8_t byte : Doc().Image()) QCOMPARE(byte, std::uint8_t{0xFF});
    QCOMPARE(ChannelPage().Grid().GetItemText(1, 1), QString());
  }

  void anUnreadableFileKeepsTheCurrentConfiguration() {
    Doc().SetChannelFrequency(3, true, "442.000000", App().Questions());
    test::ScriptedMessageBoxes boxes({PromptAnswer::No});
    // No to saving the change, then the open error: the result is false and the edited channel is
    // still there.
    QVERIFY(!App().OpenDocumentFile(*dir_ / "missing.vxp"));
    QCOMPARE(boxes.Keys(), (std::vector<std::string>{"IDS_SAVE_CHANGES", "IDS_ERROR_OPENFILE"}));
    QVERIFY(Doc().IsChannelUsed(3));
    QCOMPARE(ShownTitle(), QStringLiteral("default - Corvane"));
  }

  // A folder opened or dropped by mistake is no file: the configuration, its undo
  // history and the title stay as they were, and the file error says why.
  void aFolderOpenedOrDroppedKeepsTheConfigurationItsHistoryAndTitle_data() {
    QTest::addColumn<bool>("dropped");
    QTest::newRow("File, Open") << false;
    QTest::newRow("dropped") << true;
  }
  void aFolderOpenedOrDroppedKeepsTheConfigurationItsHistoryAndTitle() {
    QFETCH(bool, dropped);
    // A named, opened document, so the title and the undo history below belong to mine.vxp.
    QVERIFY(App().OpenDocumentFile(SavedFile("mine.vxp")));
    ActivateFrame();
    CGridCtrl& grid = ChannelPage().Grid();
    grid.setFocus();
    grid.SetFocusCell(2, 1);
    // The first digit opens the cell's editor; Enter stores the value as one undoable step.
    Type("441.5");
    Press(Qt::Key_Return);
    QAction* undo = Frame().Action(command::kEditUndo);
    QVERIFY(undo->isEnabled());
    const QString undoText = undo->text();
    // Snapshot of the edited state, compared after the failed open.
    const CTavroPgmDoc::State edited = Doc().CurrentState();
    const std::filesystem::path folder = *dir_ / "folder.vxp";
    // A directory whose name has the data file extension, so only its being a folder can refuse
    // it.
    std::filesystem::create_directory(folder);

    test::ScriptedMessageBoxes boxes({PromptAnswer::No});
    if (dropped) {
      DropOnFrame(QString::fromStdString(folder.string()));
      // The drop's handling is deferred past the drop event, so the test waits until both messages
      // have been shown.
      QTRY_COMPARE(boxes.Keys().size(), std::size_t{2});
    } else {
      // File, Open runs synchronously and returns false for the folder.
      QVERIFY(!App().OpenDocumentFile(folder));
    }
    QCOMPARE(boxes.Keys(), (std::vector<std::string>{"IDS_SAVE_CHANGES", "IDS_ERROR_OPENFILE"}));
    QVERIFY(Doc().HasState(edited));
    QVERIFY(Doc().IsModified());
    // QTRY because the title may be updated on a later event-loop pass.
    QTRY_COMPARE(ShownTitle(), QStringLiteral("*mine.vxp - Corvane"));
    // The undo caption is unchanged: the failed open did not reset the history.
    QCOMPARE(undo->text(), undoText);
    QCOMPARE(grid.GetItemText(2, 1), QStringLiteral("441.500000"));
    // The undo still takes back the edit typed before the failed open.
    Frame().OnCommand(command::kEditUndo);
    QVERIFY(!Doc().IsChannelUsed(2));
    QVERIFY(!Doc().IsModified());
  }

  void aDroppedFileOpensAfterTheDropHasEnded() {
    const std::filesystem::path file = SavedFile("dropped.vxp");
    Doc().SetChannelFrequency(3, true, "442.000000", App().Questions());
    test::ScriptedMessageBoxes boxes;  // No: the unsaved change is dropped
    bool inDrop = false;
    std::vector<bool> askedInDrop;
    // Records for each message whether it appeared while the drop event was still being delivered.
    boxes.onShow = [&](const MessageBoxCall&) { askedInDrop.push_back(inDrop); };
    inDrop = true;
    DropOnFrame(QString::fromStdString(file.string()));
    inDrop = false;
    // The program the file came from is not kept waiting on our questions.
    QVERIFY(boxes.Shown().empty());
    // Right after the drop returns, nothing has opened yet.
    QCOMPARE(ShownTitle(), QStringLiteral("default - Corvane"));
    QTRY_COMPARE(ShownTitle(), QStringLiteral("dropped.vxp - Corvane"));
    QCOMPARE(boxes.Keys(), std::vector<std::string>{"IDS_SAVE_CHANGES"});
    // The single question came after the drop had returned.
    QCOMPARE(askedInDrop, std::vector<bool>{false});
    QCOMPARE(ChannelPage().Grid().GetItemText(1, 1), QStringLiteral("440.125000"));
    QVERIFY(!Doc().IsChannelUsed(3));
  }

  // However the file is named, the questions show its full path.
  void theSaveQuestionShowsTheFullPathOfAnOpenedFile_data() {
    // Four ways to open the same file, each given the same relative, unnormalised name.
    QTest::addColumn<QString>("way");
    QTest::newRow("command line") << "command line";
    QTest::newRow("Open dialog") << "open dialog";
    QTest::newRow("recent file") << "recent file";
    QTest::newRow("drop") << "drop";
  }
  void theSaveQuestionShowsTheFullPathOfAnOpenedFile() {
    QFETCH(QString, way);
    SavedFile("named.vxp");
    std::filesystem::create_directory(*dir_ / "sub");
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(QString::fromStdString(dir_->Path().string())));
    // The expected path is built after the change of directory: ./sub/../named.vxp in the scratch
    // directory must come out as that directory's named.vxp.
    const std::filesystem::path full = std::filesystem::current_path() / "named.vxp";
    const QString typed = QStringLiteral("./sub/../named.vxp");
    if (way == "command line") {
      app_.reset();
      app_ = Start({typed});
    } else if (way == "open dialog") {
      SetFileDialogAnswerer([&](const FileDialogCall&) { return std::optional<std::filesystem::path>(typed.toStdString()); });
      Frame().OnCommand(command::kFileOpen);
    } else if (way == "recent file") {
      // The recent file entry is written straight into the settings under the program's key, so
      // File1 holds the relative name as typed.
      QSettings(QSettings::IniFormat, QSettings::UserScope, QString::fromLatin1(CTavroPgmApp::kSettingsKey),
                QStringLiteral("Corvane"))
          .setValue("Recent File List/File1", typed);
      Frame().OnCommand(command::kFirstRecentFile);
    } else {
      // The drop gets an absolute path that still carries the ./sub/.. segments.
      DropOnFrame(QDir::currentPath() + QLatin1Char('/') + typed);
    }
    QTRY_COMPARE(ShownTitle(), QStringLiteral("named.vxp - Corvane"));
    // The working directory is restored before the save question, so the path it shows cannot
    // depend on it.
    QVERIFY(QDir::setCurrent(previous));

    Doc().SetChannelFrequency(2, true, "441.000000", App().Questions());
    test::ScriptedMessageBoxes boxes({PromptAnswer::Cancel});
    Frame().OnCommand(command::kFileSave);
    QCOMPARE(boxes.Keys(), std::vector<std::string>{"IDS_WARN_SAVE"});
    QCOMPARE(boxes.Shown()[0].text, App().Files().GetText("IDS_WARN_SAVE") + full.string());
    // The recent file list also holds the full path, not the name as typed.
    QCOMPARE(App().RecentFiles().value(0).toStdString(), full.string());
  }

  void theRecentFileListKeepsFourMostRecentFirst() {
    std::vector<std::filesystem::path> files;
    // Five files opened one after another: after the fifth the list holds file4, file3, file2 and
    // file1, and file0 has fallen off.
    for (int index = 0; index < 5; ++index) {
      files.push_back(SavedFile("file" + std::to_string(index) + ".vxp"));
      QVERIFY(App().OpenDocumentFile(files.back()));
    }
    // Opening file2 again moves it to the front: file2, file4, file3, file1.
    QVERIFY(App().OpenDocumentFile(files[2]));  // again: moves to the front
    const QStringList recent = App().RecentFiles();
    QCOMPARE(recent.size(), 4);
    QCOMPARE(recent[0].toStdString(), files[2].string());
    QCOMPARE(recent[1].toStdString(), files[4].string());
    QCOMPARE(recent[3].toStdString(), files[1].string());
    QAction* first = Frame().Action(command::kFirstRecentFile);
    QVERIFY(first->isVisible());
    QVERIFY(first->text().endsWith(QString::fromStdString(files[2].string())));

    // Kept per user across runs, under the program's settings key.
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, QString::fromLatin1(CTavroPgmApp::kSettingsKey),
                       QStringLiteral("Corvane"));
    // The settings entries count from 1, so File2 is the second entry, file4.
    QCOMPARE(settings.value("Recent File List/File2").toString().toStdString(), files[4].string());

    // Choosing an entry opens it; an entry whose file has gone is taken off.
    Frame().OnCommand(command::kFirstRecentFile + 1);
    QCOMPARE(ShownTitle(), QStringLiteral("file4.vxp - Corvane"));
    std::filesystem::remove(files[3]);
    test::ScriptedMessageBoxes boxes;
    // The third entry is now file3, whose file was removed: the open error, and the entry is taken
    // off the list.
    Frame().OnCommand(command::kFirstRecentFile + 2);
    QCOMPARE(boxes.Keys(), std::vector<std::string>{"IDS_ERROR_OPENFILE"});
    QVERIFY(!App().RecentFiles().contains(QString::fromStdString(files[3].string())));
  }

  // ------------------------------------------------------------------ view

  void pagesAreCreatedOnceAndReloadInTabOrder() {
    // The page pointers are kept, to prove that a reload reuses the same page objects.
    std::vector<CPage*> pages;
    for (int index = 0; index < CTavroPgmView::kPageCount; ++index) pages.push_back(Frame().View().Page(index));
    std::vector<int> order;
    for (int index = 0; index < CTavroPgmView::kPageCount; ++index) {
      connect(pages[static_cast<std::size_t>(index)], &CPage::loaded, this, [&order, index] { order.push_back(index); });
    }
    // Tab 3 is shown before the open, to prove the reload order does not start from the shown tab
    // and that the tab stays shown.
    Frame().View().Tabs().setCurrentIndex(3);
    const std::filesystem::path file = SavedFile("reload.vxp");
    QVERIFY(App().OpenDocumentFile(file));
    QCOMPARE(order, (std::vector<int>{0, 1, 2, 3}));
    for (int index = 0; index < CTavroPgmView::kPageCount; ++index) {
      QCOMPARE(Frame().View().Page(index), pages[static_cast<std::size_t>(index)]);
    }
    QCOMPARE(Frame().View().Tabs().currentIndex(), 3);  // the shown tab stays
  }

  void tabCaptionsAreReadAgainOnEveryReload() {
    WriteLanguage("String", "IDS_DLGTONE", "Selective Calling");
    // Ok to the clear warning; the configuration is unmodified, so there is no save question
    // first.
    test::ScriptedMessageBoxes boxes({PromptAnswer::Ok});
    Frame().OnCommand(command::kFileNew);
    QCOMPARE(Frame().View().Tabs().tabText(3), QStringLiteral("Selective Calling"));
  }

  // The user's size stays: New, Open and a drop only grow a window too small for the form.
  void theWindowKeepsTheUsersSize_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("command");
    // Four window states times three commands give twelve rows.
    for (const char* window : {"larger", "maximised", "full screen", "too small"}) {
      for (const char* command : {"New", "Open", "drop"}) {
        QTest::addRow("%s, %s", window, command) << window << command;
      }
    }
  }
  void theWindowKeepsTheUsersSize() {
    QFETCH(QString, window);
    QFETCH(QString, command);
    const std::filesystem::path file = SavedFile("sized.vxp");
    const QSize fitted = Frame().size();
    const QSize screen = Frame().screen()->availableGeometry().size();
    // Grown by 200 by 150 pixels; the check below stops the test where the screen leaves no room
    // for that.
    const QSize larger = fitted + QSize(200, 150);
    QVERIFY2(larger.width() < screen.width() && larger.height() < screen.height(), "the screen leaves no room to grow");
    if (window == "larger") {
      Frame().resize(larger);
    } else if (window == "maximised") {
      Frame().showMaximized();
    } else if (window == "full screen") {
      Frame().showFullScreen();
    } else {
      // Half the fitted size, smaller than the form in both directions.
      Frame().resize(fitted / 2);
    }
    // The window system may apply the new size or state asynchronously, so the test waits for it.
    QTRY_VERIFY(Frame().size() != fitted);
    const QSize before = Frame().size();
    const Qt::WindowStates state = Frame().windowState();

    test::ScriptedMessageBoxes boxes;
    if (command == "New") {
      Frame().OnCommand(command::kFileNew);
      // The configuration is unmodified, so New asks only the clear warning.
      QCOMPARE(boxes.Keys(), std::vector<std::string>{"IDS_WARN_CLEAR"});
    } else if (command == "Open") {
      QVERIFY(App().OpenDocumentFile(file));
    } else {
      DropOnFrame(QString::fromStdString(file.string()));
      QTRY_COMPARE(ShownTitle(), QStringLiteral("sized.vxp - Corvane"));
    }
    QCOMPARE(Frame().windowState(), state);
    if (window == "too small") {
      // The too-small window grows back exactly to the fitted size.
      QCOMPARE(Frame().size(), fitted);  // grown to show the form again
    } else {
      QCOMPARE(Frame().size(), before);
    }
    // Returns the window to its normal state before the application is closed.
    Frame().showNormal();
  }

  void theWindowShowsTheWholeFormAsFarAsTheScreenAllows() {
    // The frame fits the form in each direction, unless the screen is smaller.
    const QSize form = Frame().View().FormSize();
    const QSize screen = Frame().screen()->availableGeometry().size();
    const QSize shown = Frame().View().size();
    // Either the view covers the form's width, or the frame already takes the whole width of the
    // screen.
    QVERIFY(shown.width() >= form.width() || Frame().width() == screen.width());
    QVERIFY(shown.height() >= form.height() || Frame().height() == screen.height());
    QVERIFY(Frame().width() <= screen.width() && Frame().height() <= screen.height());
  }

  // A window larger than the form (maximised) shows the form in its middle.
  void aLargerWindowShowsTheFormInItsMiddle() {
    CTavroPgmView& view = Frame().View();
    Frame().resize(Frame().size() + QSize(300, 200));
    // QTRY waits until the resize has reached the viewport.
    QTRY_VERIFY(view.viewport()->width() >= view.FormSize().width() + 300);
    const QRect form = view.widget()->geometry();
    QCOMPARE(form.size(), view.FormSize());
    // The centres may differ by one pixel, where an odd difference in size cannot be split evenly.
    const QPoint offset = view.viewport()->rect().center() - form.center();
    QVERIFY2(qAbs(offset.x()) <= 1 && qAbs(offset.y()) <= 1, qPrintable(QStringLiteral("%1,%2").arg(offset.x()).arg(offset.y())));
  }

  // ------------------------------------------------------------------ keys and closing

  void ctrlRInAGridCellOpensTheReadDialog() {
    ActivateFrame();
    CGridCtrl& grid = ChannelPage().Grid();
    grid.setFocus();
    // Row 1, column 1 is the first channel's first cell; row 0 and column 0 hold the headings.
    grid.SetFocusCell(1, 1);
    QVERIFY(grid.hasFocus());
    const auto dialog = ModalDialogOpenedBy<CWRDlg>([&] { QTest::keyClick(&grid, Qt::Key_R, Qt::ControlModifier); });
    // The dialog Ctrl+R opened is the transfer dialog in its read mode.
    QVERIFY(dialog && dialog->isRead);
  }

  void testModeCommandOpensTheTestModeWindow() {
    QAction* testMode = Frame().Action(command::kProgramTest);
    QVERIFY(testMode->isEnabled());
    // The optional is true only when a test mode dialog was the active modal window.
    QVERIFY(ModalDialogOpenedBy<CTestDlg>([&] { testMode->trigger(); }));
  }

  // In a text field and in the channel grid, Ctrl+X, Ctrl+C, Ctrl+V and Ctrl+A edit;
  // elsewhere they stay the menus' accelerators (Exit, Print Preview, About).
  void editingKeysEditInTextFieldsAndTheGrid() {
    ActivateFrame();
    CGridCtrl& grid = ChannelPage().Grid();
    grid.SetFocusCell(1, 1);
    // EditCell opens the frequency editor over the cell, and the editor takes the focus.
    grid.EditCell(1, 1);
    CFreqEdit& editor = ChannelPage().FrequencyEdit();
    QVERIFY(editor.hasFocus());
    bool windowOpened = false;
    // Schedules one check on the next event-loop pass: any modal window a key opened is flagged
    // and closed. It checks only once, so it is scheduled again before the grid keys.
    const auto noteWindows = [&] {
      QTimer::singleShot(0, this, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
          windowOpened = true;
          modal->close();
        }
      });
    };
    noteWindows();
    editor.setText(QStringLiteral("441.5"));
    Press(Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(editor.selectedText(), QStringLiteral("441.5"));
    Press(Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("441.5"));
    Press(Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(editor.text(), QString());
    Press(Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(editor.text(), QStringLiteral("441.5"));
    // Lets the scheduled check run, in case no modal loop ran it earlier.
    QCoreApplication::processEvents();
    QVERIFY(!windowOpened);
    QVERIFY(Frame().isVisible());
    // Esc closes the cell editor before the grid part of the test.
    Press(Qt::Key_Escape);

    // The grid: Ctrl+A selects every cell, Ctrl+C copies, Ctrl+V pastes.
    grid.setFocus();
    QTRY_VERIFY(grid.hasFocus());
    grid.SetFocusCell(2, 1);
    QApplication::clipboard()->setText(QStringLiteral("442.5"));
    noteWindows();
    QTest::keyClick(&grid, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(grid.GetItemText(2, 1), QStringLiteral("442.500000"));
    QTest::keyClick(&grid, Qt::Key_A, Qt::ControlModifier);
    const GridRange all = grid.SelectedRange();
    // Every cell except the heading row and column: (rows − 1) × (columns − 1).
    QCOMPARE(all.CellCount(), (grid.GetRowCount() - 1) * (grid.GetColumnCount() - 1));
    QTest::keyClick(&grid, Qt::Key_C, Qt::ControlModifier);
    QVERIFY(QApplication::clipboard()->text().contains(QStringLiteral("442.500000")));
    QCoreApplication::processEvents();
    QVERIFY(!windowOpened);
    QVERIFY(Frame().isVisible());

    // Elsewhere, on a list, the accelerators stand.
    auto* list = ChannelPage().ControlAs<QComboBox>(CDlgCh::kModelSelectorId);
    list->setFocus();
    QTRY_VERIFY(list->hasFocus());
    // On a combo box, Ctrl+V stays the accelerator and opens the print preview.
    QVERIFY(ModalDialogOpenedBy<QPrintPreviewDialog>([&] { QTest::keyClick(list, Qt::Key_V, Qt::ControlModifier); }));
    // The frame is made active again after the preview dialog has closed.
    ActivateFrame();
    list->setFocus();
    QTRY_VERIFY(list->hasFocus());
    QVERIFY(ModalDialogOpenedBy<CAboutDlg>([&] { QTest::keyClick(list, Qt::Key_A, Qt::ControlModifier); }));
  }

  // Ctrl+Q, the desktop's key, exits as Ctrl+X outside text fields does: asking first
  // about unsaved changes.
  void ctrlQExitsAskingToSaveFirst_data() {
    QTest::addColumn<int>("key");
    QTest::newRow("Ctrl+Q") << int(Qt::Key_Q);
    QTest::newRow("Ctrl+X") << int(Qt::Key_X);
  }
  void ctrlQExitsAskingToSaveFirst() {
    QFETCH(int, key);
    ActivateFrame();
    auto* list = ChannelPage().ControlAs<QComboBox>(CDlgCh::kModelSelectorId);
    list->setFocus();
    QTRY_VERIFY(list->hasFocus());
    // Marked modified, so that exiting asks about saving first.
    Doc().SetModifiedFlag();
    {
      test::ScriptedMessageBoxes boxes({PromptAnswer::Cancel});
      // The question offers Yes, No and Cancel; Cancel keeps the window open.
      QTest::keyClick(list, Qt::Key(key), Qt::ControlModifier);
      QCOMPARE(boxes.Shown().size(), std::size_t{1});
      QVERIFY(boxes.Shown()[0].buttons == PromptButtons::YesNoCancel);
      QVERIFY(Frame().isVisible());  // Cancel keeps the program open
    }
    test::ScriptedMessageBoxes boxes({PromptAnswer::No});
    // No closes the program without saving, after the one question.
    QTest::keyClick(list, Qt::Key(key), Qt::ControlModifier);
    QCOMPARE(boxes.Shown().size(), std::size_t{1});
    QVERIFY(!Frame().isVisible());
  }

  // Passing through every field of every page: nothing changes and nothing is left to save.
  void passingThroughEveryFieldOfEveryPageChangesNothing() {
    ActivateFrame();
    const std::vector<std::uint8_t> before(Doc().Image().begin(), Doc().Image().end());
    test::ScriptedMessageBoxes boxes;
    CTavroPgmView& view = Frame().View();
    // The view's four pages, each shown before its fields are walked.
    for (int index = 0; index < 4; ++index) {
      view.Tabs().setCurrentIndex(index);
      CPage* page = view.Page(index);
      QList<QWidget*> stops;
      // Walks the focus chain from the page round to itself, keeping the descendants that are
      // visible, enabled and take the focus by Tab.
      for (QWidget* widget = page->nextInFocusChain(); widget != page; widget = widget->nextInFocusChain()) {
        if (page->isAncestorOf(widget) && widget->isVisible() && widget->isEnabled() &&
            (widget->focusPolicy() & Qt::TabFocus))
          stops.append(widget);
      }
      QVERIFY(!stops.isEmpty());
      // Each field takes the focus and gives it to the next, as Tab moves it (Tab itself
      // would walk every cell of a grid).
      for (QWidget* stop : stops) {
        // TabFocusReason lets each widget see the focus change as Tab moving it.
        stop->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(stop->hasFocus());
      }
      // The tab bar finally takes the focus, so the last field of the page gives it up too.
      view.Tabs().tabBar()->setFocus(Qt::TabFocusReason);
      QTRY_VERIFY(view.Tabs().tabBar()->hasFocus());
      // The page index goes into the failure message.
      QVERIFY2(!Doc().IsModified(), qPrintable(QString::number(index)));
    }
    QVERIFY(std::equal(before.begin(), before.end(), Doc().Image().begin()));
    QVERIFY(boxes.Shown().empty());
  }

  void theWindowOpensWithTheFocusOnTheFirstChannel() {
    QVERIFY(QTest::qWaitForWindowExposed(&Frame()));
    ActivateFrame();
    CGridCtrl& grid = ChannelPage().Grid();
    QTRY_VERIFY(grid.hasFocus());
    QCOMPARE(grid.FocusRow(), 1);
    QCOMPARE(grid.FocusColumn(), 1);
  }

  // Enter and Esc in a cell's editor give the focus back to the grid on that cell: a column
  // fills from the keyboard alone.
  void theKeyboardFillsAColumnWithoutTheMouse() {
    ActivateFrame();
    CGridCtrl& grid = ChannelPage().Grid();
    QTRY_VERIFY(grid.hasFocus());  // the window opens on channel 1's first cell
    QCOMPARE(grid.FocusRow(), 1);
    test::ScriptedMessageBoxes boxes;
    // Enter opens the editor on channel 1's first cell.
    Press(Qt::Key_Return);
    const QStringList frequencies = {"440.125", "441.5", "442", "445.25"};
    for (int index = 0; index < frequencies.size(); ++index) {
      const int channel = index + 1;
      Type(frequencies[index]);  // into the editor that Enter or the first digit opened
      Press(Qt::Key_Return);
      QCOMPARE(QApplication::focusWidget(), &grid);
      QCOMPARE(grid.FocusRow(), channel);
      QCOMPARE(grid.FocusColumn(), 1);
      // Down moves to the next channel, where the next digit opens the editor again.
      Press(Qt::Key_Down);
    }
    QVERIFY(boxes.Shown().empty());
    for (int index = 0; index < frequencies.size(); ++index) {
      const int channel = index + 1;
      // Compared as numbers, since the stored text has six decimals: 442 typed is stored as
      // 442.000000.
      QCOMPARE(QString::fromStdString(Doc().ChannelFrequencyText(channel, true)).toDouble(), frequencies[index].toDouble());
      QCOMPARE(grid.GetItemText(channel, 1), QString::fromStdString(Doc().ChannelFrequencyText(channel, true)));
    }

    // Esc leaves the cell as it was, and the arrows go on from it.
    QCOMPARE(grid.FocusRow(), 5);
    Type("446");
    QVERIFY(ChannelPage().FrequencyEdit().isVisible());
    Press(Qt::Key_Escape);
    QCOMPARE(QApplication::focusWidget(), &grid);
    // Esc stored nothing: channel 5 is still free.
    QVERIFY(!Doc().IsChannelUsed(5));
    Press(Qt::Key_Up);
    QCOMPARE(grid.FocusRow(), 4);

    // The tone column's code box too: typing opens it with the first character.
    Press(Qt::Key_Right);
    Type("88.5");
    QVERIFY(ChannelPage().ToneBox().isVisible());
    Press(Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), &grid);
    QCOMPARE(Doc().ToneToText(4, true), std::string("88.5"));
    QCOMPARE(grid.FocusColumn(), 2);
    QVERIFY(!grid.HasExternalEditor());
  }

  // A tab switch in the middle of a cell edit commits it, as leaving the cell does, and no
  // editor is left over the cell.
  void switchingTabsDuringACellEditCommitsIt_data() {
    // Each row gives the column edited, the key that switches forward and back, what is typed and
    // what the cell shows afterwards.
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("backKey");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("frequency, Ctrl+Tab")
        << 1 << int(Qt::Key_Tab) << int(Qt::Key_Backtab) << "440.125" << "440.125000";
    QTest::newRow("frequency, Ctrl+PgDown")
        << 1 << int(Qt::Key_PageDown) << int(Qt::Key_PageUp) << "440.125" << "440.125000";
    QTest::newRow("tone, Ctrl+Tab") << 2 << int(Qt::Key_Tab) << int(Qt::Key_Backtab) << "D023N" << "D023N";
    QTest::newRow("tone, Ctrl+PgDown") << 2 << int(Qt::Key_PageDown) << int(Qt::Key_PageUp) << "D023N" << "D023N";
  }
  void switchingTabsDuringACellEditCommitsIt() {
    QFETCH(int, column);
    QFETCH(int, key);
    QFETCH(int, backKey);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    // Channel 2 gets a frequency first; the tone rows edit that channel, as chosen below.
    Doc().SetChannelFrequency(2, true, "441.000000", App().Questions());
    // The flag is cleared, so the check after the tab switch proves the edit itself made the
    // configuration modified.
    Doc().SetModifiedFlag(false);
    // OnUpdate makes the grid show channel 2's new frequency.
    Frame().View().OnUpdate();
    ActivateFrame();
    CGridCtrl& grid = ChannelPage().Grid();
    grid.setFocus();
    const int row = column == 1 ? 1 : 2;
    grid.SetFocusCell(row, column);
    Press(Qt::Key_Return);
    QWidget* editor = QApplication::focusWidget();
    QVERIFY(editor == &ChannelPage().FrequencyEdit() || editor == &ChannelPage().ToneBox());
    Type(typed);

    test::ScriptedMessageBoxes boxes;
    Press(Qt::Key(key), Qt::ControlModifier);
    // Ctrl+Tab and Ctrl+PgDown both go to tab 1.
    QCOMPARE(Frame().View().Tabs().currentIndex(), 1);
    QVERIFY(boxes.Shown().empty());
    QVERIFY(Doc().IsModified());
    QCOMPARE(grid.GetItemText(row, column), shown);
    QVERIFY(editor->isHidden());
    QVERIFY(!grid.HasExternalEditor());

    // Ctrl+Shift+Tab arrives as Backtab, so that key needs Shift added; Ctrl+PgUp needs only Ctrl.
    Press(Qt::Key(backKey), backKey == Qt::Key_Backtab ? Qt::ControlModifier | Qt::ShiftModifier : Qt::ControlModifier);
    QCOMPARE(Frame().View().Tabs().currentIndex(), 0);
    for (QWidget* each : std::initializer_list<QWidget*>{&ChannelPage().FrequencyEdit(), &ChannelPage().ToneBox(),
                                                         &ChannelPage().OptionBox()}) {
      QVERIFY(!each->isVisible());
    }
    QCOMPARE(grid.GetItemText(row, column), shown);
  }

  // A command stores the edit in progress first, as leaving the cell does: a recent file
  // chosen from the menu while a cell was edited asks about the edit, and answering No
  // opens the file as it was saved, with no editor left open over its rows.
  void aCommandStoresTheEditInProgressFirst() {
    // The fixture has channel 1 on 440.125000, which the file must show again after the reopen.
    const std::filesystem::path file = SavedFile("reopened.vxp");
    QVERIFY(App().OpenDocumentFile(file));
    ActivateFrame();
    CGridCtrl& grid = ChannelPage().Grid();
    grid.setFocus();
    grid.SetFocusCell(1, 1);
    Press(Qt::Key_Return);
    CFreqEdit& editor = ChannelPage().FrequencyEdit();
    QVERIFY(editor.hasFocus());
    Type("446");

    test::ScriptedMessageBoxes boxes({PromptAnswer::No});
    // Entry 0 of the recent files is this file, since it was just opened.
    Frame().OnCommand(command::kFirstRecentFile);  // the same file again
    // Exactly one question: the typed text had been stored, making the configuration modified,
    // before the command ran.
    QCOMPARE(boxes.Keys().size(), std::size_t{1});  // save the changes?
    QVERIFY(editor.isHidden());
    QVERIFY(!grid.HasExternalEditor());
    // No opens the file as saved, so the typed 446 is gone from both the grid and the document.
    QCOMPARE(grid.GetItemText(1, 1), QStringLiteral("440.125000"));
    QCOMPARE(Doc().ChannelFrequencyText(1, true), std::string("440.125000"));
    QVERIFY(!Doc().IsModified());
  }

  // A write cancelled in the second a first-generation radio takes after the last block
  // leaves its worker running; closing the program waits for it with the window still
  // drawn under a busy cursor, then frees the port.
  void closingWaitsForACancelledTransferWithoutFreezing() {
    test::TempDir scratch;
    // A recording fake radio in a scratch directory, started with the given options.
    test::RecordingRadio radio(scratch.Path(), {"--generation", "1", "--band", "0000004700000040"});
    const AppFiles& files = App().Files();
    // The program's port 1 is set to the fake radio's pseudo-terminal, and the setup is pointed at
    // that port.
    files.WriteSetting("ports", "1", radio.PtyPath());
    files.WriteSetting("setup", "com", "1");
    files.WriteSetting("setup", "autocom", "0");
    // A change, so that closing asks about saving.
    Doc().SetChannelFrequency(1, true, "440.125000", App().Questions());
    {
      CWRDlg write(TransferContext{files, Doc(), App().Port(), nullptr, {}}, false, &Frame());
      write.show();
      QTest::mouseClick(Control<QPushButton>(&write, kIdOk), Qt::LeftButton);
      // The progress label, found by its control id.
      auto* progress = Control<QLabel>(&write, 1302);
      const QString full = QString::fromStdString(files.GetText("IDS_PROMPT_WRITE")) + " 100%";
      // Waits up to 30 seconds for 100% or for the dialog to close; the next line fails if it
      // closed first.
      QTRY_VERIFY_WITH_TIMEOUT(progress->text() == full || !write.isVisible(), 30000);
      QCOMPARE(progress->text(), full);
      // Cancel comes after the last block, while the worker is still running.
      QTest::mouseClick(Control<QPushButton>(&write, kIdCancel), Qt::LeftButton);
    }

    // Watches what happens while the close waits; its flags are checked below.
    test::EventsDuringWait wait;
    test::ScriptedMessageBoxes boxes;  // No: the configuration is not saved
    QVERIFY(Frame().close());
    QCOMPARE(boxes.Keys(), std::vector<std::string>{"IDS_SAVE_CHANGES"});
    QVERIFY(wait.ran);
    QVERIFY(wait.busyCursor);
    // The busy cursor is gone again once the close returns.
    QVERIFY(QApplication::overrideCursor() == nullptr);
    // After the wait, the port is closed.
    QVERIFY(!App().Port().IsOpen());
  }

  void closingWhileACellIsEditedStoresTheEditBeforeTheQuestion() {
    ActivateFrame();
    CGridCtrl& grid = ChannelPage().Grid();
    grid.SetFocusCell(1, 1);
    grid.EditCell(1, 1);
    CFreqEdit& editor = ChannelPage().FrequencyEdit();
    QVERIFY(editor.isVisible());
    // Clicked straight into the editor, without a Return, so the edit is still in progress when
    // the close starts.
    QTest::keyClicks(&editor, "440.125");
    std::string storedAtQuestion;
    test::ScriptedMessageBoxes boxes({PromptAnswer::Cancel});
    // Takes the stored frequency at the moment the question appears, proving the edit was stored
    // before it.
    boxes.onShow = [&](const MessageBoxCall&) { storedAtQuestion = Doc().ChannelFrequencyText(1, true); };
    // close returns false when the question is answered Cancel.
    QVERIFY(!Frame().close());  // Cancel keeps the window
    QCOMPARE(boxes.Keys(), std::vector<std::string>{"IDS_SAVE_CHANGES"});
    QCOMPARE(storedAtQuestion, std::string("440.125000"));
    QVERIFY(Frame().isVisible());
  }

  // ------------------------------------------------------------------ copy, paste, undo

  void theGridCopiesRowsAndPastesThemAsTyping() {
    ActivateFrame();
    Doc().SetChannelFrequency(1, true, "440.125000", App().Questions());
    Doc().SetChannelTone(1, true, "88.5");
    Doc().SetChannelFrequency(2, true, "441.000000", App().Questions());
    Doc().SetChannelFrequency(2, false, "446.000000", App().Questions());
    // The document was changed directly, so the grid is told to show the new image.
    Frame().OnImageReplaced();
    CGridCtrl& grid = ChannelPage().Grid();
    grid.setFocus();
    // A click on the heading of row 1, a Shift+click on that of row 2: both rows.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.CellRect(1, 0).center());
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::ShiftModifier, grid.CellRect(2, 0).center());
    const GridRange rows = grid.SelectedRange();
    QCOMPARE(QList<int>({rows.top, rows.left, rows.bottom, rows.right}), QList<int>({1, 1, 2, 12}));
    Press(Qt::Key_C, Qt::ControlModifier);
    // Rows are separated by newlines and cells by tabs, twelve cells per row.
    const QStringList lines = QApplication::clipboard()->text().split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 2);
    const QStringList first = lines[0].split(QLatin1Char('\t'));
    QCOMPARE(first.size(), 12);
    QCOMPARE(first.mid(0, 5), QStringList({"440.125000", "88.5", "None", "440.125000", "88.5"}));
    QCOMPARE(lines[1].split(QLatin1Char('\t')).at(3), QStringLiteral("446.000000"));

    // Pasted from channel 5 on, the rows come out as copied, the split channel included.
    grid.SetFocusCell(5, 1);
    test::ScriptedMessageBoxes boxes;
    Press(Qt::Key_V, Qt::ControlModifier);
    QVERIFY(boxes.Shown().empty());
    for (const int channel : {1, 2}) {
      channel_table::Row copied = channel_table::RowTexts(Doc(), channel);
      channel_table::Row pasted = channel_table::RowTexts(Doc(), channel + 4);
      // Cell 0 is blanked on both sides, so only the other cells are compared.
      copied[0] = pasted[0] = "";
      QVERIFY(copied == pasted);
      QCOMPARE(grid.GetItemText(channel + 4, 4), ToQString(copied[4]));
    }

    // A spreadsheet's line: fewer decimals, lower case, CR LF. An empty channel takes the
    // receive frequency for transmitting too, as typing it does.
    QApplication::clipboard()->setText(QStringLiteral("446.00625\td023n\r\n"));
    grid.SetFocusCell(8, 1);
    Press(Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(Doc().ChannelFrequencyText(8, true), std::string("446.006250"));
    QCOMPARE(Doc().ChannelFrequencyText(8, false), std::string("446.006250"));
    QCOMPARE(Doc().ToneToText(8, true), std::string("D023N"));

    // One value pasted over a selected column goes into every selected cell.
    grid.SetFocusCell(5, channel_table::kBandwidth);
    // Shift+Down selects channels 5 and 6 in the bandwidth column; one value pasted fills both.
    Press(Qt::Key_Down, Qt::ShiftModifier);
    QApplication::clipboard()->setText(QStringLiteral("narrow"));
    Press(Qt::Key_V, Qt::ControlModifier);
    for (const int channel : {5, 6})
      QCOMPARE(channel_table::CellText(Doc(), channel, channel_table::kBandwidth), App().Files().GetText("IDS_NARROW"));
    QVERIFY(boxes.Shown().empty());
  }

  void aPasteIsRefusedWhereTypingWouldBe() {
    ActivateFrame();
    CGridCtrl& grid = ChannelPage().Grid();
    grid.setFocus();
    grid.SetFocusCell(3, 1);
    // Out of the band: the page's question; Cancel keeps the channel free, and with it
    // the rest of the row.
    QApplication::clipboard()->setText(QStringLiteral("999.5\t88.5"));
    {
      test::ScriptedMessageBoxes boxes({PromptAnswer::Cancel});
      Press(Qt::Key_V, Qt::ControlModifier);
      QCOMPARE(boxes.Keys(), std::vector<std::string>{"IDS_OUTOFRANGE"});
      QVERIFY(!Doc().IsChannelUsed(3));
    }
    {
      test::ScriptedMessageBoxes boxes({PromptAnswer::Ok});
      Press(Qt::Key_V, Qt::ControlModifier);
      // Ok stores the band's edge instead, and the rest of the row is pasted.
      QCOMPARE(Doc().ChannelFrequencyText(3, true), Doc().BandEdgeText(true));
      QCOMPARE(Doc().ToneToText(3, true), std::string("88.5"));
    }

    // Text a cell's editor could not hold, or cells beyond the table: one message, and
    // nothing changes.
    const CTavroPgmDoc::State before = Doc().CurrentState();
    const struct {
      int channel;
      QString text;
      std::vector<std::string> named;
    } refused[] = {
        {3, QStringLiteral("441.5\tHigh\n12x\t88.5"), {"CH 3 / RX CTC/DCS: High", "CH 4 / RX Freq [MHz]: 12x"}},
        {3, QStringLiteral("441.5\t023"), {"CH 3 / RX CTC/DCS: 023", App().Files().GetText("IDS_TONE_RULE")}},
        {16, QStringLiteral("441.5\n442.5"), {App().Files().GetText("IDS_PASTE_BEYOND")}},
        {1, QStringLiteral("441.5\t\t\t\t\t\t\t\t\t\t\t\tmore"), {App().Files().GetText("IDS_PASTE_BEYOND")}},
    };
    for (const auto& paste : refused) {
      grid.SetFocusCell(paste.channel, 1);
      QApplication::clipboard()->setText(paste.text);
      test::ScriptedMessageBoxes boxes;
      Press(Qt::Key_V, Qt::ControlModifier);
      QCOMPARE(boxes.Keys(), std::vector<std::string>{"IDS_PASTE_REFUSED"});
      // Each expected line must appear in the one message.
      for (const std::string& line : paste.named) QVERIFY2(boxes.Shown()[0].text.find(line) != std::string::npos, line.c_str());
      // None of the paste is applied, not even its valid cells.
      QVERIFY(Doc().HasState(before));
    }
  }

  // A tone typed into a cell goes through the tone rule: a text it refuses ("023", once
  // stored as 67.0) leaves the cell as it was, with one message naming the cell, and the
  // editor stays open with the text to be corrected.
  void aRefusedToneKeepsItsCellAndItsEditorOpen() {
    Doc().SetChannelFrequency(2, true, "441.000000", App().Questions());
    Doc().SetChannelTone(2, true, "88.5");
    Frame().View().OnUpdate();
    ActivateFrame();
    CGridCtrl& grid = ChannelPage().Grid();
    CCodeBox& box = ChannelPage().ToneBox();
    grid.setFocus();
    grid.SetFocusCell(2, 2);
    const CTavroPgmDoc::State before = Doc().CurrentState();
    // Three refused texts; each pass ends with Esc and the focus back on channel 2's tone cell.
    for (const QString& typed : {QStringLiteral("023"), QStringLiteral("999"), QStringLiteral("50")}) {
      Type(typed);
      // The first character opens the code box, which then holds the whole text typed.
      QCOMPARE(box.currentText(), typed);
      test::ScriptedMessageBoxes boxes;
      Press(Qt::Key_Return);
      QCOMPARE(boxes.Keys(), std::vector<std::string>{"IDS_TONE_REFUSED"});
      const std::string& message = boxes.Shown()[0].text;
      QVERIFY2(message.find("CH 2 / RX CTC/DCS: " + typed.toStdString()) != std::string::npos, message.c_str());
      QVERIFY2(message.find(App().Files().GetText("IDS_TONE_RULE")) != std::string::npos, message.c_str());
      QVERIFY(Doc().HasState(before));
      QCOMPARE(grid.GetItemText(2, 2), QStringLiteral("88.5"));
      QVERIFY(box.isVisible());
      QCOMPARE(box.currentText(), typed);
      QCOMPARE(QApplication::focusWidget(), &box);
      // A click on another cell does not open a second editor over the refused one.
      grid.SetFocusCell(3, 1);
      grid.EditCell(3, 1);
      QVERIFY(!ChannelPage().FrequencyEdit().isVisible());
      QCOMPARE(QApplication::focusWidget(), &box);
      // Esc puts the cell's text back and ends the edit.
      Press(Qt::Key_Escape);
      QVERIFY(!box.isVisible());
      QVERIFY(Doc().HasState(before));
      grid.SetFocusCell(2, 2);
    }
    // Full-width digits from an input method are no tone either: refused, not read as 88.5.
    Press(Qt::Key_Return);
    QVERIFY(box.isVisible());
    // Selected, so the committed text replaces what the box held.
    box.lineEdit()->selectAll();
    QInputMethodEvent fullWidth;
    fullWidth.setCommitString(QStringLiteral("\uFF18\uFF18\uFF0E\uFF15"));
    // The committed text arrives as an input method delivers it, without key events.
    QApplication::sendEvent(box.lineEdit(), &fullWidth);
    {
      test::ScriptedMessageBoxes boxes;
      Press(Qt::Key_Return);
      QCOMPARE(boxes.Keys(), std::vector<std::string>{"IDS_TONE_REFUSED"});
      QVERIFY(Doc().HasState(before));
      Press(Qt::Key_Escape);
    }
    // A tone off the standard list is one the radio stores: taken as typed.
    Type("88.4");
    test::ScriptedMessageBoxes boxes;
    Press(Qt::Key_Return);
    QVERIFY(boxes.Shown().empty());
    QCOMPARE(Doc().ToneToText(2, true), std::string("88.4"));
    QCOMPARE(grid.GetItemText(2, 2), QStringLiteral("88.4"));
  }

  void deleteErasesTheSelectedChannelsInOneStep() {
    ActivateFrame();
    for (const int channel : {1, 2, 3}) Doc().SetChannelFrequency(channel, true, "440.125000", App().Questions());
    Frame().OnImageReplaced();
    // The history is reset, so the delete is its only step and one Ctrl+Z leaves undo disabled.
    Frame().ResetEditHistory();
    CGridCtrl& grid = ChannelPage().Grid();
    grid.setFocus();
    grid.SetFocusCell(2, 4);
    Press(Qt::Key_Down, Qt::ShiftModifier);
    // Delete erases the whole channels of the selected rows 2 and 3, even though the focus is in
    // column 4.
    Press(Qt::Key_Delete);
    QVERIFY(Doc().IsChannelUsed(1));
    QVERIFY(!Doc().IsChannelUsed(2));
    QVERIFY(!Doc().IsChannelUsed(3));
    QCOMPARE(grid.GetItemText(3, 1), QString());
    Press(Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(Doc().IsChannelUsed(2));
    QVERIFY(Doc().IsChannelUsed(3));
    QCOMPARE(grid.GetItemText(3, 1), QStringLiteral("440.125000"));
    QVERIFY(!Frame().Action(command::kEditUndo)->isEnabled());
  }

  void undoTakesBackOneUserActionAtATimeOnEveryPage() {
    ActivateFrame();
    QAction* undo = Frame().Action(command::kEditUndo);
    QAction* redo = Frame().Action(command::kEditRedo);
    QVERIFY(!undo->isEnabled());
    QVERIFY(!redo->isEnabled());
    // The fresh state, which three undos must return to.
    const CTavroPgmDoc::State fresh = Doc().CurrentState();

    // A frequency typed into a cell, a check box of the function page, a model change.
    CGridCtrl& grid = ChannelPage().Grid();
    grid.setFocus();
    grid.SetFocusCell(1, 1);
    // No Enter first: the first digit opens the editor.
    Type("440.125");
    Press(Qt::Key_Return);
    const CTavroPgmDoc::State typed = Doc().CurrentState();
    QVERIFY(undo->isEnabled());
    // The caption names the first control the step changed; the channel's other cells follow.
    QVERIFY2(undo->text().startsWith(QStringLiteral("&Undo CH 1 / RX Freq [MHz] (and ")), qPrintable(undo->text()));
    QVERIFY(undo->text().endsWith(QStringLiteral("\tCtrl+Z")));
    CTavroPgmView& view = Frame().View();
    view.Tabs().setCurrentIndex(1);
    auto* announce = view.Page(1)->ControlAs<QCheckBox>(function_page::id::kAnnounceChannel);
    const bool announced = announce->isChecked();
    QTest::mouseClick(announce, Qt::LeftButton);
    const CTavroPgmDoc::State checked = Doc().CurrentState();
    // The click changed the state.
    QVERIFY(checked != typed);
    view.Tabs().setCurrentIndex(0);
    auto* models = ChannelPage().ControlAs<QComboBox>(CDlgCh::kModelSelectorId);
    {
      test::ScriptedMessageBoxes boxes({PromptAnswer::Ok});
      models->setFocus();
      models->showPopup();
      // The model is chosen through the popup and Return, as a user does; IDS_CONFIRM_FREQ is
      // answered Ok.
      models->view()->setCurrentIndex(models->model()->index(0, 0));
      QTest::keyClick(models->view(), Qt::Key_Return);
      QCOMPARE(boxes.Keys(), std::vector<std::string>{"IDS_CONFIRM_FREQ"});
    }
    QCOMPARE(Doc().ModelIndex(), 0);
    const CTavroPgmDoc::State changed = Doc().CurrentState();

    // Ctrl+Z goes back one action at a time, each shown on its page.
    Press(Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(Doc().HasState(checked));
    QCOMPARE(Doc().ModelIndex(), CTavroPgmDoc::kNewDocumentModel);
    QCOMPARE(models->currentIndex(), CTavroPgmDoc::kNewDocumentModel);
    Press(Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(Doc().HasState(typed));
    // The second undo goes back to tab 1 to show the check box it restored.
    QCOMPARE(view.Tabs().currentIndex(), 1);
    QCOMPARE(announce->isChecked(), announced);
    Press(Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(Doc().HasState(fresh));
    QCOMPARE(view.Tabs().currentIndex(), 0);
    QCOMPARE(grid.GetItemText(1, 1), QString());
    // The third undo goes back to tab 0 and puts the focus on the edited cell.
    QCOMPARE(QList<int>({grid.FocusRow(), grid.FocusColumn()}), QList<int>({1, 1}));
    QVERIFY(!Doc().IsModified());  // back where the new configuration started
    QVERIFY(!undo->isEnabled());

    // Ctrl+Y and Ctrl+Shift+Z go forward again.
    Press(Qt::Key_Y, Qt::ControlModifier);
    QVERIFY(Doc().HasState(typed));
    QVERIFY(Doc().IsModified());
    // Ctrl+Shift+Z redoes the check box and Ctrl+Y the model, leaving nothing to redo.
    Press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    Press(Qt::Key_Y, Qt::ControlModifier);
    QVERIFY(Doc().HasState(changed));
    QVERIFY(!redo->isEnabled());

    // A new change after an undo leaves nothing to redo.
    Frame().OnCommand(command::kEditUndo);
    QVERIFY(redo->isEnabled());
    view.Tabs().setCurrentIndex(0);
    grid.setFocus();
    grid.SetFocusCell(2, 1);
    Type("441");
    Press(Qt::Key_Return);
    QVERIFY(!redo->isEnabled());
    QVERIFY(Doc().IsChannelUsed(2));
  }

  void undoBackToTheSavedStateLeavesNothingToSave() {
    const std::filesystem::path file = SavedFile("saved.vxp");
    QVERIFY(App().OpenDocumentFile(file));
    ActivateFrame();
    QAction* undo = Frame().Action(command::kEditUndo);
    QVERIFY(!undo->isEnabled());
    CGridCtrl& grid = ChannelPage().Grid();
    // Puts the focus on a channel's frequency cell, types the text and stores it with Enter.
    const auto typeInto = [&](int channel, const QString& text) {
      grid.setFocus();
      grid.SetFocusCell(channel, 1);
      Type(text);
      Press(Qt::Key_Return);
    };
    QCOMPARE(ShownTitle(), QStringLiteral("saved.vxp - Corvane"));
    typeInto(2, QStringLiteral("441.5"));
    // The title marks unsaved changes as soon as the key that made them has been handled.
    QTRY_COMPARE(ShownTitle(), QStringLiteral("*saved.vxp - Corvane"));
    test::ScriptedMessageBoxes boxes({PromptAnswer::Ok});
    // Ok answers the overwrite question, so the save goes through.
    Frame().OnCommand(command::kFileSave);
    QVERIFY(!Doc().IsModified());
    QCOMPARE(ShownTitle(), QStringLiteral("saved.vxp - Corvane"));
    typeInto(3, QStringLiteral("442.5"));
    QVERIFY(Doc().IsModified());
    QTRY_COMPARE(ShownTitle(), QStringLiteral("*saved.vxp - Corvane"));
    // The first undo returns to the saved state: nothing to save. The second goes before the save,
    // modified again, with channel 2 free; redo returns to the saved state.
    Frame().OnCommand(command::kEditUndo);
    QVERIFY(!Doc().IsModified());
    QCOMPARE(ShownTitle(), QStringLiteral("saved.vxp - Corvane"));
    Frame().OnCommand(command::kEditUndo);
    QVERIFY(Doc().IsModified());
    QVERIFY(!Doc().IsChannelUsed(2));
    Frame().OnCommand(command::kEditRedo);
    QVERIFY(!Doc().IsModified());

    // Open and New start a history of their own.
    QVERIFY(App().OpenDocumentFile(file));
    QVERIFY(!undo->isEnabled());
    QVERIFY(!Frame().Action(command::kEditRedo)->isEnabled());
    typeInto(4, QStringLiteral("443.5"));
    QVERIFY(undo->isEnabled());
    // No to the save question, then Ok to the clear warning.
    boxes.Then(PromptAnswer::No);  // the changes are not saved
    boxes.Then(PromptAnswer::Ok);
    Frame().OnCommand(command::kFileNew);
    QVERIFY(!Doc().IsChannelUsed(4));
    QVERIFY(!undo->isEnabled());
  }
};

// QTEST_MAIN supplies the main function that creates the application object and runs the test
// class; the moc include is needed because Q_OBJECT classes are declared in this source file.
QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
