/*
 * Holds the main window's menu bar, toolbar and accelerator table as constexpr arrays and hands
 * them out as spans through three functions. Each menu is an array of MenuItem. An empty
 * MenuItem{} has id 0 and is a separator. kRecentFilePlace and kLanguageMenuPlace mark where the
 * recent-file entries and the Language submenu go. kMenus refers to the item arrays through spans,
 * which is valid because the arrays have static storage.
 */
#include "res/main_resources.h"

#include <array>

namespace {

using namespace command;

// The text after a tab only shows a key; what binds it is kAccelerators, so the two are kept in
// step by hand. The recent-file placeholder has no caption or key because its entries come from
// the recent-file list.
constexpr std::array kFileItems{
    MenuItem{kFileNew, "&New\tCtrl+N", "MENU_FILE_NEW"},
    MenuItem{kFileOpen, "&Open...\tCtrl+O", "MENU_FILE_OPEN"},
    MenuItem{kFileSave, "&Save\tCtrl+S", "MENU_FILE_SAVE"},
    MenuItem{kFileSaveAs, "Save &As...", "MENU_FILE_SAVE_AS"},
    MenuItem{kFileCompare, "Co&mpare With...", "MENU_FILE_COMPARE"},
    MenuItem{kFileBackups, "Radio &Backups...", "MENU_FILE_BACKUPS"},
    MenuItem{},
    MenuItem{kFilePrint, "&Print...\tCtrl+P", "MENU_FILE_PRINT"},
    MenuItem{kFilePrintPreview, "Print Pre&view\tCtrl+V", "MENU_FILE_PRINT_PREVIEW"},
    MenuItem{kFilePrintSetup, "P&rint Setup...", "MENU_FILE_PRINT_SETUP"},
    MenuItem{kFileExportPdf, "&Export PDF...", "MENU_FILE_EXPORT_PDF"},
    MenuItem{},
    MenuItem{kFileImportCsv, "&Import Channels...", "MENU_FILE_IMPORT_CSV"},
    MenuItem{kFileExportCsv, "Export &Channels...", "MENU_FILE_EXPORT_CSV"},
    MenuItem{},
    MenuItem{kRecentFilePlace, "", ""},
    MenuItem{},
    MenuItem{kAppExit, "E&xit\tCtrl+Q", "MENU_APP_EXIT"},
};

constexpr std::array kEditItems{
    MenuItem{kEditUndo, "&Undo\tCtrl+Z", "MENU_EDIT_UNDO"},
    MenuItem{kEditRedo, "&Redo\tCtrl+Y", "MENU_EDIT_REDO"},
};

constexpr std::array kProgramItems{
    MenuItem{kProgramRead, "&Read from Radio\tCtrl+R", "MENU_PROGRAM_READ"},
    MenuItem{kProgramWrite, "&Write to Radio\tCtrl+W", "MENU_PROGRAM_WRITE"},
    MenuItem{},
    MenuItem{kProgramTest, "&Test Mode", "MENU_PROGRAM_TEST"},
};

// Unlike the recent-file placeholder, the Language placeholder carries a caption and key, because
// it is the title of a submenu.
constexpr std::array kSetupItems{
    MenuItem{kSetupPort, "&Communication Port...", "MENU_SETUP_PORT"},
    MenuItem{kRadioPassword, "Radio &Password...", "MENU_SETUP_PASSWORD"},
    MenuItem{},
    MenuItem{kLanguageMenuPlace, "&Language", "MENU_SETUP_LANGUAGE"},
};

constexpr std::array kHelpItems{
    MenuItem{kHelp, "&Help\tCtrl+H", "MENU_HELP_HELP"},
    MenuItem{},
    MenuItem{kAppAbout, "&About Corvane...\tCtrl+A", "MENU_APP_ABOUT"},
};

// Menu-bar order follows this array. Each captionKey is looked up in the language file, and the
// template caption stays when that lookup gives nothing.
constexpr std::array kMenus{
    MenuTemplate{"&File", "MENU_FILE", kFileItems},
    MenuTemplate{"&Edit", "MENU_EDIT", kEditItems},
    MenuTemplate{"&Program", "MENU_PROGRAM", kProgramItems},
    MenuTemplate{"&Setup", "MENU_SETUP", kSetupItems},
    MenuTemplate{"&Help", "MENU_HELP", kHelpItems},
};

// Ten slots, three of them separators (0), so seven buttons.
constexpr std::array kToolbar{kFileNew, kFileOpen, kFileSave, 0, kProgramRead, kProgramWrite, 0, kFilePrint, 0, kHelp};

// Each entry is Ctrl plus an uppercase letter; the third field adds Shift. Redo is reached both by
// Ctrl+Y and Ctrl+Shift+Z, and Exit both by Ctrl+X and Ctrl+Q.
constexpr std::array kAccelerators{
    Accelerator{'A', kAppAbout},  Accelerator{'H', kHelp},          Accelerator{'N', kFileNew},
    Accelerator{'O', kFileOpen},  Accelerator{'P', kFilePrint},     Accelerator{'R', kProgramRead},
    Accelerator{'S', kFileSave},  Accelerator{'V', kFilePrintPreview}, Accelerator{'W', kProgramWrite},
    Accelerator{'X', kAppExit},   Accelerator{'Y', kEditRedo},     Accelerator{'Z', kEditUndo},
    Accelerator{'Z', kEditRedo, true}, Accelerator{'Q', kAppExit},
};

}  // namespace

// The spans view static constexpr arrays, so they stay valid for the whole run.
std::span<const MenuTemplate> MainMenu() { return kMenus; }
std::span<const int> ToolbarButtons() { return kToolbar; }
std::span<const Accelerator> AcceleratorTable() { return kAccelerators; }
