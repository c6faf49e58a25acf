#include "core/row_writer.h"

namespace kivbcd {

RowWriter RowWriter::OneByOne(RowWriter row, uint32_t bits, int count, int narrow, int wide) {
    for (int i = 0; i < count; ++i) row.Dots(((bits >> i) & 1) != 0 ? wide : narrow, i % 2 == 0);
    return row;
}

}  // namespace kivbcd
