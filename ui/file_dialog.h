#pragma once
// The Open and Save As file dialogs: data files, password files, PDF printouts, channel
// lists. Tests install an answerer that picks the file instead of the user.

#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

#include <QString>

class AppFiles;
class QWidget;

// A kind of file the dialogs offer: its name from the language file, the patterns of
// its file names (separated by blanks), and the extension given to a name typed without
// one in Save As ("": none).
struct FileType {
  std::string_view nameKey;
  std::string_view patterns;
  std::string_view suffix;
  bool operator==(const FileType&) const = default;
};
inline constexpr FileType kDataFiles{"IDS_FILTER_DATA", "*.vxp", "vxp"};
inline constexpr FileType kPdfFiles{"IDS_FILTER_PDF", "*.pdf", "pdf"};
inline constexpr FileType kCsvFiles{"IDS_FILTER_CSV", "*.csv", "csv"};
// Offered after the data files, so that a data file of another name can be opened.
inline constexpr FileType kAllFiles{"IDS_FILTER_ALL", "*", ""};

struct FileDialogCall {
  bool save = false;
  std::filesystem::path proposed;  // Save As: the name offered
  FileType type = kDataFiles;
};

// Returns the chosen file, or nullopt for Cancel.
using FileDialogAnswerer = std::function<std::optional<std::filesystem::path>(const FileDialogCall&)>;
void SetFileDialogAnswerer(FileDialogAnswerer answerer);

// Open (the file must exist) or Save As for the call's type of file; the data files'
// dialog also offers every file.
std::optional<std::filesystem::path> AskFileName(QWidget* parent, const AppFiles& files, const FileDialogCall& call);

// The filter the dialog shows for a type: "Radio Program Data Files (*.vxp)".
QString FileFilter(const AppFiles& files, const FileType& type);
