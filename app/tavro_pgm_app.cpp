/*
 * Runs the program's start-up and its document commands around one document object. InitInstance
 * and PrintToPdf both load resources and locate the program files first, then build the
 * application, whose constructor sets up the port, voice catalogue, document, prompter and user
 * settings. The main frame is made only afterwards, because it takes the finished application by
 * reference. New and Open ask SaveModified first, reset the document with OnNewDocument and then
 * call DocumentReplaced to refresh the frame. Every save runs through DoSave, which marks the edit
 * history saved and puts the file at the head of the recent-file list kept in the user settings.
 */
#include "app/tavro_pgm_app.h"

#include <unistd.h>

#include <QFileInfo>
#include <QSettings>
#include <iostream>

#include "app/main_frame.h"
#include "dialogs/about_dlg.h"
#include "dialogs/port_dlg.h"
#include "dialogs/wr_dlg.h"
#include "ui/dialog_template.h"
#include "ui/file_dialog.h"
#include "ui/focus_style.h"
#include "ui/language.h"
#include "ui/qt_text.h"

// Returns nullptr, with no window shown, when the program files cannot be found or the file named
// on the command line cannot be opened.
std::unique_ptr<CTavroPgmApp> CTavroPgmApp::InitInstance(const QStringList& arguments) {
  LoadProgramResources();
  LocatedFiles located = AppFiles::Locate();
  if (!located.files) {
    ShowMessageBox(nullptr, MessageBoxCall{"", located.problem, std::string(kProgramTitle),
                                           PromptIcon::Error, PromptButtons::Ok});
    return nullptr;
  }
  ShowKeyboardFocusOnButtons();
  // The constructor is private, so make_unique cannot reach it and plain new is used.
  std::unique_ptr<CTavroPgmApp> app(new CTavroPgmApp(std::move(*located.files)));
  // The frame needs the finished application, and the prompter was built without a parent, so both
  // are tied to the window only here.
  app->frame_ = std::make_unique<CMainFrame>(*app);
  app->questions_.SetParent(app->frame_.get());

  // No argument makes a new document; a file name opens that file, or start-up ends.
  const QStringList namedFiles = arguments.mid(1);
  // Only the first named file is used: "prog a.vxp b.vxp" opens a.vxp and ignores b.vxp.
  if (namedFiles.isEmpty()) {
    app->OnFileNew();
  } else if (!app->OpenDocumentFile(namedFiles.front().toStdString())) {
    // A failed open ends start-up before the frame is shown.
    return nullptr;
  }
  app->frame_->show();
  return app;
}

int CTavroPgmApp::PrintToPdf(const QStringList& arguments) {
  // Each message goes to standard error. Only an Ok-only box is answered Ok, so every question
  // offering a choice is declined with Cancel.
  SetMessageBoxAnswerer([](const MessageBoxCall& call) {
    std::cerr << call.text << std::endl;
    return call.buttons == PromptButtons::Ok ? PromptAnswer::Ok : PromptAnswer::Cancel;
  });
  // The lambda lets every return path reach the answerer reset below. The application is destroyed
  // at the lambda's end, so its teardown still reports to standard error.
  const int status = [&arguments] {
    LoadProgramResources();
    LocatedFiles located = AppFiles::Locate();
    if (!located.files) {
      std::cerr << located.problem << std::endl;
      return kStartFailed;
    }
    std::unique_ptr<CTavroPgmApp> app(new CTavroPgmApp(std::move(*located.files)));
    // Exactly four arguments are expected: program, option, PDF path, data path, as in "prog
    // --print-to-pdf out.pdf in.vxp".
    if (arguments.size() != 4 || arguments[1] != QLatin1String(kPrintToPdfOption)) {
      ShowMessageBox(nullptr, app->files_,
                     PromptRequest{"IDS_PRINT_BADARGS", "", "IDS_ERROR", PromptIcon::Error, PromptButtons::Ok});
      return kStartFailed;
    }
    app->frame_ = std::make_unique<CMainFrame>(*app);
    // The data file is the fourth argument and the PDF the third, so WritePrintout gets them in
    // reverse order. Any failure gives kStartFailed.
    return app->WritePrintout(arguments[3].toStdString(), arguments[2].toStdString()) ? 0 : kStartFailed;
  }();
  SetMessageBoxAnswerer({});
  return status;
}

CTavroPgmApp::CTavroPgmApp(AppFiles files)
    : files_(std::move(files)),
      port_(files_.SettingsPath()),
      voices_(files_.ProgramDirectory()),
      doc_(files_, &voices_),
      questions_(nullptr, files_),
      settings_(OpenUserSettings()) {
  UseLanguageOfFiles(files_);
}

CTavroPgmApp::~CTavroPgmApp() {
  // The window goes first, so nothing on screen still refers to the port when it is closed.
  frame_.reset();
  // A transfer cancelled just before may still be using the port.
  CWRDlg::FinishPendingTransfer();
  port_.Close();
}

