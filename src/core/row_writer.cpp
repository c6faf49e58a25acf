#include "core/row_writer.h"

namespace kivbcd {

RowWriter RowWriter::OneByOne(RowWriter row, uint32_t bits, int count, int narrow, int wide,
                              bool elements) {
    for (int i = 0; i < count; ++i) {
        const bool set = ((bits >> i) & 1) != 0;
        if (elements)
            row.Dots(set ? wide : narrow, i % 2 == 0);
        else
            row.Dots(narrow, set);
    }
    return row;
}

}  // namespace kivbcd
