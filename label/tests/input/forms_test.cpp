// EAN/UPC numbers as people type them.
#include <gtest/gtest.h>

#include "input/forms.h"
#include "kivbcd.h"

namespace kivbcd::label {
namespace {

struct Form {
    int protocol;
    bool isbn;
    const char* data;
    int protocolOut;
    const char* record;  // the record's data, or the message of the error
    bool ok;
};

// The numbers are published examples: the EAN-13 of the GS1 pages, the UPC-A
// and UPC-E of the ISO/IEC 15420 figures, the ISBN of ISO 2108's example.
const Form kForms[] = {
    // With and without the check digit; a wrong one.
    {BCD_EAN13, false, "400638133393", BCD_EAN13, "400638133393", true},
    {BCD_EAN13, false, "4006381333931", BCD_EAN13, "400638133393", true},
    {BCD_EAN13, false, "4006381333932", 0, "check digit 2 given, 1 expected", false},
    {BCD_UPCA, false, "036000291452", BCD_UPCA, "03600029145", true},
    {BCD_UPCA, false, "036000291453", 0, "check digit 3 given, 2 expected", false},
    {BCD_EAN8, false, "96385074", BCD_EAN8, "9638507", true},
    {BCD_EAN8, false, "96385070", 0, "check digit 0 given, 4 expected", false},
    // Lengths no form has are left to the record's checks.
    {BCD_EAN13, false, "40063813339", BCD_EAN13, "40063813339", true},
    {BCD_EAN13, false, "400638133393x", BCD_EAN13, "400638133393x", true},
    // One digit more than the form with the check digit: no form, left as
    // it is for the record's length check (as one digit less than without).
    {BCD_EAN13, false, "40063813339310", BCD_EAN13, "40063813339310", true},
    {BCD_UPCA, false, "0360002914520", BCD_UPCA, "0360002914520", true},
    {BCD_UPCA, false, "0360002914", BCD_UPCA, "0360002914", true},
    {BCD_EAN8, false, "963850740", BCD_EAN8, "963850740", true},
    {BCD_EAN8, false, "963850", BCD_EAN8, "963850", true},
    // The add-on run on after the number: exactly 13 + 2 or 13 + 5 digits.
    {BCD_EAN13_ADDON2, false, "4006381333931123", BCD_EAN13_ADDON2, "4006381333931123", true},
    {BCD_EAN13_ADDON5, false, "400638133393152495", BCD_EAN13_ADDON5, "40063813339352495",
     true},
    {BCD_EAN13_ADDON5, false, "40063813339315249", BCD_EAN13_ADDON5, "40063813339315249", true},
    // UPC-E: 6 digits, with the number system, with the check digit, and a
    // UPC-A number that zero-suppresses (each of the four forms).
    {BCD_UPCE, false, "654321", BCD_UPCE, "654321", true},
    {BCD_UPCE, false, "0654321", BCD_UPCE, "654321", true},
    {BCD_UPCE, false, "06543217", BCD_UPCE, "654321", true},
    {BCD_UPCE, false, "06543218", 0, "check digit 8 given, 7 expected", false},
    {BCD_UPCE, false, "1654321", 0, "number system 1 at position 1; upce takes number system 0",
     false},
    // A number has one UPC-E: each last digit has its own rule for the
    // digit it follows.
    {BCD_UPCE, false, "013807", 0, "UPC-E 013807 stands for UPC-A 00138000007, whose UPC-E is 013874",
     false},
    {BCD_UPCE, false, "0012303", 0, "UPC-E 012303 stands for UPC-A 00120000030, whose UPC-E is 010302",
     false},
    {BCD_UPCE, false, "01230044", 0, "UPC-E 123004 stands for UPC-A 01230000000, whose UPC-E is 123003",
     false},
    {BCD_UPCE, false, "06510000432", BCD_UPCE, "654321", true},
    {BCD_UPCE, false, "065100004327", BCD_UPCE, "654321", true},
    {BCD_UPCE, false, "01200000345", BCD_UPCE, "123450", true},
    {BCD_UPCE, false, "01230000045", BCD_UPCE, "123453", true},
    {BCD_UPCE, false, "01234000005", BCD_UPCE, "123454", true},
    {BCD_UPCE, false, "01234500005", BCD_UPCE, "123455", true},
    {BCD_UPCE, false, "03600029145", 0,
     "UPC-A 03600029145 does not zero-suppress into UPC-E; upca carries it", false},
    {BCD_UPCE, false, "065100004328", 0, "check digit 8 given, 7 expected", false},
    // As printed under the bars, and with spaces after the number.
    {BCD_EAN13, false, "4 006381 333931", BCD_EAN13, "400638133393", true},
    {BCD_EAN13, false, "4 006381 333931 12", BCD_EAN13_ADDON2, "40063813339312", true},
    {BCD_EAN13_ADDON5, false, "5 901234 123457 52495", BCD_EAN13_ADDON5, "59012341234552495", true},
    {BCD_EAN13, false, "4006381333931 ", BCD_EAN13, "400638133393", true},
    {BCD_EAN13, false, "4 006381 333931  ", BCD_EAN13, "400638133393", true},
    {BCD_UPCA, false, "0 36000 29145 2", BCD_UPCA, "03600029145", true},
    {BCD_UPCE, false, "0 654321 7", BCD_UPCE, "654321", true},
    {BCD_EAN8, false, "1234 5670", BCD_EAN8, "1234567", true},
    {BCD_EAN8, false, "9638 5074 ", BCD_EAN8, "9638507", true},
    // A wrong check digit in the printed form, at its place as typed (15).
    {BCD_EAN13, false, "4 006381 333932", 0, "check digit 2 given, 1 expected", false},
    // Grouped some other way.
    {BCD_EAN13, false, "4 006381 33393", 0, "spaces stand between the groups the number is "
     "printed in (4 006381 333931), and before an add-on", false},
    {BCD_UPCA, false, "0 36000 291452", 0, "spaces stand between the groups the number is "
     "printed in (0 36000 29145 2), and before an add-on", false},
    {BCD_EAN8, false, "12 34 5670", 0, "spaces stand between the groups the number is printed "
     "in (1234 5670)", false},
    // A number too short before an add-on is told as that.
    {BCD_EAN13, false, "4006381333 93", 0, "10 digits before ' '; ean13 takes 12 or 13 digits, "
     "then an add-on of 2 or 5 after '+' or a space", false},
    // Add-ons after '+' or a space pick the add-on symbology.
    {BCD_EAN13, false, "4006381333931+12", BCD_EAN13_ADDON2, "40063813339312", true},
    {BCD_EAN13, false, "400638133393 52495", BCD_EAN13_ADDON5, "40063813339352495", true},
    {BCD_EAN13_ADDON2, false, "400638133393112", BCD_EAN13_ADDON2, "40063813339312", true},
    {BCD_EAN13_ADDON5, false, "4006381333931+52495", BCD_EAN13_ADDON5, "40063813339352495",
     true},
    {BCD_EAN13_ADDON2, false, "4006381333931+52495", 0, "ean13+2 takes a 2-digit add-on, 5 given",
     false},
    {BCD_EAN13, false, "4006381333931+123", 0, "the add-on after '+' takes 2 or 5 digits", false},
    {BCD_EAN13, false, "4006381333932+12", 0, "check digit 2 given, 1 expected", false},
    {BCD_EAN13, false, "+12", 0, "the number is missing before '+'", false},
    {BCD_EAN13, false, " 4006381333931", 0, "the number is missing before ' '", false},
    // UPC-A with an add-on: EAN-13's record with a leading 0 (zint's UPC-A+2/+5).
    {BCD_UPCA, false, "036000291452+12", BCD_EAN13_ADDON2, "003600029145" "12", true},
    {BCD_UPCA, false, "03600029145 12345", BCD_EAN13_ADDON5, "003600029145" "12345", true},
    {BCD_UPCA, false, "036000291453+12", 0, "check digit 3 given, 2 expected", false},
    {BCD_UPCA, false, "03600029145+123", 0, "the add-on after '+' takes 2 or 5 digits", false},
    {BCD_UPCE, false, "06543217+12", BCD_EAN13_ADDON2, "654321", true},
    {BCD_EAN8, false, "1234567+12", 0, "an add-on after '+' goes with ean13, upca and upce only",
     false},
    // ISBN-13 and ISBN-10 (with X) become their EAN-13.
    {BCD_EAN13, true, "978-3-16-148410-0", BCD_EAN13, "978316148410", true},
    {BCD_EAN13, true, "3-16-148410-X", BCD_EAN13, "978316148410", true},
    {BCD_EAN13, true, "0-306-40615-2", BCD_EAN13, "978030640615", true},
    {BCD_EAN13, true, "0-306-40615-3", 0, "ISBN-10 check digit 3 given, 2 expected", false},
    {BCD_EAN13, true, "9783161484101", 0, "check digit 1 given, 0 expected", false},
    {BCD_EAN13, true, "9773161484100", 0, "an ISBN-13 begins with 978 or 979, 977 given", false},
    {BCD_EAN13, true, "9783161484100+51299", BCD_EAN13_ADDON5, "97831614841051299", true},
    // The edges of the ISBN forms: a check digit of 0 (a sum that 11
    // divides), x for X, the 979 prefix (ISO 2108's example for France),
    // ISBN-10 one character short and over.
    {BCD_EAN13, true, "306406155-0", BCD_EAN13, "978306406155", true},
    {BCD_EAN13, true, "306406155-1", 0, "ISBN-10 check digit 1 given, 0 expected", false},
    {BCD_EAN13, true, "3-16-148410-x", BCD_EAN13, "978316148410", true},
    {BCD_EAN13, true, "3-16-148410-0", 0, "ISBN-10 check digit 0 given, X expected", false},
    {BCD_EAN13, true, "979-10-90636-07-1", BCD_EAN13, "979109063607", true},
    {BCD_EAN13, true, "980-10-90636-07-1", 0, "an ISBN-13 begins with 978 or 979, 980 given", false},
    {BCD_EAN13, true, "3-16-148410", 0,
     "isbn takes an ISBN-13 (13 digits) or an ISBN-10 (10 characters, the last a digit or X), "
     "hyphens allowed",
     false},
    {BCD_EAN13, true, "3-16-148410-X0", 0,
     "isbn takes an ISBN-13 (13 digits) or an ISBN-10 (10 characters, the last a digit or X), "
     "hyphens allowed",
     false},
    {BCD_EAN13, true, "31614841", 0,
     "isbn takes an ISBN-13 (13 digits) or an ISBN-10 (10 characters, the last a digit or X), "
     "hyphens allowed",
     false},
};

TEST(NumberForms, EachFormGivesTheRecordOrNamesTheFault) {
    for (const Form& f : kForms) {
        const Result<NumberForm> r = ReadNumber(f.protocol, f.isbn, f.data);
        ASSERT_EQ(r.ok(), f.ok) << f.data << ": " << (r.ok() ? r.value().data : r.error().message);
        if (f.ok) {
            EXPECT_EQ(r.value().protocol, f.protocolOut) << f.data;
            EXPECT_EQ(r.value().data, f.record) << f.data;
        } else {
            EXPECT_EQ(r.error().message, f.record) << f.data;
            EXPECT_EQ(r.error().kind, ErrorKind::kData);
        }
    }
}

TEST(NumberForms, UpcAAddOnDigitsRunOnAfterTheNumber) {
    // upca+2 and upca+5: 11 or 12 digits, then the add-on.
    const std::pair<const char*, const char*> kRunOn[] = {
        {"0360002914512", "003600029145" "12"},
        {"03600029145212", "003600029145" "12"},
    };
    for (const auto& [data, record] : kRunOn) {
        const Result<NumberForm> r = ReadNumber(BCD_EAN13_ADDON2, false, data, BCD_UPCA);
        ASSERT_TRUE(r) << data << ": " << r.error().message;
        EXPECT_EQ(r.value().data, record);
    }
    const Result<NumberForm> wrong = ReadNumber(BCD_EAN13_ADDON5, false, "036000291452+12", BCD_UPCA);
    ASSERT_FALSE(wrong);
    EXPECT_EQ(wrong.error().message, "upca+5 takes a 5-digit add-on, 2 given");
    // upce+2 and upce+5: 6, 7 or 8 digits, then the add-on in a record of its own.
    for (const char* data : {"65432112", "065432112", "0654321712"}) {
        const Result<NumberForm> r = ReadNumber(BCD_EAN13_ADDON2, false, data, BCD_UPCE);
        ASSERT_TRUE(r) << data << ": " << r.error().message;
        EXPECT_EQ(r.value().data, "654321");
        EXPECT_EQ(r.value().addOn, "12");
    }
}

TEST(NumberForms, PositionsCountTheHyphensTyped) {
    // The character at fault as it stands in the data given, hyphens and all.
    const std::pair<const char*, int> kCases[] = {
        {"978-3-16-148410-1", 17},
        {"3-16-148410-3", 13},
        {"977-3-16-148410-0", 1},
        {"-977-3-16-148410-0", 2},
        {"4006381333932", 13},
        // and the spaces of the printed form.
        {"4 006381 333932", 15},
        {"4 006381 333932 12", 15},
    };
    for (const auto& [data, position] : kCases) {
        const Result<NumberForm> r = ReadNumber(BCD_EAN13, data[0] != '4', data);
        ASSERT_FALSE(r.ok()) << data;
        EXPECT_EQ(r.error().position, position) << data << ": " << r.error().message;
    }
}

TEST(NumberForms, SuppressionAndExpansionAreInverse) {
    // Every UPC-E number expands to a UPC-A number that suppresses back to
    // it, except where two UPC-E forms give the same UPC-A number (X6 = 3
    // with X3 = 0-2 is the X6 = 0-2 form's number; X6 = 4 with X4 = 0 is the
    // X6 = 3 form's).
    int roundTrips = 0;
    for (int n = 0; n < 1000000; n += 7) {
        char six[8];
        std::snprintf(six, sizeof six, "%06d", n);
        const std::string eleven = ExpandUpcE(six);
        ASSERT_EQ(eleven.size(), 11u);
        const std::string back = SuppressToUpcE(eleven);
        ASSERT_FALSE(back.empty()) << six;
        EXPECT_EQ(ExpandUpcE(back), eleven) << six;
        roundTrips += back == six;
    }
    EXPECT_GT(roundTrips, 0);
    EXPECT_EQ(SuppressToUpcE("12345678901"), "");  // number system 1
}

}  // namespace
}  // namespace kivbcd::label