QString CTavroPgmApp::DocumentTitle() const {
  // For example, /home/u/radio.vxp gives "radio.vxp"; a document without a path gives "default".
  return doc_.PathName().empty() ? QStringLiteral("default") : QString::fromStdString(doc_.PathName().filename().string());
}

void CTavroPgmApp::DocumentReplaced() { frame_->OnInitialUpdate(); }

void CTavroPgmApp::OnFileNew() {
  if (!SaveModified()) return;
  // The frame is refreshed only when a new document was actually created; any other outcome leaves
  // the views as they are.
  if (doc_.OnNewDocument(questions_, suppressClearPrompt_) == CTavroPgmDoc::NewOutcome::Created) DocumentReplaced();
}

void CTavroPgmApp::OnFileOpen() {
  // The false flag asks for an open dialog. A cancelled dialog does nothing.
  if (const auto path = AskFileName(frame_.get(), files_, FileDialogCall{false, {}, kDataFiles})) OpenDocumentFile(*path);
}

namespace {

// The path as the user reads it in the questions and the title: absolute, without "." and
// ".." steps, however the file was named (relative on the command line, from a dialog, a
// recent-file entry or a drop).
std::filesystem::path FullPath(const std::filesystem::path& path) {
  std::error_code error;
  // The error_code overload does not throw; on failure the path is kept as given and is still
  // normalised.
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  // For example, "../a/./b.vxp" run from /home/u/x becomes /home/u/a/b.vxp.
  return (error ? path : absolute).lexically_normal();
}

}  // namespace

bool CTavroPgmApp::OpenDocumentFile(const std::filesystem::path& named) { return OpenConfiguration(named, false); }

bool CTavroPgmApp::OpenAsUntitled(const std::filesystem::path& named) { return OpenConfiguration(named, true); }

bool CTavroPgmApp::OpenConfiguration(const std::filesystem::path& named, bool untitled) {
  const std::filesystem::path path = FullPath(named);
  // A cancel, or a save that fails, keeps the current document and returns false.
  if (!SaveModified()) return false;
  // Read whole before the document is touched: a file that cannot be read (a directory
  // too) leaves the current configuration, its undo history and the title in place.
  FileError error;
  const std::optional<std::string> file = CTavroPgmDoc::ReadDataFile(path, error);
  if (!file) {
    ShowFileError(frame_.get(), files_, error);
    return false;
  }
  // Set before the reset, the same value the first document starts with.
  suppressClearPrompt_ = true;
  doc_.OnNewDocument(questions_, suppressClearPrompt_);
  doc_.OpenDataFile(path, *file, questions_);
  if (untitled) {
    // An empty path makes Save go through the Save As dialog, and the file stays off the recent
    // list.
    doc_.SetPathName({});
  } else {
    AddToRecentFiles(path);
  }
  DocumentReplaced();
  return true;
}

bool CTavroPgmApp::WritePrintout(const std::filesystem::path& dataFile, const std::filesystem::path& pdfFile) {
  doc_.OnNewDocument(questions_, suppressClearPrompt_);
  FileError error;
  // The document is cleared first, so a failed open leaves an empty configuration rather than an
  // older one.
  switch (doc_.OnOpenDocument(FullPath(dataFile), questions_, error)) {
    case CTavroPgmDoc::OpenOutcome::Failed: ShowFileError(frame_.get(), files_, error); return false;
    // Not a data file: its warning said so, and an empty table is no printout of it.
    case CTavroPgmDoc::OpenOutcome::OpenedWithoutData: return false;
    case CTavroPgmDoc::OpenOutcome::Opened: break;
  }
  // The frame is refreshed before the export, so the printout shows the data just loaded.
  DocumentReplaced();
  return frame_->ExportPdf(pdfFile);
}

void CTavroPgmApp::OnFileSave() {
  const std::filesystem::path& path = doc_.PathName();
  // A named file needs confirmation before it is overwritten, and any answer but Ok stops the
  // save. With no name there is no question, and DoSave opens the dialog.
  if (!path.empty() && ShowMessageBox(frame_.get(), files_,
                                      PromptRequest{"IDS_WARN_SAVE", path.string(), "IDS_PROMPT",
                                                    PromptIcon::Exclamation, PromptButtons::OkCancel}) !=
                           PromptAnswer::Ok) {
    return;
  }
  DoSave(path);
}

void CTavroPgmApp::OnFileSaveAs() { DoSave({}); }

