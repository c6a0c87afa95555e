/*
 * Builds the About box from its dialog template and locks it at the template's size. It then
 * applies the language texts, and their callback puts the program's version into the version line
 * where its text says "%1".
 */
#include "dialogs/about_dlg.h"

#include <QLabel>
#include <QPushButton>

#include "settings/version.h"
#include "ui/dialog_template.h"
#include "ui/language.h"
#include "ui/qt_text.h"

CAboutDlg::CAboutDlg(const AppFiles& files, QWidget* parent) : QDialog(parent) {
  BuildFromTemplate(this, dialog_id::kAbout);
  setFixedSize(size());
  ApplyWindowTexts(this, dialog_id::kAbout, files, [this] {
    // The version line names the program's own version where its text says "%1".
    auto* version = Control<QLabel>(this, kVersionLine);
    version->setText(version->text().replace(QStringLiteral("%1"), ToQString(kCorvaneVersion)));
  });
  connect(Control<QPushButton>(this, kIdOk), &QPushButton::clicked, this, &QDialog::accept);
}
