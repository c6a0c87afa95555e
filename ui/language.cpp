#include "ui/language.h"

#include <QApplication>
#include <QEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>
#include <QWidget>
#include <optional>
#include <utility>

#include "settings/app_files.h"
#include "ui/dialog_template.h"
#include "ui/qt_text.h"

namespace {

// Keeps a window's texts in the language in use: applied at once, and again when the
// window hears of a language change.
class WindowTexts final : public QObject {
 public:
  WindowTexts(QWidget& window, int templateId, const AppFiles& files, std::function<void()> ownTexts)
      : QObject(&window), window_(window), templateId_(templateId), files_(files), ownTexts_(std::move(ownTexts)) {
    Apply();
    window_.installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &window_ && event->type() == QEvent::LanguageChange) Apply();
    return false;
  }

 private:
  void Apply() {
    ApplyDialogTexts(&window_, templateId_, files_);
    if (ownTexts_) ownTexts_();
  }

  QWidget& window_;
  const int templateId_;
  const AppFiles& files_;
  const std::function<void()> ownTexts_;
};

// The toolkit's texts that its own translations lack (the file dialog's "Folder"),
// from the language file; consulted after the toolkit's translations.
class LanguageFileTranslator final : public QTranslator {
 public:
  LanguageFileTranslator(const AppFiles& files, QObject* parent) : QTranslator(parent), files_(files) {}

  QString translate(const char* context, const char* sourceText, const char* /*disambiguation*/,
                    int /*n*/) const override {
    if (context == nullptr || sourceText == nullptr) return {};
    const std::optional<std::string> text = files_.Texts().ToolkitText(context, sourceText);
    return text ? ToQString(*text) : QString();
  }
  bool isEmpty() const override { return false; }

 private:
  const AppFiles files_;  // a copy: the translator may outlive the program's own
};

// The translators now installed; owned by the application object.
QPointer<QTranslator>& InstalledTranslator() {
  static QPointer<QTranslator> translator;
  return translator;
}
QPointer<QTranslator>& InstalledFileTranslator() {
  static QPointer<QTranslator> translator;
  return translator;
}

}  // namespace

void ApplyWindowTexts(QWidget* window, int templateId, const AppFiles& files, std::function<void()> ownTexts) {
  new WindowTexts(*window, templateId, files, std::move(ownTexts));
}

void UseLanguageOfFiles(const AppFiles& files) {
  const std::string localeName = files.Texts().LocaleName();
  const QLocale locale = localeName.empty() ? QLocale::system() : QLocale(ToQString(localeName));
  QLocale::setDefault(locale);

  QPointer<QTranslator>& installed = InstalledTranslator();
  if (installed) {
    QCoreApplication::removeTranslator(installed);
    delete installed;
  }
  // Installed first, so that the toolkit's own translations are asked before it; it
  // follows whichever language file `files` names now.
  QPointer<QTranslator>& fromFile = InstalledFileTranslator();
  if (fromFile) {
    QCoreApplication::removeTranslator(fromFile);
    delete fromFile;
  }
  fromFile = new LanguageFileTranslator(files, QCoreApplication::instance());
  QCoreApplication::installTranslator(fromFile);
  auto* translator = new QTranslator(QCoreApplication::instance());
  // Finds qtbase_zh_CN.qm, else qtbase_zh.qm, ... in the folder the toolkit's package fills.
  if (translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QCoreApplication::installTranslator(translator);
    installed = translator;
  } else {
    delete translator;
  }
  // Also when no translations changed (a language without them): the windows' own
  // captions come from the language file.
  QEvent changed(QEvent::LanguageChange);
  QCoreApplication::sendEvent(QCoreApplication::instance(), &changed);
}
