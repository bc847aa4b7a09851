// The difficulty curve's picture, drawn with the data tools' kit and font so
// that it has the game's look: a dark panel, a gold bar per level with its
// successes over it and its number under it, the 15-of-20 line dashed.
#include "difficulty_chart.h"

#include <algorithm>

#include "draw.h"
#include "palette.h"
#include "pictures.h"

namespace difficulty_chart {

namespace {
const int width = 640, height = 300;
const int left = 40, right = 16, top = 44, bottom = 40;

// Text in the font, in one colour.
void write_text(draw::canvas& c, const std::string& text, int x, int y, draw::colour ink)
{
    draw::mask m(c.width(), c.height());
    pictures::letter_text(m, text, x, y);
    draw::fill(c, m, draw::solid(ink));
}
int text_width(const std::string& text) { return static_cast<int>(text.size()) * pictures::font_cell_width; }
}

void write(const std::vector<campaign::level_result>& results, int error_ms, const std::string& path)
{
    draw::canvas c(width, height);
    c.fill_all(draw::linear({0, 0}, {0, height}, {{0, palette::space_mid}, {1, palette::space_low}}));
    const std::string title =
        "Successes by level, a pilot " + std::to_string(error_ms) + " ms late";
    write_text(c, title, (width - text_width(title)) / 2, 12, palette::text_white);

    const int plot_h = height - top - bottom, plot_w = width - left - right;
    // The axis and its marks at 0, 50 and 100 %.
    for (int pct : {0, 50, 100}) {
        const float y = top + plot_h * (1 - pct / 100.0f);
        draw::mask line(width, height);
        draw::fill_rect(line, left, y, width - right, y + 1);
        draw::fill(c, line, draw::solid(palette::steel_dark));
        const std::string label = std::to_string(pct) + "%";
        write_text(c, label, left - 4 - text_width(label), static_cast<int>(y) - 6, palette::text_pale);
    }
    // The goal for the first levels: 15 of 20, dashed.
    {
        const float y = top + plot_h * (1 - 0.75f);
        draw::mask dash(width, height);
        for (int x = left; x < width - right; x += 12)
            draw::fill_rect(dash, x, y, x + 6, y + 1);
        draw::fill(c, dash, draw::solid(palette::steel));
    }
    const int n = std::max<int>(1, static_cast<int>(results.size()));
    const float slot = static_cast<float>(plot_w) / n;
    for (size_t i = 0; i < results.size(); ++i) {
        const campaign::level_result& r = results[i];
        const float share = r.attempts > 0 ? static_cast<float>(r.successes) / r.attempts : 0;
        const float x0 = left + slot * i + slot * 0.18f, x1 = left + slot * (i + 1) - slot * 0.18f;
        const float y1 = static_cast<float>(top + plot_h), y0 = y1 - std::max(2.0f, plot_h * share);
        draw::mask bar(width, height);
        draw::fill_rounded_rect(bar, x0, y0, x1, y1, 3);
        draw::look l;
        l.body = draw::linear({0, y0}, {0, y1}, {{0, palette::gold_pale}, {0.4f, palette::gold}, {1, palette::gold_deep}});
        l.outline_ink = palette::ink;
        l.outline_width = 1;
        draw::draw_shape(c, bar, l);
        const int mid = static_cast<int>((x0 + x1) / 2);
        const std::string score = std::to_string(r.successes) + "/" + std::to_string(r.attempts);
        write_text(c, score, mid - text_width(score) / 2, static_cast<int>(y0) - 16, palette::text_white);
        const std::string number = std::to_string(r.level);
        write_text(c, number, mid - text_width(number) / 2, top + plot_h + 6, palette::text_pale);
    }
    const std::string axis = "level";
    write_text(c, axis, (width - text_width(axis)) / 2, height - 18, palette::text_pale);
    draw::write_png(c, path);
}

}  // namespace difficulty_chart
