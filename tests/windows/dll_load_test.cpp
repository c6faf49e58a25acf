// Kivbcd.dll as a caller that loads it at run time sees it: LoadLibraryA, the
// six functions found by their plain names, and the same answers as the
// static library that this program is linked with.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>

#include "kivbcd.h"
#include "windows_test_util.h"

namespace kivbcd::testing {
namespace {

// Google Test builds a new fixture for each test, so each one loads the DLL for itself and frees
// it afterwards. Pointers from Get hold only until TearDown.
class LoadedDll : public ::testing::Test {
protected:
    void SetUp() override {
        dll_ = LoadLibraryA("Kivbcd.dll");
        // A fatal failure here makes Google Test skip the test body, so the tests use dll_
        // unchecked. TearDown still runs, which is why it tests for null.
        ASSERT_NE(dll_, nullptr) << "LoadLibraryA failed, error " << GetLastError();
    }
    void TearDown() override {
        if (dll_ != nullptr) {
            EXPECT_NE(FreeLibrary(dll_), FALSE);
        }
    }

    // Fn is the function pointer type to return. A missing export is only recorded here, since the
    // ASSERT macros need a function returning void; null still comes back, and callers must assert
    // on it before the first call.
    template <typename Fn>
    Fn Get(const char* name) {
        const Fn fn = Export<Fn>(dll_, name);
        EXPECT_NE(fn, nullptr) << name;
        return fn;
    }

