// The program in either language: Setup > Language switches everything at once, every
// window takes its captions from the language file, and Qt's own texts (standard
// buttons, file dialogs) follow the language file's locale.
#include <QAbstractButton>
#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QLibraryInfo>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <set>

#include "app/main_frame.h"
#include "app/tavro_pgm_app.h"
#include "dialogs/about_dlg.h"
#include "dialogs/backups_dlg.h"
#include "dialogs/dlg_authorization.h"
#include "dialogs/dlg_test_rw.h"
#include "dialogs/port_dlg.h"
#include "dialogs/test_dlg.h"
#include "dialogs/test_function.h"
#include "dialogs/wr_dlg.h"
#include "pages/dlg_ch.h"
#include "pages/tavro_pgm_view.h"
#include "res/main_resources.h"
#include "settings/profile.h"
#include "settings/version.h"
#include "tests/gui/gui_test_support.h"
#include "ui/dialog_template.h"
#include "ui/file_dialog.h"
#include "ui/grid_ctrl.h"
#include "ui/qt_text.h"

namespace {

// Qt's Chinese translations, from the qt6-translations-l10n package.
bool QtChineseInstalled() {
  // Looks for the qtbase Chinese catalogue in Qt's translations directory; the tests that check
  // Qt's own Chinese texts skip when it is absent.
  return QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_zh_CN.qm"));
}

// Runs `look` on the modal window that `open` shows, which `look` must close.
void WhileModal(const std::function<void()>& open, const std::function<void(QWidget&)>& look) {
  // Set only when the timer finds a modal window; if none was up, `look` never runs and the check
  // after `open()` fails.
  bool seen = false;
  // A zero-delay single shot runs from the event loop, which `open()` enters when it shows its
  // modal window and waits on it, so the lambda sees that window as the active modal widget. It
  // captures `seen` and `look` by reference, so it has to fire before WhileModal returns.
  QTimer::singleShot(0, [&] {
    QWidget* window = QApplication::activeModalWidget();
    // No modal window at this moment: leave `seen` false so the test reports it rather than
    // calling `look` on nothing.
    if (window == nullptr) return;
    seen = true;
    look(*window);
  });
  // Blocks in the modal window until `look` closes it.
  open();
  QVERIFY2(seen, "no modal window opened");
}

}  // namespace

// Each test gets a fresh program directory and settings home from init(), creates the program with
// Start(), and cleanup() tears the program down before the directory it was started in.
class LanguageTest : public QObject {
  Q_OBJECT

 private:
  // Reset in cleanup() only after `app_`, because the running program's files live in this
  // directory.
  std::unique_ptr<test::ProgramDir> dir_;
  std::unique_ptr<QTemporaryDir> settingsHome_;
  std::unique_ptr<CTavroPgmApp> app_;

  CMainFrame& Frame() { return app_->MainFrame(); }
  const AppFiles& Files() { return app_->Files(); }
  // Takes the AppFiles as a parameter so expected texts can be read from a language file other
  // than the one the program is using now.
  QString Text(const AppFiles& files, const char* key) { return ToQString(files.GetText(key)); }

  // The program started with `language` in setting.ini, with the demo configuration.
  void Start(const char* language) {
    // Written before InitInstance so the program reads this language at start; `dir_` was made the
    // program directory in init().
    QVERIFY(profile::WriteString(*dir_ / "setting.ini", "setup", "language", language));
    // Lives only across InitInstance, so message boxes shown during the start go to it and not to
    // the test's own boxes.
    test::ScriptedMessageBoxes boxes;
    app_ = CTavroPgmApp::InitInstance({QStringLiteral("corvane"), QStringLiteral(CORVANE_SOURCE_DIR "/sim/demo.vxp")});
    QVERIFY(app_);
  }

  // Matches on the entry's data, the language file's name such as "lang_en", not its shown text,
  // so the lookup works whatever the current language. Returns nullptr when there is no such
  // entry; callers dereference it directly.
  QAction* LanguageEntry(const QString& file) {
    for (QAction* action : Frame().LanguageMenu().actions()) {
      if (action->data().toString() == file) return action;
    }
    return nullptr;
  }

