#pragma once
// The program's main window on a new configuration, started in a scratch program
// directory in one of its languages, as the grid tests meet it. Whatever the test left unsaved is
// dropped at the end.

#include <QApplication>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <string>

#include "app/main_frame.h"
#include "app/tavro_pgm_app.h"
#include "pages/tavro_pgm_view.h"
#include "settings/profile.h"
#include "tests/gui/gui_test_support.h"

namespace test {

class MainWindowBench {
 public:
  explicit MainWindowBench(const std::string& language = "lang_en") {
    UseProgramDirectory(dir_.Path(), settingsHome_.path());
    profile::WriteString(dir_.Path() / "setting.ini", "setup", "language", language);
    ScriptedMessageBoxes boxes;
    app_ = CTavroPgmApp::InitInstance({QStringLiteral("corvane")});
  }
  ~MainWindowBench() {
    ScriptedMessageBoxes boxes;  // an unsaved configuration is dropped
    app_.reset();
  }
  MainWindowBench(const MainWindowBench&) = delete;
  MainWindowBench& operator=(const MainWindowBench&) = delete;

  bool Started() const { return app_ != nullptr; }
  CTavroPgmApp& App() { return *app_; }
  CTavroPgmDoc& Doc() { return app_->Document(); }
  CMainFrame& Frame() { return app_->MainFrame(); }
  // The page behind tab `index` of the view.
  template <class Page>
  Page& PageAt(int index) {
    return *qobject_cast<Page*>(Frame().View().Page(index));
  }
  // The window active, as the desktop makes it when the user comes back to it.
  bool Activate() {
    QApplication::setActiveWindow(&Frame());
    return QTest::qWaitForWindowActive(&Frame());
  }

 private:
  ProgramDir dir_;
  QTemporaryDir settingsHome_;
  std::unique_ptr<CTavroPgmApp> app_;
};

}  // namespace test
