/*
 * Why Bcd_GetBarcode refused a record, for C++ callers of Kivbcd.
 *
 * Bcd_GetBarcode answers 0 and leaves the record as it was whenever it cannot
 * draw the symbol whole. WhyRefused tells the reason from the exported
 * functions alone, by rendering copies of the record: the caller's record is
 * never written. The core's encoders refuse for the same reasons, in the
 * same order, and a test holds the two together.
 */
#ifndef KIVBCD_REFUSAL_H
#define KIVBCD_REFUSAL_H

#include <cstdint>
#include <cstring>

#include "kivbcd.h"

namespace kivbcd {

enum class Refusal : uint8_t {
    kNone,       // rendered: not refused
    kLength,     // length is 0 or less
    kWidth,      // widthIndex is negative
    kProtocol,   // no such protocol code
    kText,       // the human-readable text would pass the record's 48 characters
    kCharacter,  // a data character the symbology has no pattern for
    kRow,        // the symbol would pass the row's 4096 dots at this widthIndex
};

// The reason Bcd_GetBarcode refuses `record`; kNone when it renders it.
inline Refusal WhyRefused(const BcdBarcode& record) {
    BcdBarcode probe;
    std::memcpy(&probe, &record, sizeof probe);
    if (Bcd_GetBarcode(&probe) == 1) return Refusal::kNone;
    if (record.length <= 0) return Refusal::kLength;
    if (record.widthIndex < 0) return Refusal::kWidth;
    if (Bcd_CheckProtocol(record.protocol) == 0) return Refusal::kProtocol;
    // At the narrowest width every text that the record holds fits the row,
    // so a symbol refused there is refused for its data.
    std::memcpy(&probe, &record, sizeof probe);
    probe.widthIndex = 0;
    if (record.widthIndex != 0 && Bcd_GetBarcode(&probe) == 1) return Refusal::kRow;
    // As many characters, each of them '0', which every symbology encodes:
    // refused still, the text is too long; drawn, a character was at fault.
    std::memcpy(&probe, &record, sizeof probe);
    probe.widthIndex = 0;
    std::memset(probe.data, '0', sizeof probe.data);
    return Bcd_GetBarcode(&probe) == 1 ? Refusal::kCharacter : Refusal::kText;
}

// A one-line message for a reason, without a full stop.
inline const char* RefusalMessage(Refusal refusal) {
    switch (refusal) {
        case Refusal::kNone: return "not refused";
        case Refusal::kLength: return "no data: the length is 0 or less";
        case Refusal::kWidth: return "negative widthIndex";
        case Refusal::kProtocol: return "unknown protocol code";
        case Refusal::kText:
            return "the text would be longer than the 48 characters a record holds";
        case Refusal::kCharacter:
            return "the data holds a character this symbology cannot encode";
        case Refusal::kRow:
            return "the symbol would be wider than the 4096-dot row at this widthIndex";
    }
    return "refused";
}

}  // namespace kivbcd

#endif
