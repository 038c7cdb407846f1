// The resources of WatchSaver.scr (named by WS_SCR), read as Windows reads them: the name
// that the Screen Saver settings list shows, the icon of the stored window description (the
// same images, byte for byte), the version information and the DPI-aware manifest.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "saver/form_description.h"
#include "saver/saver_program.h"

namespace {

// Maps the screen saver file afresh for each test and hands out copies of its raw resources, which
// the tests compare with expected text or with the icon in the embedded form. SetUp must succeed
// before a test body runs, since every lookup goes through the module handle it stores. The icon
// test parses both icon directories with the little-endian readers below.
class ScrResources : public testing::Test {
 protected:
  void SetUp() override {
    const char* path = std::getenv("WS_SCR");
    ASSERT_NE(path, nullptr) << "WS_SCR names no file";
    // Loaded as data, the program's code is not run; the handle serves resource lookups only.
    module_ =
        LoadLibraryExA(path, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(module_, nullptr) << "cannot load " << path << " (error " << GetLastError() << ")";
  }
  void TearDown() override {
    // TearDown runs even after a failed assertion in SetUp, so the handle may still be null here.
    if (module_) FreeLibrary(module_);
  }

  // A resource's bytes; empty when there is none.
  std::vector<uint8_t> Bytes(LPCWSTR type, LPCWSTR name) const {
    HRSRC found = FindResourceW(module_, name, type);
    if (!found) return {};
    HGLOBAL loaded = LoadResource(module_, found);
    const auto* p = static_cast<const uint8_t*>(LockResource(loaded));
    // The locked pointer is good only while the module stays loaded, so the bytes are copied out.
    return p ? std::vector<uint8_t>(p, p + SizeofResource(module_, found)) : std::vector<uint8_t>{};
  }

  HMODULE module_ = nullptr;
};

// Low byte first: 34 12 reads as 0x1234. at() throws when the data is too short.
uint16_t U16(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint16_t>(b.at(at) | b.at(at + 1) << 8);
}
uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
  // The cast keeps a high half of 0x8000 or more from being shifted into the sign bit of an int.
  return U16(b, at) | static_cast<uint32_t>(U16(b, at + 2)) << 16;
}

TEST_F(ScrResources, StringOneIsTheNameInTheSettingsList) {
  wchar_t text[64] = {};
  ASSERT_GT(LoadStringW(module_, 1, text, 64), 0);
  EXPECT_STREQ(text, L"Watch Saver");
}

TEST_F(ScrResources, TheIconIsTheStoredWindowsIcon) {
  const std::vector<uint8_t> ico =
      ws::saver::ReadFormDescription(ws::saver::EmbeddedForm()).window.icon;
  ASSERT_GE(ico.size(), 6u);
  const std::vector<uint8_t> group = Bytes(RT_GROUP_ICON, MAKEINTRESOURCEW(100));
  ASSERT_GE(group.size(), 6u) << "no icon group 100";
  const uint16_t count = U16(ico, 4);
  ASSERT_EQ(U16(group, 4), count);
  ASSERT_EQ(count, 2);
  for (uint16_t i = 0; i < count; ++i) {
    SCOPED_TRACE("image " + std::to_string(i));
    // Both directories have a 6-byte header, but a file entry ends in a 4-byte offset and a group
    // entry in a 2-byte resource id, hence 16 against 14 bytes. Image 1 starts at 22 and at 20.
    const size_t file_entry = 6 + 16u * i, group_entry = 6 + 14u * i;
    // Width, height, colours, reserved, planes, bits per pixel and size agree.
    EXPECT_EQ(std::vector<uint8_t>(ico.begin() + file_entry, ico.begin() + file_entry + 12),
              std::vector<uint8_t>(group.begin() + group_entry, group.begin() + group_entry + 12));
    const uint32_t size = U32(ico, file_entry + 8), offset = U32(ico, file_entry + 12);
    ASSERT_LE(offset + size, ico.size());
    const std::vector<uint8_t> image =
        Bytes(RT_ICON, MAKEINTRESOURCEW(U16(group, group_entry + 12)));
    EXPECT_EQ(image, std::vector<uint8_t>(ico.begin() + offset, ico.begin() + offset + size));
  }
  EXPECT_EQ(ico[6], 32);   // 32 x 32 first
  // Byte 22 is 6 + 16, the width that opens the second entry.
  EXPECT_EQ(ico[22], 16);  // then 16 x 16
}

TEST_F(ScrResources, TheManifestMakesTheProcessDpiAware) {
  const std::vector<uint8_t> manifest = Bytes(RT_MANIFEST, MAKEINTRESOURCEW(1));
  // The manifest is searched as plain text, so a change of spacing or attribute order fails the
  // test. A missing manifest gives an empty string and fails too.
  const std::string text(manifest.begin(), manifest.end());
  EXPECT_NE(
      text.find(
          "<dpiAware "
          "xmlns=\"http://schemas.microsoft.com/SMI/2005/WindowsSettings\">true/pm</dpiAware>"),
      std::string::npos)
      << text;
  EXPECT_NE(text.find(">PerMonitorV2"), std::string::npos) << text;
}

TEST_F(ScrResources, TheVersionInformationNamesTheProgram) {
  const std::vector<uint8_t> version = Bytes(RT_VERSION, MAKEINTRESOURCEW(1));
  ASSERT_FALSE(version.empty());
  // VerQueryValue wants a writable copy.
  std::vector<uint8_t> copy = version;
  struct Case {
    const wchar_t* key;
    const wchar_t* value;
  };
  const Case cases[] = {
      {L"\\StringFileInfo\\040904B0\\FileDescription", L"Watch Saver"},
      {L"\\StringFileInfo\\040904B0\\ProductName", L"Watch Saver"},
      {L"\\StringFileInfo\\040904B0\\OriginalFilename", L"WatchSaver.scr"},
  };
  for (const Case& c : cases) {
    wchar_t* value = nullptr;
    UINT length = 0;
    // The returned pointer points into copy, which must outlive its use and is not freed
    // separately.
    ASSERT_TRUE(VerQueryValueW(copy.data(), c.key, reinterpret_cast<void**>(&value), &length))
        << c.key;
    EXPECT_STREQ(value, c.value);
  }
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  // The root block holds the fixed binary part, apart from the strings checked above.
  ASSERT_TRUE(VerQueryValueW(copy.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
}

}  // namespace
