// The resources of WatchSaver.scr (named by WS_SCR), read as Windows reads them: the name
// that the Screen Saver settings list shows, the program's icon, the version information and
// the manifest.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Loads the saver afresh for each test and maps it as data, so its resources can be read without
// running any of its code.
class ScrResources : public testing::Test {
 protected:
  // A failed ASSERT here makes GoogleTest skip the test's body but still call TearDown, which
  // therefore checks module_ for null.
  void SetUp() override {
    const char* path = std::getenv("WS_SCR");
    ASSERT_NE(path, nullptr) << "WS_SCR names no file";
    module_ =
        LoadLibraryExA(path, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(module_, nullptr) << "cannot load " << path << " (error " << GetLastError() << ")";
  }
  void TearDown() override {
    if (module_) FreeLibrary(module_);
  }

  // A resource's bytes; empty when there is none.
  std::vector<uint8_t> Bytes(LPCWSTR type, LPCWSTR name) const {
    // FindResourceW takes the name before the type, the reverse of this method's own parameters.
    HRSRC found = FindResourceW(module_, name, type);
    if (!found) return {};
    HGLOBAL loaded = LoadResource(module_, found);
    // The pointer leads into the mapped module and needs no freeing, but it dies with FreeLibrary;
    // the bytes are copied out so that the result does not depend on it.
    const auto* p = static_cast<const uint8_t*>(LockResource(loaded));
    return p ? std::vector<uint8_t>(p, p + SizeofResource(module_, found)) : std::vector<uint8_t>{};
  }

  HMODULE module_ = nullptr;
};

// Little-endian, as resources store numbers: the bytes 0x20, 0x00 give 32. at() throws past the
// end, so a resource cut short fails the test instead of reading beyond it.
uint16_t U16(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint16_t>(b.at(at) | b.at(at + 1) << 8);
}

TEST_F(ScrResources, StringOneIsTheNameInTheSettingsList) {
  wchar_t text[64] = {};
  // LoadStringW returns the number of characters copied, 0 when the string does not exist.
  ASSERT_GT(LoadStringW(module_, 1, text, 64), 0);
  EXPECT_STREQ(text, L"Watch Saver");
}

// The program's icon, the stored window's watch drawn in full colour: the five sizes Windows
// shows, each 32 bits a pixel, and each one Windows loads at its size, transparent beside the
// watch and opaque over its dial.
TEST_F(ScrResources, TheIconHoldsEverySizeInFullColour) {
  // An icon group is a 6-byte header with the image count at offset 4, then one 14-byte entry per
  // image. The third entry starts at 6 + 14 * 2 = 34 and its bit depth is at 40. The entries must
  // stand in the order of sizes below.
  const std::vector<uint8_t> group = Bytes(RT_GROUP_ICON, MAKEINTRESOURCEW(100));
  ASSERT_GE(group.size(), 6u) << "no icon group 100";
  const int sizes[] = {16, 24, 32, 48, 256};
  ASSERT_EQ(U16(group, 4), std::size(sizes));
  for (size_t i = 0; i < std::size(sizes); ++i) {
    const int n = sizes[i];
    SCOPED_TRACE("size " + std::to_string(n));
    const size_t entry = 6 + 14 * i;
    // The width has a single byte, so 256 is stored as 0.
    EXPECT_EQ(group[entry], n == 256 ? 0 : n);
    EXPECT_EQ(U16(group, entry + 6), 32);  // bits per pixel
    // Without LR_SHARED the icon belongs to the caller, hence DestroyIcon at the end of the loop.
    HICON icon = static_cast<HICON>(
        LoadImageW(module_, MAKEINTRESOURCEW(100), IMAGE_ICON, n, n, LR_DEFAULTCOLOR));
    ASSERT_NE(icon, nullptr);
    ICONINFO info{};
    // GetIconInfo hands out new colour and mask bitmaps, which the caller must delete separately
    // from the icon.
    ASSERT_TRUE(GetIconInfo(icon, &info));
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof bmi.bmiHeader;
    bmi.bmiHeader.biWidth = n;
    bmi.bmiHeader.biHeight = -n;  // top-down
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    std::vector<uint32_t> pixels(static_cast<size_t>(n) * n);
    HDC dc = GetDC(nullptr);
    EXPECT_EQ(
        GetDIBits(dc, info.hbmColor, 0, static_cast<UINT>(n), pixels.data(), &bmi, DIB_RGB_COLORS),
        n);
    ReleaseDC(nullptr, dc);
    const auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y) * n + x]; };
    // The top byte is alpha. At size 16 the two points are (0, 8) and (6, 9); at 256 they are (0,
    // 128) and (102, 153).
    EXPECT_EQ(at(0, n / 2) >> 24, 0u);                // beside the watch
    EXPECT_EQ(at(n * 2 / 5, n * 3 / 5) >> 24, 255u);  // the dial
    // The red channel, above 200 because the dial is light.
    EXPECT_GT(at(n * 2 / 5, n * 3 / 5) >> 16 & 0xFF, 200u);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    DestroyIcon(icon);
  }
}

TEST_F(ScrResources, TheManifestAsksForTheSystemsControlStyle) {
  const std::vector<uint8_t> manifest = Bytes(RT_MANIFEST, MAKEINTRESOURCEW(1));
  const std::string text(manifest.begin(), manifest.end());
  // The manifest is compared as plain text, not parsed, so another order or spacing of the
  // attributes fails too.
  EXPECT_NE(text.find("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""),
            std::string::npos)
      << text;
}

TEST_F(ScrResources, TheManifestMakesTheProcessDpiAware) {
  const std::vector<uint8_t> manifest = Bytes(RT_MANIFEST, MAKEINTRESOURCEW(1));
  const std::string text(manifest.begin(), manifest.end());
  EXPECT_NE(
      text.find(
          "<dpiAware "
          "xmlns=\"http://schemas.microsoft.com/SMI/2005/WindowsSettings\">true/pm</dpiAware>"),
      std::string::npos)
      << text;
  // The leading bracket requires PerMonitorV2 to come first in its element; other values may
  // follow it.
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
    // VerQueryValueW sets value to point into copy rather than allocating, so copy must outlive
    // every use of it and nothing is freed.
    ASSERT_TRUE(VerQueryValueW(copy.data(), c.key, reinterpret_cast<void**>(&value), &length))
        << c.key;
    EXPECT_STREQ(value, c.value);
  }
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  // The path of a lone backslash selects the fixed, language-independent block instead of a
  // string.
  ASSERT_TRUE(VerQueryValueW(copy.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
  // A screen saver is an ordinary executable under another extension, so its type is application,
  // not library.
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
}

}  // namespace
