#include "layout/conformance.h"

#include <cmath>
#include <cstdio>
#include <string_view>

#include "kivbcd.h"
#include "layout/per_thread.h"

namespace kivbcd::label {

namespace {

constexpr double kMmPerInch = 25.4;

// Bars shorter than the guard bars' descent leave stubs no scan line crosses.
constexpr int kShortestModules = 5;

// GS1 General Specifications, section 5.12.3, the tables of symbol sizes:
// table 1 (trade items scanned at retail point of sale) for EAN/UPC,
// table 3 (trade items scanned in general distribution) for ITF-14 and
// GS1-128. X-dimensions in mm; the least bar height either a fixed height
// in mm or, for EAN/UPC, that of the table's target X-dimension scaled
// with X (the table's heights at 0.264, 0.330 and 0.660 mm are the same
// number of modules); quiet zones in modules.
struct Gs1Table {
    const char* symbology;
    double leastX;
    double mostX;
    double leastHeightMm;  // at targetX, or fixed when targetX is 0
    double targetX;
    int quietLeft;
    int quietRight;
};
// An add-on's quiet zone right of it is 5 modules.
constexpr Gs1Table kGs1Tables[] = {
    {"ean13", 0.264, 0.660, 22.85, 0.330, 11, 7},
    {"isbn", 0.264, 0.660, 22.85, 0.330, 11, 7},
    {"ean13+2", 0.264, 0.660, 22.85, 0.330, 11, 5},
    {"ean13+5", 0.264, 0.660, 22.85, 0.330, 11, 5},
    {"upca", 0.264, 0.660, 22.85, 0.330, 9, 9},
    {"upca+2", 0.264, 0.660, 22.85, 0.330, 9, 5},
    {"upca+5", 0.264, 0.660, 22.85, 0.330, 9, 5},
    {"upce", 0.264, 0.660, 22.85, 0.330, 9, 7},
    {"upce+2", 0.264, 0.660, 22.85, 0.330, 9, 5},
    {"upce+5", 0.264, 0.660, 22.85, 0.330, 9, 5},
    {"ean8", 0.264, 0.660, 18.23, 0.330, 7, 7},
    {"itf", 0.495, 1.016, 31.75, 0, 10, 10},  // ITF-14: 14 digits
    {"ean128", 0.495, 1.016, 31.75, 0, 10, 10},
};
static_assert([] {
    for (const Gs1Table& t : kGs1Tables)
        if (!(t.leastX < t.mostX && (t.targetX == 0 || (t.targetX > t.leastX && t.targetX < t.mostX))))
            return false;
    return true;
}(), "each table's X-dimensions in order");
constexpr const char* kWhere = "GS1 General Specifications 5.12.3";

std::string Mm(double mm) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f mm", mm);
    return text;
}

// The table of each entry of Symbologies(), found by name once: compared
// name by name on every label, the look-up was 500 of the 600 instructions
// an EAN-13's warnings took.
const Gs1Table* TableOf(const SymbologyInfo& s) {
    static const std::vector<const Gs1Table*> tables = [] {
        std::vector<const Gs1Table*> found;
        for (const SymbologyInfo& info : Symbologies()) {
            found.push_back(nullptr);
            for (const Gs1Table& t : kGs1Tables)
                if (std::string_view(t.symbology) == info.name) found.back() = &t;
        }
        return found;
    }();
    return tables[static_cast<size_t>(&s - Symbologies().data())];
}

}  // namespace

int Gs1BarHeight(const SymbologyInfo& s, int module) {
    const Gs1Table* t = TableOf(s);
    if (t == nullptr || t->targetX <= 0) return 0;
    return static_cast<int>(std::ceil(t->leastHeightMm / t->targetX * module - 1e-9));
}

