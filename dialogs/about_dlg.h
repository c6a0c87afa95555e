#pragma once
// CAboutDlg: the About box, the program's picture and three lines about it, from the
// language file.

#include <QDialog>

class AppFiles;

class CAboutDlg : public QDialog {
  Q_OBJECT

 public:
  // The line that names the version.
  static constexpr int kVersionLine = 1405;

  CAboutDlg(const AppFiles& files, QWidget* parent = nullptr);
};
