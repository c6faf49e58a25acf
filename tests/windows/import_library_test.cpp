// A caller compiled against kivbcd.h and linked with the import library: its
// calls land in Kivbcd.dll, under the plain export names.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>

#include "kivbcd.h"
#include "windows_test_util.h"

namespace kivbcd::testing {
namespace {

// The address behind an imported function, as the loader bound it.
template <typename Fn>
void (*Bound(Fn fn))() {
    return reinterpret_cast<void (*)()>(fn);
}

TEST(ImportLibrary, BindsEveryFunctionToItsPlainExport) {
    const HMODULE dll = GetModuleHandleA("Kivbcd.dll");
    ASSERT_NE(dll, nullptr);
    const struct {
        void (*imported)();
        const char* name;
    } bindings[] = {
        {Bound(&Bcd_CheckProtocol), "Bcd_CheckProtocol"},
        {Bound(&Bcd_GetBarcode), "Bcd_GetBarcode"},
        {Bound(&Bcd_GetProtocolLimit), "Bcd_GetProtocolLimit"},
        {Bound(&Bcd_CheckDataLength), "Bcd_CheckDataLength"},
        {Bound(&Bcd_CheckData), "Bcd_CheckData"},
        {Bound(&Bcd_GetControlParam), "Bcd_GetControlParam"},
    };
    for (const auto& binding : bindings) {
        EXPECT_EQ(binding.imported, Export<void (*)()>(dll, binding.name)) << binding.name;
    }
}

TEST(ImportLibrary, CallsRunInTheDll) {
    EXPECT_EQ(Bcd_CheckProtocol(BCD_CODE39), 1);
    EXPECT_EQ(Bcd_CheckProtocol(BCD_EAN13 + BCD_COMPANION), 1);
    EXPECT_EQ(Bcd_CheckProtocol(13), 0);

    BcdBarcode record;
    std::memset(&record, 0, sizeof record);
    record.protocol = BCD_CODE39;
    record.ratio = 2;
    record.length = 3;
    std::memcpy(record.data, "A1-", 3);
    ASSERT_EQ(Bcd_GetBarcode(&record), 1);
    EXPECT_GT(record.symbolWidth, 0);
    EXPECT_GE(record.textLength, 3);

    int32_t shortest = -1;
    int32_t longest = -1;
    EXPECT_EQ(Bcd_GetProtocolLimit(BCD_EAN13, &shortest, &longest), 1);
    EXPECT_EQ(Bcd_CheckDataLength(BCD_EAN13, shortest), 1);
    EXPECT_EQ(Bcd_CheckDataLength(BCD_EAN13, longest + 1), 0);

    const Checked checked = CheckWith(Bcd_CheckData, BCD_CODE39, "abc-12", 1);
    EXPECT_EQ(checked.output, "ABC-12");
    EXPECT_EQ(checked.result, 1);

    BcdControlParam param{};
    EXPECT_EQ(Bcd_GetControlParam(BCD_CODE39, &param), 1);
    EXPECT_EQ(Bcd_GetControlParam(13, &param), 0);
}

}  // namespace
}  // namespace kivbcd::testing
