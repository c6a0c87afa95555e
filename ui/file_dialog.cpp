/*
 * Runs the Open and Save As dialogs, or passes the request to an installed answerer instead. The
 * dialog gets one filter per file type, built from the language file's name and the type's
 * patterns. Save As also proposes a name and a default suffix.
 */
#include "ui/file_dialog.h"

#include <QFileDialog>
#include <QStringList>

#include "settings/app_files.h"
#include "ui/qt_text.h"

namespace {

FileDialogAnswerer& Answerer() {
  static FileDialogAnswerer answerer;
  return answerer;
}

}  // namespace

// Installing an empty function brings the real dialog back, since AskFileName tests the answerer
// for emptiness.
void SetFileDialogAnswerer(FileDialogAnswerer answerer) { Answerer() = std::move(answerer); }

QString FileFilter(const AppFiles& files, const FileType& type) {
  return ToQString(files.GetText(type.nameKey)) + QStringLiteral(" (") + ToQString(type.patterns) + QLatin1Char(')');
}

std::optional<std::filesystem::path> AskFileName(QWidget* parent, const AppFiles& files, const FileDialogCall& call) {
  // With an answerer, neither `parent` nor `files` is used, and no dialog is built.
  if (Answerer()) return Answerer()(call);
  QFileDialog dialog(parent);
  QStringList filters{FileFilter(files, call.type)};
  if (call.type == kDataFiles) filters.append(FileFilter(files, kAllFiles));
  dialog.setNameFilters(filters);
  if (call.save) {
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (!call.proposed.empty()) dialog.selectFile(QString::fromStdString(call.proposed.string()));
    if (!call.type.suffix.empty()) dialog.setDefaultSuffix(ToQString(call.type.suffix));
  } else {
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
  }
  // Cancel and an accepted dialog without a selected file both give nullopt.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return std::filesystem::path(dialog.selectedFiles().front().toStdString());
}