bool CTavroPgmApp::DoSave(const std::filesystem::path& path) {
  std::filesystem::path target = path;
  std::error_code error;
  // The file is written in place only if it exists as a regular file and is writable. A new file,
  // a read-only file or a directory goes to the dialog instead, which proposes the current name or
  // "default.vxp".
  const bool writable = !target.empty() && std::filesystem::is_regular_file(target, error) &&
                        ::access(target.c_str(), W_OK) == 0;
  if (!writable) {
    const std::filesystem::path proposed =
        doc_.PathName().empty() ? std::filesystem::path("default.vxp") : doc_.PathName();
    const auto chosen = AskFileName(frame_.get(), files_, FileDialogCall{true, proposed, kDataFiles});
    if (!chosen) return false;
    target = FullPath(*chosen);
  }
  FileError saveError;
  // On failure the history is not marked saved and the recent list is left alone.
  if (!doc_.OnSaveDocument(target, saveError)) {
    ShowFileError(frame_.get(), files_, saveError);
    return false;
  }
  history_.MarkSaved(doc_);
  AddToRecentFiles(target);
  frame_->UpdateTitle();
  return true;
}

bool CTavroPgmApp::SaveModified() {
  // An unmodified document passes without a question.
  if (!doc_.IsModified()) return true;
  switch (ShowMessageBox(frame_.get(), MessageBoxCall{"IDS_SAVE_CHANGES",
                                                      files_.GetText("IDS_SAVE_CHANGES") + "\n" + ToStdString(DocumentTitle()),
                                                      std::string(kProgramTitle), PromptIcon::Exclamation,
                                                      PromptButtons::YesNoCancel})) {
    case PromptAnswer::Yes:
    // Yes and Ok both save. A cancelled dialog or a failed write returns false, so the caller
    // stops.
    case PromptAnswer::Ok: return DoSave(doc_.PathName());
    case PromptAnswer::No: return true;
    // Cancel falls through to the false below.
    case PromptAnswer::Cancel: break;
  }
  return false;
}

namespace {

QString RecentFileKey(int number) {
  // For example, 2 gives "Recent File List/File2".
  return QStringLiteral("%1/File%2").arg(QLatin1String(CTavroPgmApp::kRecentFileSection)).arg(number);
}

}  // namespace

QStringList CTavroPgmApp::RecentFiles() const {
  QStringList files;
  for (int index = 1; index <= kRecentFileCount; ++index) {
    const QString file = settings_->value(RecentFileKey(index)).toString();
    // Empty entries are skipped, so gaps in the stored keys close up in the list.
    if (!file.isEmpty()) files.append(file);
  }
  return files;
}

void CTavroPgmApp::WriteRecentFiles(const QStringList& files) {
  for (int index = 1; index <= kRecentFileCount; ++index) {
    const QString key = RecentFileKey(index);
    // Keys past the list's end are removed. Two files set File1 and File2 and remove File3 and
    // File4, so no stale entries remain.
    if (index <= files.size()) {
      settings_->setValue(key, files[index - 1]);
    } else {
      settings_->remove(key);
    }
  }
  settings_->sync();
  // Skipped while no frame exists.
  if (frame_) frame_->UpdateRecentFileMenu();
}

void CTavroPgmApp::AddToRecentFiles(const std::filesystem::path& path) {
  // The absolute form is stored, so the same file compares equal to its earlier entry.
  const QString file = QFileInfo(QString::fromStdString(path.string())).absoluteFilePath();
  QStringList files = RecentFiles();
  files.removeAll(file);
  files.prepend(file);
  // For example, [a,b,c,d] plus c gives [c,a,b,d]; plus e gives [e,a,b,c,d], trimmed to [e,a,b,c].
  WriteRecentFiles(files.mid(0, kRecentFileCount));
}

void CTavroPgmApp::RemoveFromRecentFiles(const QString& path) {
  QStringList files = RecentFiles();
  files.removeAll(path);
  WriteRecentFiles(files);
}

void CTavroPgmApp::OpenRecentFile(int index) {
  const QStringList files = RecentFiles();
  // An index outside the current list is ignored.
  if (index < 0 || index >= files.size()) return;
  // An entry whose file has gone is taken off the list.
  if (!std::filesystem::exists(files[index].toStdString())) {
    ShowFileError(frame_.get(), files_, FileError{"IDS_ERROR_OPENFILE", files[index].toStdString(), ENOENT});
    RemoveFromRecentFiles(files[index]);
    return;
  }
  // A failed open shows its own message and leaves the entry on the list.
  OpenDocumentFile(files[index].toStdString());
}

void CTavroPgmApp::OnAppAbout() {
  CAboutDlg dialog(files_, frame_.get());
  dialog.exec();
}

bool CTavroPgmApp::SwitchLanguage(const std::string& name) {
  const bool stored = files_.SwitchLanguage(name);
  // The language is applied even when storing the choice failed; only the returned flag reports
  // that.
  UseLanguageOfFiles(files_);
  return stored;
}

void CTavroPgmApp::OnSetupPort() {
  CPortDlg dialog(files_, port_, frame_.get());
  dialog.exec();
}
