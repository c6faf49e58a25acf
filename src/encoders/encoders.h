// One encoder per symbology family, for either kind of record
// (core/record.h), each instantiated for both in its file. Each receives the
// record and its data length (see core/render.h) and returns why it cannot
// draw the symbol whole, with the record untouched, or Refusal::kNone once
// it has drawn it.
#pragma once

#include <cstdint>

#include "core/record.h"
#include "kivbcd.h"
#include "kivbcd/refusal.h"

namespace kivbcd {

// The row of a symbol printed with two bar heights: the whole symbol, or the
// companion row of the bars printed longer.
enum class Row : uint8_t { kWhole, kCompanion };

enum class UpcEan : uint8_t { kUpcA, kEan13 };  // 11 or 12 data digits
enum class AddOn : uint8_t { kTwoDigits, kFiveDigits };
enum class Code128Kind : uint8_t { kPlain, kGs1 };        // GS1-128: FNC1 after the start
enum class ItfCheck : uint8_t { kOnRequest, kDigitSum };  // BCD_ITF, BCD_ITF_SUM

template <class R> Refusal EncodeCode39(R& r, int length);
template <class R> Refusal EncodeCodabar(R& r, int length);
template <class R> Refusal EncodeItf(R& r, int length, ItfCheck check);
template <class R> Refusal EncodeCode128(R& r, int length, Code128Kind kind);
template <class R> Refusal EncodeUpcEan(R& r, int length, UpcEan symbology, Row row);
template <class R> Refusal EncodeEan8(R& r, int length, Row row);
template <class R> Refusal EncodeUpcE(R& r, int length, Row row);
template <class R> Refusal EncodeEan13AddOn(R& r, int length, AddOn addOn, Row row);
// POSTNET's two rows: the full bars alone (kWhole, protocol 9) and every bar.
template <class R> Refusal EncodePostnet(R& r, int length, Row row);

// Each encoder's file instantiates it for both kinds of record.
#define KIVBCD_FOR_BOTH_RECORDS(declare) \
    declare(BcdBarcode)                  \
    declare(Buffers)

}  // namespace kivbcd
