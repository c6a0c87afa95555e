#pragma once
// The language of the windows. Every window takes its captions from the language file
// through ApplyWindowTexts, and takes them again when the language changes while it is
// open (Setup > Language). The toolkit's own texts (the standard buttons of message
// boxes, the file and print dialogs) and the locale of dates and numbers follow the
// locale the language file names.

#include <functional>

class AppFiles;
class QWidget;

// The template id of a window that no template describes: all its texts are its own.
inline constexpr int kNoTemplate = 0;

// Gives `window` its icon, title and control captions from the language file
// (ApplyDialogTexts of `templateId`), then the texts no template id names, which
// `ownTexts` sets (a title the window chooses, column headers); and again each time the
// language changes while the window exists.
void ApplyWindowTexts(QWidget* window, int templateId, const AppFiles& files, std::function<void()> ownTexts = {});

// Loads the toolkit's translations for the locale of the language file in use (and the
// few toolkit texts they lack from the language file's section "Qt") and makes that
// locale the default, then tells every window that the language has changed.
void UseLanguageOfFiles(const AppFiles& files);
