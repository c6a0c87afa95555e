#include "dialogs/compare_dlg.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "settings/app_files.h"
#include "ui/language.h"
#include "ui/qt_text.h"

CCompareDlg::CCompareDlg(const AppFiles& files, const std::vector<config_dump::Difference>& differences,
                         const std::string& otherName, QWidget* parent)
    : QDialog(parent), table_(new QTableWidget(static_cast<int>(differences.size()), 3, this)) {
  const LanguageTexts texts = files.Texts();
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  // The arrows move between the rows; Tab goes on to the Close button, as in every window.
  table_->setTabKeyNavigation(false);
  table_->verticalHeader()->hide();
  for (int row = 0; row < table_->rowCount(); ++row) {
    const config_dump::Difference& difference = differences[static_cast<std::size_t>(row)];
    const std::string cells[] = {config_dump::Name({difference.key, {}, false}, texts), difference.first,
                                 difference.second};
    for (int column = 0; column < 3; ++column) {
      auto* item = new QTableWidgetItem(ToQString(cells[column]));
      // The key says which control a name stands for, also where two languages are in use.
      item->setToolTip(QString::fromStdString(difference.key));
      table_->setItem(row, column, item);
    }
  }

  auto* close = new QPushButton(this);
  close->setDefault(true);
  ApplyWindowTexts(this, kNoTemplate, files, [this, &files, other = ToQString(otherName), close] {
    const LanguageTexts texts = files.Texts();
    setWindowTitle(ToQString(texts.GetText("IDS_COMPARE_TITLE")));
    table_->setAccessibleName(windowTitle());  // the window's one table: what it compares
    table_->setHorizontalHeaderLabels(
        {ToQString(texts.GetText("IDS_COMPARE_SETTING")), ToQString(texts.GetText("IDS_COMPARE_THIS")), other});
    close->setText(ToQString(texts.GetText("IDS_COMPARE_CLOSE")));
  });
  // Both files' values stay in view, however long one of them is (an embedded message):
  // the two value columns share the width, and long values wrap.
  QHeaderView* header = table_->horizontalHeader();
  header->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  header->setSectionResizeMode(1, QHeaderView::Stretch);
  header->setSectionResizeMode(2, QHeaderView::Stretch);
  table_->setWordWrap(true);
  table_->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(table_);
  layout->addWidget(close, 0, Qt::AlignRight);
  resize(640, 420);
}
