// The version resource of Kivbcd.dll as Windows reads it (the Details tab of
// the file's properties): the numbers and strings of the header's version.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "kivbcd.h"

namespace kivbcd::testing {
namespace {

class VersionResource : public ::testing::Test {
protected:
    void SetUp() override {
        DWORD ignored = 0;
        const DWORD size = GetFileVersionInfoSizeA("Kivbcd.dll", &ignored);
        ASSERT_GT(size, 0u) << "no version resource, error " << GetLastError();
        info_.resize(size);
        ASSERT_NE(GetFileVersionInfoA("Kivbcd.dll", 0, size, info_.data()), FALSE);
    }

    // The string value of the US English, Unicode table; "" when missing.
    std::string String(const char* name) {
        void* value = nullptr;
        UINT length = 0;
        const std::string path = std::string("\\StringFileInfo\\040904b0\\") + name;
        if (!VerQueryValueA(info_.data(), path.c_str(), &value, &length) || length == 0) {
            return "";
        }
        return std::string(static_cast<const char*>(value));
    }

    std::vector<char> info_;
};

TEST_F(VersionResource, NumbersAreTheHeadersVersion) {
    void* value = nullptr;
    UINT length = 0;
    ASSERT_NE(VerQueryValueA(info_.data(), "\\", &value, &length), FALSE);
    ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    const DWORD ms = MAKELONG(KIVBCD_VERSION_MINOR, KIVBCD_VERSION_MAJOR);
    const DWORD ls = MAKELONG(0, KIVBCD_VERSION_PATCH);
    EXPECT_EQ(fixed->dwFileVersionMS, ms);
    EXPECT_EQ(fixed->dwFileVersionLS, ls);
    EXPECT_EQ(fixed->dwProductVersionMS, ms);
    EXPECT_EQ(fixed->dwProductVersionLS, ls);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_DLL));
}

TEST_F(VersionResource, StringsNameTheLibraryItsVersionAndBitness) {
    const std::string version = std::to_string(KIVBCD_VERSION_MAJOR) + "." +
                                std::to_string(KIVBCD_VERSION_MINOR) + "." +
                                std::to_string(KIVBCD_VERSION_PATCH);
    const std::string bits = sizeof(void*) == 8 ? "64-bit" : "32-bit";
    EXPECT_EQ(String("FileVersion"), version);
    EXPECT_EQ(String("ProductVersion"), version);
    EXPECT_EQ(String("ProductName"), "Kivbcd");
    EXPECT_EQ(String("OriginalFilename"), "Kivbcd.dll");
    EXPECT_EQ(String("FileDescription"), "Kivbcd barcode library (" + bits + ")");
    EXPECT_NE(String("LegalCopyright").find("MIT"), std::string::npos);
}

}  // namespace
}  // namespace kivbcd::testing
