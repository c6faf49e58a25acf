// The label in block characters for a terminal.
#include <algorithm>
#include <numeric>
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

// The widest step across the bars that every bar and space edge falls on:
// the bars drawn one character half a step show every bar and space as
// wide as it is, relative to the others (a module of 3 dots becomes one
// half cell, so EAN-13 takes 57 columns, not 170). Bar reduction is left
// out: it takes dots off the right of a bar, which the step would lose.
int Step(const Label& label) {
    int step = 0;
    for (const Bar& bar : label.layout.bars) {
        step = std::gcd(step, bar.x);
        step = std::gcd(step, bar.x + bar.width + label.options.barReduction);
    }
    return std::max(step, 1);
}

}  // namespace

std::string Preview(const Label& label) {
    const Layout& layout = label.layout;
    Bitmap bars = MakeBitmap(layout.width, layout.height);
    for (const Bar& bar : layout.bars) FillRect(bars, bar.x, bar.top, bar.x + bar.width, bar.bottom);
    // A cell half is dark when any of its dots is: a bar made narrower
    // still covers its step.
    const int step = Step(label);
    const int cells = (bars.width + step - 1) / step;
    auto dark = [&](int cell, int y) {
        for (int x = cell * step; x < std::min(bars.width, (cell + 1) * step); ++x)
            if (bars.Dark(x, y)) return true;
        return false;
    };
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
            for (int cell = 0; cell < cells; cell += 2)
                out += Block(dark(cell, y), cell + 1 < cells && dark(cell + 1, y));
            out += '\n';
        }
    }
    if (label.options.text && !label.text.empty()) out += label.text + '\n';
    return out;
}

}  // namespace kivbcd::label