  // Compares the shown title with its mnemonic ampersand, e.g. "&Setup"; returns nullptr when no
  // top-level menu has that exact text.
  QMenu* MenuTitled(const QString& title) {
    for (QAction* action : Frame().menuBar()->actions()) {
      if (action->text() == title) return action->menu();
    }
    return nullptr;
  }

 private slots:
  // New directories for every test, so a setting.ini written or broken by one test never reaches
  // the next.
  void init() {
    dir_ = std::make_unique<test::ProgramDir>();
    settingsHome_ = std::make_unique<QTemporaryDir>();
    test::UseProgramDirectory(dir_->Path(), settingsHome_->path());
  }

  void cleanup() {
    // Drops any file dialog answerer a test left installed.
    SetFileDialogAnswerer({});
    // Clears the modified flag before the program is destroyed; the program goes before `dir_`
    // because its files are there.
    if (app_) app_->Document().SetModifiedFlag(false);
    app_.reset();
    dir_.reset();
  }

  // Setup > Language lists the language files under their own names, one checked, each
  // reachable by a mnemonic; choosing one changes the menus, the pages and an open
  // window at once, writes "language", and changes nothing in the configuration.
  void choosingALanguageSwitchesEverythingAtOnce() {
    Start("lang_en");
    // Built straight from the language files beside the program, these give each language's
    // expected texts independently of the running program.
    const AppFiles english(dir_->Path(), "lang_en");
    const AppFiles chinese(dir_->Path(), "lang_cn");
    QMenu* setup = MenuTitled(QStringLiteral("&Setup"));
    QVERIFY(setup != nullptr);
    QVERIFY(setup->actions().contains(Frame().LanguageMenu().menuAction()));
    QCOMPARE(Frame().LanguageMenu().title(), QStringLiteral("&Language"));
    QVERIFY(Frame().LanguageMenu().menuAction()->isEnabled());

    // A language file added beside the program shows the next time the menu opens.
    dir_->Write("lang_de.lng", "[String]\nIDS_LANGUAGE_NAME=&Deutsch\n");
    // Emitting aboutToShow by hand makes the menu rebuild its entries as if the user had opened
    // it, which is when the new lang_de file is picked up.
    emit Frame().LanguageMenu().aboutToShow();
    QStringList names;
    for (QAction* action : Frame().LanguageMenu().actions()) {
      names.append(action->text());
      QVERIFY(action->isCheckable());
      QVERIFY2(!QKeySequence::mnemonic(action->text()).isEmpty(), qPrintable(action->text()));
      // Exactly the entry for the language in setting.ini is checked, here lang_en.
      QCOMPARE(action->isChecked(), action->data().toString() == QStringLiteral("lang_en"));
    }
    // The order follows the file names lang_cn, lang_de, lang_en, not the shown names, which is
    // why "中文(&C)" comes first.
    QCOMPARE(names, (QStringList{QStringLiteral("中文(&C)"), QStringLiteral("&Deutsch"), QStringLiteral("&English")}));
    QVERIFY(LanguageEntry(QStringLiteral("lang_en"))->actionGroup()->isExclusive());

    CDlgCh& channels = *qobject_cast<CDlgCh*>(Frame().View().Page(0));
    // A value from the configuration, captured to prove the language switch leaves the grid's data
    // alone.
    const QString frequency = channels.Grid().GetItemText(1, 1);
    QVERIFY(!frequency.isEmpty());
    // The image bytes and modified flag as they were before any switch, compared after each one.
    const std::vector<std::uint8_t> image(app_->Document().Image().begin(), app_->Document().Image().end());
    const bool modified = app_->Document().IsModified();
    // An open window during the switch, to show that windows already up are retranslated too.
    CDlgAuthorization password(TransferContext{Files(), app_->Document(), app_->Port(), nullptr, {}}, &Frame());
    password.show();
    QCOMPARE(password.windowTitle(), QStringLiteral("Authorization"));

    struct Shown {
      QString setupMenu, newCommand, languageMenu, tab, tabRowName, modelLabel, header, dialogTitle, loadButton;
    };
    // Reads what the program shows now. `setupMenu` is left empty when no top-level menu carries
    // the current language's Setup title, so a menu bar left in the old language fails the
    // comparison.
    const auto shown = [&] {
      return Shown{MenuTitled(Text(Files(), "MENU_SETUP")) != nullptr ? Text(Files(), "MENU_SETUP") : QString(),
                   Frame().Action(command::kFileNew)->text(),
                   Frame().LanguageMenu().title(),
                   Frame().View().Tabs().tabText(0),
                   Frame().View().Tabs().tabBar()->accessibleName(),
                   ControlText(channels.ControlById(1300)),
                   channels.Grid().GetItemText(0, 1),
                   password.windowTitle(),
                   ControlText(FindControl(&password, CDlgAuthorization::kLoadButton))};
    };
    // The same nine texts as the language file `files` gives them, in the same order as `shown`.
    const auto expected = [&](const AppFiles& files) {
      return Shown{Text(files, "MENU_SETUP"),
                   Text(files, "MENU_FILE_NEW"),
                   Text(files, "MENU_SETUP_LANGUAGE"),
                   Text(files, "IDS_CHANINFO"),
                   Text(files, "IDS_NAME_PAGES"),
                   ToQString(*files.ResourceText(1300)),
                   ToQString(files.FaceText("IDS_COL1")),
                   ToQString(*files.ResourceText(dialog_id::kAuthorization)),
                   ToQString(*files.ResourceText(CDlgAuthorization::kLoadButton))};
    };
    // Chinese first and then back to English, so the switch is checked in both directions and ends
    // where the test started.
    for (const auto& [file, files] : {std::pair{"lang_cn", &chinese}, std::pair{"lang_en", &english}}) {
      qInfo() << "to" << file;
      LanguageEntry(QString::fromLatin1(file))->trigger();
      QCOMPARE(Files().LanguageFile(), std::string(file));
      // The choice is also written to setting.ini.
      QCOMPARE(QString::fromStdString(Files().Setting("setup", "language", "", 259)), QString::fromLatin1(file));
      QVERIFY(LanguageEntry(QString::fromLatin1(file))->isChecked());
      // Open windows hear of the change through the event loop.
      QTRY_COMPARE(shown().dialogTitle, expected(*files).dialogTitle);
      const Shown now = shown();
      const Shown want = expected(*files);
      QCOMPARE(now.setupMenu, want.setupMenu);
      QCOMPARE(now.newCommand, want.newCommand);
      QCOMPARE(now.languageMenu, want.languageMenu);
      QCOMPARE(now.tab, want.tab);
      QCOMPARE(now.tabRowName, want.tabRowName);
      QCOMPARE(now.modelLabel, want.modelLabel);
      QCOMPARE(now.header, want.header);
      QCOMPARE(now.loadButton, want.loadButton);
      // The grid's data, the image and the modified flag stay as they were: a language switch
      // changes no part of the configuration.
      QCOMPARE(channels.Grid().GetItemText(1, 1), frequency);
      QVERIFY(std::equal(image.begin(), image.end(), app_->Document().Image().begin()));
      QCOMPARE(app_->Document().IsModified(), modified);
    }
    // Without these the comparisons above could pass with no visible change, if both language
    // files gave the same texts.
    QVERIFY(expected(chinese).setupMenu != expected(english).setupMenu);
    QVERIFY(expected(chinese).dialogTitle != expected(english).dialogTitle);
  }

