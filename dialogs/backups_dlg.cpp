/*
 * Lists the backups found in a folder as rows of a four-column tree and lets the user pick one or
 * open the folder. The constructor fills the rows from backup::List and keeps each file's full
 * path as user data on the time cell. It then applies the window texts, with ShowOwnTexts setting
 * the headers, folder line and button words. OnOpen reads that path back into chosen_ and accepts
 * the dialog, so the caller reads ChosenPath afterwards. With no folder the list stays empty and
 * both Open and Open Folder are disabled.
 */
#include "dialogs/backups_dlg.h"

#include <QDesktopServices>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QUrl>
#include <cerrno>

#include "link/voice_package.h"
#include "radio/backups.h"
#include "settings/app_files.h"
#include "settings/file_io.h"
#include "ui/dialog_template.h"
#include "ui/language.h"
#include "ui/message_box.h"
#include "ui/qt_text.h"

namespace {

// The voice package a backup names: its name among the packages beside the program, else
// its identifier in hexadecimal.
QString VoicePackageText(const CVoicePackage& voices, const std::array<std::uint8_t, block::kVoiceIdSize>& id) {
  // A negative index means the identifier is not among the packages.
  const int index = voices.IndexOf(id);
  if (index >= 0) return ToQString(voices.FirstNames()[static_cast<std::size_t>(index)]);
  QString hex;
  // Each byte gives two uppercase hex digits, so bytes 0x0a and 0xff give "0AFF".
  for (const std::uint8_t byte : id) hex += QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper();
  return hex;
}

}  // namespace

CBackupsDlg::CBackupsDlg(const AppFiles& files, const CVoicePackage& voices,
                         std::optional<std::filesystem::path> folder, QWidget* parent)
    : QDialog(parent), files_(files), folder_(std::move(folder)) {
  BuildFromTemplate(this, dialog_id::kBackups);
  QTreeWidget& list = List();

  // Without a folder nothing is read from disk.
  const std::vector<backup::Entry> entries = folder_ ? backup::List(files_, *folder_) : std::vector<backup::Entry>{};
  for (const backup::Entry& entry : entries) {
    QStringList cells(kColumnCount);
    cells[kTimeColumn] = ToQString(backup::TimeText(entry.name));
    cells[kModelColumn] = ToQString(entry.model);
    cells[kChannelsColumn] = QString::number(entry.usedChannels);
    cells[kVoiceColumn] = VoicePackageText(voices, entry.voiceId);
    auto* item = new QTreeWidgetItem(&list, cells);
    // OnOpen reads this path back from the current row.
    item->setData(kTimeColumn, Qt::UserRole, QString::fromStdString(entry.path.string()));
    item->setToolTip(kTimeColumn, QString::fromStdString(entry.path.string()));
  }
  // The first row is selected, so Open works at once.
  if (list.topLevelItemCount() > 0) list.setCurrentItem(list.topLevelItem(0));
  Control<QLabel>(this, kFolderId)->setTextInteractionFlags(Qt::TextSelectableByMouse);
  ApplyWindowTexts(this, dialog_id::kBackups, files_, [this] { ShowOwnTexts(); });

  auto* open = Control<QPushButton>(this, kIdOk);
  open->setEnabled(!entries.empty());
  connect(open, &QPushButton::clicked, this, &CBackupsDlg::OnOpen);
  // Activating a row, by double-click or Enter, acts like Open.
  connect(&list, &QTreeWidget::itemActivated, this, &CBackupsDlg::OnOpen);
  connect(Control<QPushButton>(this, kIdCancel), &QPushButton::clicked, this, &QDialog::reject);
  auto* openFolder = Control<QPushButton>(this, kOpenFolderId);
  // OnOpenFolder dereferences folder_, so its button must stay disabled without one.
  openFolder->setEnabled(folder_.has_value());
  connect(openFolder, &QPushButton::clicked, this, &CBackupsDlg::OnOpenFolder);
}

void CBackupsDlg::ShowOwnTexts() {
  const LanguageTexts texts = files_.Texts();
  QTreeWidget& list = List();
  QStringList headers(kColumnCount);
  headers[kTimeColumn] = ToQString(texts.GetText("IDS_BACKUP_TIME"));
  headers[kModelColumn] = ToQString(texts.GetText("IDS_BACKUP_MODEL"));
  headers[kChannelsColumn] = ToQString(texts.GetText("IDS_BACKUP_CHANNELS"));
  headers[kVoiceColumn] = ToQString(texts.GetText("IDS_BACKUP_VOICE"));
  list.setHeaderLabels(headers);
  // Columns are sized after the headers are set, so both headers and cells fit.
  for (int column = 0; column < kColumnCount; ++column) list.resizeColumnToContents(column);

  const QString folderText = QString::fromStdString(folder_ ? folder_->string() : std::string());
  Control<QLabel>(this, kFolderId)
      ->setText(list.topLevelItemCount() == 0 ? ToQString(texts.GetText("IDS_BACKUP_NONE")) + QLatin1Char(' ') + folderText
                                              : folderText);
  // The text under the list describes it, for a screen reader on the list.
  list.setAccessibleDescription(Control<QLabel>(this, kFolderId)->text());
  Control<QPushButton>(this, kIdOk)->setText(ToQString(texts.GetText("IDS_BACKUP_OPEN")));
  Control<QPushButton>(this, kIdCancel)->setText(ToQString(texts.GetText("IDS_COMPARE_CLOSE")));
}

QTreeWidget& CBackupsDlg::List() const { return *Control<QTreeWidget>(this, kListId); }

void CBackupsDlg::OnOpen() {
  const QTreeWidgetItem* item = List().currentItem();
  // With no current row, nothing is chosen and the dialog stays open.
  if (item == nullptr) return;
  chosen_ = item->data(kTimeColumn, Qt::UserRole).toString().toStdString();
  accept();
}

void CBackupsDlg::OnOpenFolder() {
  // Made when missing, so that the file manager has a folder to show before the first backup.
  int error = 0;
  // A nonzero result from MakeFolders counts as failure, and errno is kept for the message.
  if (file_io::MakeFolders(*folder_)) error = errno;
  // If the desktop cannot open the folder, the message is shown with error 0.
  if (error == 0 && QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(folder_->string())))) return;
  ShowFileError(this, files_, FileError{"IDS_BACKUP_NOFOLDER", *folder_, error});
}
