// Country and currency codes as the element strings carry them.
// - ISO 3166-1 numeric and alpha-2: the 249 countries of ISO 3166-1:2020 as
//   its online list stands in 2025 (unchanged since South Sudan, 728/SS, in
//   2011), as Debian's iso-codes 4.15.0 lists them.
// - ISO 4217 numeric: the list of current currencies and funds as its
//   maintenance agency (SIX) published it in 2025: Debian's iso-codes 4.15.0
//   with ZWG (924, listed since June 2024) and XAD (396, the Arab Accounting
//   Dinar, 2025), without the codes withdrawn by 2025: HRK (191), SLL (694),
//   CUC (931) and ZWL (932).
#include "input/gs1/iso_codes.h"

#include <algorithm>
#include <iterator>

namespace kivbcd::label::gs1 {

namespace {

constexpr short kCountries[] = {
    4, 8, 10, 12, 16, 20, 24, 28, 31, 32, 36, 40, 44, 48, 50, 51,
    52, 56, 60, 64, 68, 70, 72, 74, 76, 84, 86, 90, 92, 96, 100, 104,
    108, 112, 116, 120, 124, 132, 136, 140, 144, 148, 152, 156, 158, 162, 166, 170,
    174, 175, 178, 180, 184, 188, 191, 192, 196, 203, 204, 208, 212, 214, 218, 222,
    226, 231, 232, 233, 234, 238, 239, 242, 246, 248, 250, 254, 258, 260, 262, 266,
    268, 270, 275, 276, 288, 292, 296, 300, 304, 308, 312, 316, 320, 324, 328, 332,
    334, 336, 340, 344, 348, 352, 356, 360, 364, 368, 372, 376, 380, 384, 388, 392,
    398, 400, 404, 408, 410, 414, 417, 418, 422, 426, 428, 430, 434, 438, 440, 442,
    446, 450, 454, 458, 462, 466, 470, 474, 478, 480, 484, 492, 496, 498, 499, 500,
    504, 508, 512, 516, 520, 524, 528, 531, 533, 534, 535, 540, 548, 554, 558, 562,
    566, 570, 574, 578, 580, 581, 583, 584, 585, 586, 591, 598, 600, 604, 608, 612,
    616, 620, 624, 626, 630, 634, 638, 642, 643, 646, 652, 654, 659, 660, 662, 663,
    666, 670, 674, 678, 682, 686, 688, 690, 694, 702, 703, 704, 705, 706, 710, 716,
    724, 728, 729, 732, 740, 744, 748, 752, 756, 760, 762, 764, 768, 772, 776, 780,
    784, 788, 792, 795, 796, 798, 800, 804, 807, 818, 826, 831, 832, 833, 834, 840,
    850, 854, 858, 860, 862, 876, 882, 887, 894,
};

// Two letters a code.
constexpr char kAlpha2[] =
    "ADAEAFAGAIALAMAOAQARASATAUAWAXAZBABBBDBEBFBGBHBI"
    "BJBLBMBNBOBQBRBSBTBVBWBYBZCACCCDCFCGCHCICKCLCMCN"
    "COCRCUCVCWCXCYCZDEDJDKDMDODZECEEEGEHERESETFIFJFK"
    "FMFOFRGAGBGDGEGFGGGHGIGLGMGNGPGQGRGSGTGUGWGYHKHM"
    "HNHRHTHUIDIEILIMINIOIQIRISITJEJMJOJPKEKGKHKIKMKN"
    "KPKRKWKYKZLALBLCLILKLRLSLTLULVLYMAMCMDMEMFMGMHMK"
    "MLMMMNMOMPMQMRMSMTMUMVMWMXMYMZNANCNENFNGNINLNONP"
    "NRNUNZOMPAPEPFPGPHPKPLPMPNPRPSPTPWPYQARERORSRURW"
    "SASBSCSDSESGSHSISJSKSLSMSNSOSRSSSTSVSXSYSZTCTDTF"
    "TGTHTJTKTLTMTNTOTRTTTVTWTZUAUGUMUSUYUZVAVCVEVGVI"
    "VNVUWFWSYEYTZAZMZW";

constexpr short kCurrencies[] = {
    8, 12, 32, 36, 44, 48, 50, 51, 52, 60, 64, 68, 72, 84, 90, 96,
    104, 108, 116, 124, 132, 136, 144, 152, 156, 170, 174, 188, 192, 203, 208, 214,
    222, 230, 232, 238, 242, 262, 270, 292, 320, 324, 328, 332, 340, 344, 348, 352,
    356, 360, 364, 368, 376, 388, 392, 396, 398, 400, 404, 408, 410, 414, 417, 418,
    422, 426, 430, 434, 446, 454, 458, 462, 480, 484, 496, 498, 504, 512, 516, 524,
    532, 533, 548, 554, 558, 566, 578, 586, 590, 598, 600, 604, 608, 634, 643, 646,
    654, 682, 690, 702, 704, 706, 710, 728, 748, 752, 756, 760, 764, 776, 780, 784,
    788, 800, 807, 818, 826, 834, 840, 858, 860, 882, 886, 901, 924, 925, 926, 927,
    928, 929, 930, 933, 934, 936, 938, 940, 941, 943, 944, 946, 947, 948, 949, 950,
    951, 952, 953, 955, 956, 957, 958, 959, 960, 961, 962, 963, 964, 965, 967, 968,
    969, 970, 971, 972, 973, 975, 976, 977, 978, 979, 980, 981, 984, 985, 986, 990,
    994, 997, 999,
};

template <class T, size_t N>
constexpr bool Ascending(const T (&values)[N]) {
    for (size_t i = 1; i < N; ++i)
        if (!(values[i - 1] < values[i])) return false;
    return true;
}
static_assert(Ascending(kCountries) && Ascending(kCurrencies));
static_assert(std::size(kCountries) == 249 && sizeof kAlpha2 == 2 * 249 + 1);
static_assert(std::size(kCurrencies) == 179);

constexpr bool Alpha2Ascending() {
    for (size_t i = 2; i + 1 < sizeof kAlpha2; i += 2)
        if (!(kAlpha2[i - 2] < kAlpha2[i] ||
              (kAlpha2[i - 2] == kAlpha2[i] && kAlpha2[i - 1] < kAlpha2[i + 1])))
            return false;
    return true;
}
static_assert(Alpha2Ascending());

}  // namespace

bool IsCountry(int code) {
    return std::binary_search(std::begin(kCountries), std::end(kCountries), code);
}

bool IsCountryAlpha2(char first, char second) {
    for (size_t i = 0; i + 1 < sizeof kAlpha2; i += 2)
        if (kAlpha2[i] == first && kAlpha2[i + 1] == second) return true;
    return false;
}

bool IsCurrency(int code) {
    return std::binary_search(std::begin(kCurrencies), std::end(kCurrencies), code);
}

}  // namespace kivbcd::label::gs1