    HMODULE dll_ = nullptr;
};

TEST_F(LoadedDll, ExportsTheSixFunctionsUnderTheirPlainNamesOnly) {
    for (const ExportName& exported : kExports) {
        EXPECT_NE(GetProcAddress(dll_, exported.name), nullptr) << exported.name;
        EXPECT_EQ(GetProcAddress(dll_, exported.decorated), nullptr) << exported.decorated;
        // GetProcAddress matches the whole name exactly, so the form with a leading underscore
        // needs a lookup of its own.
        const std::string underscored = std::string("_") + exported.decorated;
        EXPECT_EQ(GetProcAddress(dll_, underscored.c_str()), nullptr) << underscored;
    }
    // The loader reaches the entry point through the image header, not the export table, so it
    // needs no exported name.
    EXPECT_EQ(GetProcAddress(dll_, "DllMain"), nullptr);
}

TEST_F(LoadedDll, CheckProtocolAgreesWithTheStaticLibrary) {
    const auto checkProtocol = Get<CheckProtocolFn>("Bcd_CheckProtocol");
    ASSERT_NE(checkProtocol, nullptr);
    // Agreement alone would also hold if both copies were wrong alike; the sum of the DLL's
    // answers over the whole range pins the total as well.
    int known = 0;
    for (int32_t protocol = -300; protocol <= 300; ++protocol) {
        EXPECT_EQ(checkProtocol(protocol), Bcd_CheckProtocol(protocol)) << protocol;
        known += checkProtocol(protocol);
    }
    EXPECT_EQ(known, 20);
}

TEST_F(LoadedDll, LimitsLengthsAndControlParamsAgreeWithTheStaticLibrary) {
    const auto getLimit = Get<GetProtocolLimitFn>("Bcd_GetProtocolLimit");
    const auto checkLength = Get<CheckDataLengthFn>("Bcd_CheckDataLength");
    const auto getParam = Get<GetControlParamFn>("Bcd_GetControlParam");
    ASSERT_TRUE(getLimit != nullptr && checkLength != nullptr && getParam != nullptr);
    for (int32_t protocol = -2; protocol <= 142; ++protocol) {
        // Both sides start from the same -1, so limits that a call leaves unwritten still compare
        // equal, and a value written by one side alone shows up.
        int32_t dllMin = -1, dllMax = -1, libMin = -1, libMax = -1;
        EXPECT_EQ(getLimit(protocol, &dllMin, &dllMax), Bcd_GetProtocolLimit(protocol, &libMin, &libMax))
            << protocol;
        EXPECT_EQ(dllMin, libMin) << protocol;
        EXPECT_EQ(dllMax, libMax) << protocol;
        for (int32_t length = -1; length <= 93; ++length) {
            EXPECT_EQ(checkLength(protocol, length), Bcd_CheckDataLength(protocol, length))
                << protocol << " " << length;
        }
        // Zeroed for the same reason: memcmp compares the whole struct, including fields that a
        // call may not have set.
        BcdControlParam dllParam{}, libParam{};
        EXPECT_EQ(getParam(protocol, &dllParam), Bcd_GetControlParam(protocol, &libParam))
            << protocol;
        EXPECT_EQ(std::memcmp(&dllParam, &libParam, sizeof dllParam), 0) << protocol;
    }
}

TEST_F(LoadedDll, CheckDataAgreesWithTheStaticLibrary) {
    const auto checkData = Get<CheckDataFn>("Bcd_CheckData");
    ASSERT_NE(checkData, nullptr);
    // Literals are split after a hex escape because the escape would otherwise take in following
    // hex digits, as the A12 of "A12B" after \xD5.
    const std::string inputs[] = {
        "",        "abc-12",        "AB#C",           ">AB<",        "400638133393",
        "a123b",   "A12B3",         "\xD5" "A12B" "\xD6", "a<b",    "12\x82\xA0" "3",
        "\xB0\xD0\xD1\x7F\x1F",     "12345",          "1234567890123456789012345678901",
    };
    for (int32_t protocol = -1; protocol <= 13; ++protocol) {
        for (const std::string& input : inputs) {
            for (int32_t checkLength = 0; checkLength <= 1; ++checkLength) {
                for (int32_t markerStyle = 0; markerStyle <= 1; ++markerStyle) {
                    // No expected text is written down: high bytes are judged by the process's
                    // ANSI code page, which both copies share, so the two must agree whatever it
                    // is.
                    const Checked dll = CheckWith(checkData, protocol, input, checkLength, markerStyle);
                    const Checked lib = CheckWith(Bcd_CheckData, protocol, input, checkLength, markerStyle);
                    EXPECT_EQ(dll.result, lib.result) << protocol << " \"" << input << "\"";
                    EXPECT_EQ(dll.output, lib.output) << protocol << " \"" << input << "\"";
                }
            }
        }
    }
}

TEST_F(LoadedDll, GetBarcodeWritesTheSameRecordAsTheStaticLibrary) {
    const auto getBarcode = Get<GetBarcodeFn>("Bcd_GetBarcode");
    ASSERT_NE(getBarcode, nullptr);
    struct Request {
        int16_t protocol;
        const char* data;
    };
    const Request requests[] = {
        {BCD_CODE39, "CODE 39"},      {BCD_ITF, "123456"},         {BCD_UPCA, "03600029145"},
        {BCD_UPCE, "0123456"},        {BCD_EAN13, "400638133393"}, {BCD_EAN8, "9638507"},
        {BCD_CODABAR, "A40156B"},     {BCD_CODE128, "Kivbcd 128"}, {BCD_EAN128, "\xD1" "0101234"},
        {BCD_POSTNET, "12345"},       {BCD_ITF_SUM, "12345"},      {BCD_EAN13_ADDON2, "40063813339312"},
        {BCD_EAN13_ADDON5, "40063813339312345"}, {BCD_EAN13 + BCD_COMPANION, "400638133393"},
        {BCD_POSTNET + BCD_COMPANION, "12345"},  {13, "1"},
    };
    for (const Request& request : requests) {
        for (int16_t widthIndex = 0; widthIndex <= 3; ++widthIndex) {
            BcdBarcode dll;
            // The data gets no terminator and is followed by 0xA5 bytes, so length alone marks its
            // end: "\xD1" "0101234" gives 8.
            std::memset(&dll, 0xA5, sizeof dll);
            dll.protocol = request.protocol;
            dll.widthIndex = widthIndex;
            dll.checkDigit = 1;
            dll.ratio = 2;
            dll.length = static_cast<int16_t>(std::strlen(request.data));
            std::memcpy(dll.data, request.data, static_cast<size_t>(dll.length));
            // Copied once the inputs are set but before either call, as rendering writes into the
            // record. Both then start from the same bytes, and the memcmp below also catches a
            // stray write outside the outputs.
            BcdBarcode lib = dll;
            EXPECT_EQ(getBarcode(&dll), Bcd_GetBarcode(&lib)) << request.protocol;
            EXPECT_EQ(std::memcmp(&dll, &lib, sizeof dll), 0) << request.protocol << " " << widthIndex;
        }
    }
    EXPECT_EQ(getBarcode(nullptr), 0);
}

}  // namespace
}  // namespace kivbcd::testing
