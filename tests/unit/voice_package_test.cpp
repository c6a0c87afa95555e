// The voice package catalogue and the loading of a package's voice data.
#include <gtest/gtest.h>

#include <algorithm>

#include "link/voice_package.h"
#include "tests/unit/test_support.h"

namespace {

// Builds a whole package file: kFileSize bytes of FF, NUL-terminated names at kFirstName and, if
// given, kSecondName, a 16-byte identifier of fifteen zeros then idByte, and 0x42 at kVoiceData.
std::string Package(const std::string& first, const std::string& second, std::uint8_t idByte) {
  std::string content(CVoicePackage::kFileSize, '\xFF');
  content.replace(CVoicePackage::kFirstName, first.size() + 1, first + '\0');
  if (!second.empty()) content.replace(CVoicePackage::kSecondName, second.size() + 1, second + '\0');
  // Only the last identifier byte differs between packages, so the tests look packages up with an
  // array that sets byte 15 alone.
  content.replace(CVoicePackage::kIdentifier, 16, std::string(15, '\0') + static_cast<char>(idByte));
  content[CVoicePackage::kVoiceData] = 0x42;
  return content;
}

TEST(VoicePackage, ListsPackagesInFileNameOrderWithBothNames) {
  test::TempDir folder;
  folder.Write("b-chinese.enc", Package("Chinese", "中文", 2));
  folder.Write("a-english.enc", Package("English", "", 1));
  std::string unnamed = Package("x", "", 3);
  // Writing FF over the first two name bytes makes the package nameless; the test expects that
  // name to read as empty.
  unnamed[CVoicePackage::kFirstName + 1] = '\xFF';
  unnamed[CVoicePackage::kFirstName] = '\xFF';
  folder.Write("c-unnamed.enc", unnamed);
  // The text file is not counted: the three .enc files are the only packages listed.
  folder.Write("notes.txt", "not a package");

  CVoicePackage packages(folder.Path());
  ASSERT_EQ(packages.Count(), 3u);
  // Packages are ordered by file name, not by the order they were written, and each name carries a
  // leading slash.
  EXPECT_EQ(packages.FileNames(), (std::vector<std::string>{"/a-english.enc", "/b-chinese.enc", "/c-unnamed.enc"}));
  EXPECT_EQ(packages.SecondNames()[1], "中文");
  packages.ResetNames();
  EXPECT_EQ(packages.NextName(), "English");
  EXPECT_EQ(packages.NextName(), "Chinese");
  // The next call past the last package also gives an empty string, so an empty name and the end
  // of the list look alike.
  EXPECT_EQ(packages.NextName(), "");  // a name starting FF FF is empty
  EXPECT_EQ(packages.NextName(), "");  // the end of the list

  std::array<std::uint8_t, 16> id{};
  id[15] = 3;
  // A match returns the package's index and selects it, as the next line shows.
  EXPECT_EQ(packages.FindById(id), 2);
  EXPECT_EQ(packages.SelectedFileName(), "/c-unnamed.enc");
  id[15] = 9;
  EXPECT_EQ(packages.FindById(id), -1);
  // After a failed search the selected index is 0, not the 2 chosen before.
  EXPECT_EQ(packages.SelectedIndex(), 0u);
}

TEST(VoicePackage, TheLanguageListOfAnotherConfigurationLeavesThePackageAWriteSends) {
  test::TempDir folder;
  folder.Write("a-english.enc", Package("English", "", 1));
  folder.Write("b-chinese.enc", Package("Chinese", "", 2));
  CVoicePackage packages(folder.Path());
  std::array<std::uint8_t, 16> mine{};
  mine[15] = 2;
  std::array<std::uint8_t, 16> other{};
  other[15] = 1;
  // The document's own identifier finds the Chinese package at index 1, and selects it.
  EXPECT_EQ(SpeechLanguagesOf(packages, mine).selected, 1);
  // Listing for another identifier marks its match (English, index 0) as selected, yet the package
  // a write sends stays the document's own.
  const function_page::SpeechLanguages listed = SpeechLanguageList(packages, other);
  EXPECT_EQ(listed.names, (std::vector<std::string>{"English", "Chinese"}));
  EXPECT_EQ(listed.selected, 0);
  EXPECT_EQ(packages.SelectedFileName(), "/b-chinese.enc");  // still the document's own
}

TEST(VoicePackage, NoPackagesGiveEmptyListsAndNoFileName) {
  test::TempDir folder;
  CVoicePackage packages(folder.Path());
  // An empty folder lists nothing, finds no identifier and has no selected file name.
  EXPECT_EQ(packages.Count(), 0u);
  std::array<std::uint8_t, 16> id{};
  EXPECT_EQ(packages.FindById(id), -1);
  EXPECT_EQ(packages.SelectedFileName(), "");
}

TEST(VoicePackage, VoiceDataFillsTheUpperBufferAndAShortFileLeavesFF) {
  test::TempDir folder;
  // The file holds 0x400 zero bytes and then 0x100 bytes of 0x33, so the voice data runs from file
  // offset 0x400 to 0x4FF.
  const auto file = folder.Write("short.enc", std::string(0x0400, '\x00') + std::string(0x100, '\x33'));
  std::array<std::uint8_t, CVoicePackage::kFileSize> buffer{};
  // The buffer starts as zeros, so buffer[0] staying 0 shows that nothing below 0x400 is copied.
  ASSERT_TRUE(LoadVoiceData(file, buffer));
  EXPECT_EQ(buffer[0], 0x00);  // the image part is not touched
  EXPECT_EQ(buffer[0x0400], 0x33);
  EXPECT_EQ(buffer[0x04FF], 0x33);
  EXPECT_TRUE(std::all_of(buffer.begin() + 0x0500, buffer.end(), [](std::uint8_t b) { return b == 0xFF; }));
  // A file that ends before the voice data leaves the whole voice area erased.
  ASSERT_TRUE(LoadVoiceData(folder.Write("tiny.enc", std::string(0x10, '\x33')), buffer));
  // Loading succeeds even though the file ends inside the image part; the whole voice area is
  // filled with FF.
  EXPECT_TRUE(std::all_of(buffer.begin() + 0x0400, buffer.end(), [](std::uint8_t b) { return b == 0xFF; }));
  // A file that does not exist makes loading fail.
  EXPECT_FALSE(LoadVoiceData(folder / "missing.enc", buffer));
}

}  // namespace
