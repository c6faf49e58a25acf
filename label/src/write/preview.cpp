// The label in block characters for a terminal.
#include <algorithm>
#include <string>
#include <vector>

#include "layout/bitmap.h"
#include "kivbcd/label.h"

namespace kivbcd::label {

namespace {

// The dark and light halves of a character cell.
const char* Block(bool left, bool right) {
    if (left && right) return "\u2588";
    if (left) return "\u258c";
    if (right) return "\u2590";
    return " ";
}

}  // namespace

std::string Preview(const Label& label) {
    const Layout& layout = label.layout;
    Bitmap bars = MakeBitmap(layout.width, layout.height);
    for (const Bar& bar : layout.bars) FillRect(bars, bar.x, bar.top, bar.x + bar.width, bar.bottom);
    // Every band between the tops and bottoms of the bars gets at least one
    // line, so that both bar heights show.
    std::vector<int> edges;
    for (const Bar& bar : layout.bars) {
        edges.push_back(bar.top);
        edges.push_back(bar.bottom);
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    std::string out;
    constexpr int kLines = 6;
    const int span = edges.empty() ? 0 : edges.back() - edges.front();
    for (size_t band = 0; band + 1 < edges.size(); ++band) {
        const int top = edges[band];
        const int height = edges[band + 1] - top;
        const int lines = std::max(1, kLines * height / std::max(span, 1));
        for (int line = 0; line < lines; ++line) {
            const int y = top + (2 * line + 1) * height / (2 * lines);
            for (int x = 0; x < bars.width; x += 2) {
                const bool left = bars.Dark(x, y);
                const bool right = x + 1 < bars.width && bars.Dark(x + 1, y);
                out += Block(left, right);
            }
            out += '\n';
        }
    }
    if (label.options.text && !label.text.empty()) out += label.text + '\n';
    return out;
}

}  // namespace kivbcd::label