  // A settings file that cannot keep the choice: the language changes all the same, and a
  // message, in the new language, says that the next start will not have it.
  void aChoiceTheSettingsCannotKeepIsSaid() {
    Start("lang_en");
    // Replacing setting.ini with a folder makes every later write to it fail.
    std::filesystem::remove(*dir_ / "setting.ini");
    std::filesystem::create_directory(*dir_ / "setting.ini");  // a folder: cannot be replaced
    // Created after Start, so it records only the boxes the language switch shows.
    test::ScriptedMessageBoxes boxes;
    LanguageEntry(QStringLiteral("lang_cn"))->trigger();
    QCOMPARE(Files().LanguageFile(), std::string("lang_cn"));
    // Exactly one message, and it comes from the new language's file, as the next line checks.
    QCOMPARE(boxes.Keys(), std::vector<std::string>{"IDS_LANGUAGE_NOTSTORED"});
    QVERIFY(boxes.Shown().at(0).text.starts_with(Files().GetText("IDS_LANGUAGE_NOTSTORED")));
    // The message names the settings file that could not be written.
    QVERIFY(boxes.Shown().at(0).text.find((*dir_ / "setting.ini").string()) != std::string::npos);
  }

  // The Chinese program's message boxes and file dialogs have Chinese buttons and file
  // types, and its English ones English: Qt's translations follow the language file.
  void qtsOwnTextsFollowTheLanguage_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("switched");  // through the menu, else at start
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<QString>("openTitle");
    QTest::addColumn<QString>("folderType");  // from the language file: Qt's catalogue lacks it
    // Both Chinese rows expect the same texts, whether the language was set at start or by the
    // menu.
    QTest::newRow("Chinese at start") << "lang_cn" << false << QStringList{"是(&Y)", "否(&N)", "取消"} << "打开"
                                      << "文件夹";
    QTest::newRow("Chinese by the menu") << "lang_cn" << true << QStringList{"是(&Y)", "否(&N)", "取消"} << "打开"
                                         << "文件夹";
    QTest::newRow("English") << "lang_en" << false << QStringList{"&Yes", "&No", "Cancel"} << "Open" << "Folder";
  }
  void qtsOwnTextsFollowTheLanguage() {
    QFETCH(QString, language);
    QFETCH(bool, switched);
    QFETCH(QStringList, buttons);
    QFETCH(QString, openTitle);
    QFETCH(QString, folderType);
    if (language == QStringLiteral("lang_cn") && !QtChineseInstalled())
      QSKIP("Qt's Chinese translations are not installed (Debian package qt6-translations-l10n)");
    // The switched row starts in English and then chooses the language by the menu, so Qt's
    // translations have to be replaced while the program runs.
    Start(switched ? "lang_en" : language.toLatin1().constData());
    if (switched) LanguageEntry(language)->trigger();

    QStringList shownButtons;
    WhileModal(
        [&] {
          // A Yes/No/Cancel prompt; the lambda below reads all three button texts and closes the
          // box with Cancel.
          ShowMessageBox(&Frame(), Files(),
                         PromptRequest{"IDS_SAVE_CHANGES", "", "IDS_PROMPT", PromptIcon::Exclamation,
                                       PromptButtons::YesNoCancel});
        },
        [&](QWidget& window) {
          auto& box = dynamic_cast<QMessageBox&>(window);
          for (const auto button : {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel})
            shownButtons.append(box.button(button)->text());
          box.button(QMessageBox::Cancel)->click();
        });
    QCOMPARE(shownButtons, buttons);
    QString ok;
    // With only the keys given, the box shows an OK button, whose text is checked in the
    // language's form.
    WhileModal([&] { ShowMessageBox(&Frame(), Files(), PromptRequest{"IDS_SAVE_CHANGES", "", "IDS_PROMPT"}); },
               [&](QWidget& window) {
                 ok = dynamic_cast<QMessageBox&>(window).button(QMessageBox::Ok)->text();
                 dynamic_cast<QMessageBox&>(window).button(QMessageBox::Ok)->click();
               });
    QCOMPARE(ok, language == QStringLiteral("lang_cn") ? QStringLiteral("确定") : QStringLiteral("OK"));

    QStringList filters;
    QString title;
    QString folder;
    // The file dialog for data files; its filters, its title and the type its file system model
    // gives the program directory are read before it is rejected.
    WhileModal([&] { AskFileName(&Frame(), Files(), FileDialogCall{false, {}, kDataFiles}); },
               [&](QWidget& window) {
                 auto& dialog = dynamic_cast<QFileDialog&>(window);
                 filters = dialog.nameFilters();
                 title = dialog.windowTitle();
                 auto* model = dialog.findChild<QFileSystemModel*>();
                 // The type of the program directory as the dialog lists it, which the rows expect
                 // to be "文件夹" or "Folder".
                 folder = model->type(model->index(QString::fromStdString(dir_->Path().string())));
                 dialog.reject();
               });
    // Exactly two filters: data files, then all files.
    QCOMPARE(filters, (QStringList{FileFilter(Files(), kDataFiles), FileFilter(Files(), kAllFiles)}));
    QVERIFY2(filters.front().startsWith(Text(Files(), "IDS_FILTER_DATA")) && filters.front().endsWith("(*.vxp)"),
             qPrintable(filters.front()));
    QCOMPARE(title, openTitle);
    QCOMPARE(folder, folderType);
  }

  // Every window of the program shows the language file's captions: the title and
  // each control whose id has a caption (the radio password window's ^1220-^1226 among
  // them), and the About box names the program's version.
  void everyWindowShowsTheLanguageFilesCaptions_data() {
    QTest::addColumn<QString>("language");
    QTest::newRow("Chinese") << "lang_cn";
    QTest::newRow("English") << "lang_en";
  }
  void everyWindowShowsTheLanguageFilesCaptions() {
    QFETCH(QString, language);
    Start(language.toLatin1().constData());
    // No voice package is needed for these windows.
    const TransferContext context{Files(), app_->Document(), app_->Port(), nullptr, {}};
    CAboutDlg about(Files(), &Frame());
    CPortDlg port(Files(), app_->Port(), &Frame());
    CWRDlg transfer(context, true, &Frame());
    CTestDlg testMode(context, &Frame());
    CTestFunction alignment(context, &Frame());
    CDlgTestRW calibration(context, &Frame());
    CDlgAuthorization password(context, &Frame());
    CBackupsDlg backups(Files(), app_->Voices(), std::nullopt, &Frame());
    // Each window paired with the template id whose controls say which captions it must show.
    const std::pair<QDialog*, int> windows[] = {
        {&about, dialog_id::kAbout},         {&port, dialog_id::kPort},
        {&transfer, dialog_id::kTransfer},   {&testMode, dialog_id::kTestMode},
        {&alignment, dialog_id::kTestFunction}, {&calibration, dialog_id::kCalibration},
        {&password, dialog_id::kAuthorization}, {&backups, dialog_id::kBackups}};
    // Texts the window sets itself over the caption: its title, a port's device, the
    // backups' buttons.
    const std::set<std::pair<int, int>> ownTexts = {{dialog_id::kBackups, kIdOk}, {dialog_id::kBackups, kIdCancel}};
    // The caption texts are taken once here and used for every window below.
    const LanguageTexts texts = Files().Texts();
    int compared = 0;
    for (const auto& [window, templateId] : windows) {
      // The transfer window was built for reading, so its title is IDS_READDATA and not its
      // template's caption.
      const QString expectedTitle = templateId == dialog_id::kTransfer ? Text(Files(), "IDS_READDATA")
                                                                       : ToQString(*texts.ResourceText(templateId));
      QCOMPARE(window->windowTitle(), expectedTitle);
      for (const ControlTemplate& entry : FindDialogTemplate(templateId)->controls) {
        const std::optional<std::string> caption = texts.ResourceText(entry.id);
        // Controls with no caption in the language file, and those listed in `ownTexts`, are not
        // compared.
        if (!caption || ownTexts.count({templateId, entry.id})) continue;
        QString want = ToQString(*caption);
        // The About box's version line caption has a %1 slot, filled with the program's version
        // before comparing.
        if (templateId == dialog_id::kAbout && entry.id == CAboutDlg::kVersionLine)
          want.replace(QStringLiteral("%1"), ToQString(kCorvaneVersion));
        const QString shown = ControlText(FindControl(window, entry.id));
        // A prefix match, since a control may show more after its caption; a failure names the
        // template id, the control id and the text shown.
        QVERIFY2(shown.startsWith(want), qPrintable(QStringLiteral("%1 ^%2: %3").arg(templateId).arg(entry.id).arg(shown)));
        ++compared;
      }
    }
    // Guards against an empty or missing template making the loop above pass with almost nothing
    // compared.
    QVERIFY(compared > 60);
    // These controls of the password window must show their caption exactly, not only begin with
    // it.
    for (const int id : {1220, 1221, 1222, 1225, 1226, 1407, 1408, 1409, 1410})
      QCOMPARE(ControlText(FindControl(&password, id)), ToQString(*texts.ResourceText(id)));
    QVERIFY(ControlText(FindControl(&about, CAboutDlg::kVersionLine)).contains(ToQString(kCorvaneVersion)));
  }
};

// Creates the QApplication and runs each private slot, with init() before and cleanup() after
// every test.
QTEST_MAIN(LanguageTest)
#include "language_test.moc"