std::optional<Error> CheckScannable(const LaidOut& laidOut, const Options& options) {
    const auto refusal = [](const char* option, std::string message) {
        Error error{ErrorKind::kOption, std::move(message), 0};
        error.option = FindOption(option);
        return error;
    };
    const int narrowest = laidOut.narrowest;
    if (options.barReduction > 0 && 3 * options.barReduction > narrowest)
        return refusal("bar-reduction", std::to_string(options.barReduction) +
                                            " takes more than a third of the narrowest bar of " +
                                            std::to_string(narrowest) + " dots; take off at most " +
                                            std::to_string(narrowest / 3));
    const int least = kShortestModules * laidOut.layout.module;
    if (laidOut.barHeight < least)
        return refusal("height", std::to_string(laidOut.barHeight) +
                                     " dots is too short to scan: the bars need " +
                                     std::to_string(least) + " dots (5 modules) at the least");
    return std::nullopt;
}

namespace {

// What the warnings are made of: a label of the same table, module, dpi,
// bar height and quiet zones as the one before has the same warnings.
struct WarningsKey {
    const Gs1Table* table;
    int module;
    int dpi;
    int barHeight;
    int quietLeft;
    int quietRight;
    bool operator==(const WarningsKey&) const = default;
};

void MakeWarnings(const WarningsKey& key, std::vector<std::string>& warnings) {
    warnings.clear();
    const Gs1Table* table = key.table;
    if (table == nullptr) return;
    const char* which = table->targetX > 0 ? "table 1" : "table 3";
    const auto source = [&] { return std::string(" (") + kWhere + ", " + which + ")"; };
    const int module = key.module;
    const double x = module * kMmPerInch / key.dpi;
    const auto dots = [&] {
        return std::to_string(module) + " dots at " + std::to_string(key.dpi) + " dpi";
    };
    if (x < table->leastX - 1e-9)
        warnings.push_back("the module of " + dots() + " is " + Mm(x) + ", below the " +
                           Mm(table->leastX) + " GS1 allows" + source());
    if (x > table->mostX + 1e-9)
        warnings.push_back("the module of " + dots() + " is " + Mm(x) + ", above the " +
                           Mm(table->mostX) + " GS1 allows" + source());
    const double leastHeight =
        table->targetX > 0 ? table->leastHeightMm / table->targetX * x : table->leastHeightMm;
    const double height = key.barHeight * kMmPerInch / key.dpi;
    if (height < leastHeight - 1e-9)
        warnings.push_back("bars of " + std::to_string(key.barHeight) + " dots are " +
                           Mm(height) + " high, below the " + Mm(leastHeight) +
                           " GS1 asks for at this module" + source());
    if (key.quietLeft < table->quietLeft * module || key.quietRight < table->quietRight * module)
        warnings.push_back("quiet zones of " + std::to_string(key.quietLeft) + " and " +
                           std::to_string(key.quietRight) + " dots, below the " +
                           std::to_string(table->quietLeft) + " and " +
                           std::to_string(table->quietRight) + " modules GS1 asks for" + source());
}

}  // namespace

const std::vector<std::string>& Gs1TableWarnings(const SymbologyInfo& s, size_t dataDigits,
                                                 const LaidOut& laidOut, const Options& options) {
    const Gs1Table* table = TableOf(s);
    if (s.protocol == BCD_ITF && dataDigits != 14) table = nullptr;
    const WarningsKey key{table, laidOut.layout.module, options.dpi, laidOut.barHeight,
                          laidOut.quietLeft, laidOut.quietRight};
    // The thread's warnings of its last label, made again only when what
    // they are made of changes: ITF-14 at the defaults warns of its module
    // and bars, and printing the millimetres each time was a quarter of
    // its RenderInto (12 500 of 48 700 instructions).
    struct Made {
        bool valid = false;
        WarningsKey key{};
        std::vector<std::string> warnings;
    };
    KIVBCD_PER_THREAD Made made;
    if (!made.valid || !(made.key == key)) {
        made.valid = false;  // until the warnings are whole: making them may throw
        MakeWarnings(key, made.warnings);
        made.key = key;
        made.valid = true;
    }
    return made.warnings;
}

}  // namespace kivbcd::label
