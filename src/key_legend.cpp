// The keys as the screens tell them: the pause box's lines and the title's
// legend, both from the bindings.
#include "key_legend.h"

#include <algorithm>

#include "key_bindings.h"
#include "text.h"

namespace key_legend {
namespace {
using key_bindings::action;

// The bound key's label as the screens show it; an action with no key shows as "none".
std::string shown(action a) { return key_bindings::label(key_bindings::key(a)); }
std::string button(key_bindings::pad_action a) { return key_bindings::pad_label(key_bindings::pad_button(a)); }

// The legend's box in the title picture, and its colours there.
const int legend_x0 = 248, legend_y0 = 180, legend_x1 = 466, legend_y1 = 268;
// Red, green and blue of the box's fill and of its one-pixel edge.
const Uint8 fill_rgb[3] = {6, 8, 18}, edge_rgb[3] = {43, 55, 102};
// Pixels from the top of one legend line to the top of the next.
const int line_gap = 14;
}

std::vector<std::string> pause_lines()
{
    using namespace key_bindings;
    // Built anew at each call from the bindings as they stand, so a rebinding shows at the next
    // pause.
    std::vector<std::string> lines = {
        "PAUSED",
        "",
        shown(A_PAUSE) + ", Pause or the pad's Start: play on",
        "Escape: end the game",
        "O: options",
        "",
        shown(A_THRUST) + ": thrust   " + shown(A_LEFT) + ", " + shown(A_RIGHT) + ": turn",
        shown(A_FIRE) + ": fire   " + shown(A_BEAM) + ": tractor beam",
        "Pad: stick or d-pad turns and thrusts,",
        button(P_FIRE) + " fires, " + button(P_THRUST) + " thrusts, " + button(P_BEAM) + " works the beam",
    };
    // M mutes unless it is bound to a control.
    if (action_of(SDLK_m) == A_COUNT)
        lines.push_back("M: sound off and on");
    // Print Screen is always listed beside the bound key, since both take screenshots.
    lines.push_back("Print Screen, " + shown(A_SCREENSHOT) + ": screenshot");
    lines.push_back("F11 or Alt+Enter: full screen");
    return lines;
}

bool title_legend_matches()
{
    using namespace key_bindings;
    // The screenshot key is left out because the title legend does not show it; a changed
    // screenshot key alone keeps the picture's legend.
    for (action a : {A_THRUST, A_LEFT, A_RIGHT, A_FIRE, A_BEAM, A_PAUSE}) {
        if (key_bindings::key(a) != default_key(a))
            return false;
    }
    return true;
}

std::vector<std::string> title_lines()
{
    using namespace key_bindings;
    return {
        "Controls",
        shown(A_LEFT) + ", " + shown(A_RIGHT) + ": turn",
        shown(A_THRUST) + ": thrust",
        shown(A_BEAM) + ": beam",
        shown(A_FIRE) + ": fire",
        shown(A_PAUSE) + ": pause",
    };
}

void draw_title_legend(SDL_Surface* screen, int x, int y)
{
    // When the bindings match the picture, its own legend stays and nothing is drawn.
    if (title_legend_matches())
        return;
    const std::vector<std::string> lines = title_lines();
    // At least the picture's box (218 pixels), widened to the longest line plus 10 pixels of
    // margin each side.
    int wide = legend_x1 - legend_x0;
    for (const std::string& l : lines)
        wide = std::max(wide, text::width(l) + 20);
    // Never wider than the screen.
    wide = std::min(wide, static_cast<int>(screen->w));
    const int centre = x + (legend_x0 + legend_x1) / 2;
    // Centred on the picture's box, then moved back inside the screen: with x = 0 and wide = 300
    // on a 640-pixel screen, left = min(357 - 150, 340) = 207.
    const int left = std::max(0, std::min(centre - wide / 2, screen->w - wide));
    const int top = y + legend_y0, high = legend_y1 - legend_y0;
    // The whole box is filled with the edge colour first; the inner fill, one pixel smaller on
    // every side, leaves the edge as a frame.
    SDL_Rect edge = {static_cast<Sint16>(left), static_cast<Sint16>(top), static_cast<Uint16>(wide),
                     static_cast<Uint16>(high)};
    SDL_FillRect(screen, &edge, SDL_MapRGB(screen->format, edge_rgb[0], edge_rgb[1], edge_rgb[2]));
    SDL_Rect inside = {static_cast<Sint16>(left + 1), static_cast<Sint16>(top + 1), static_cast<Uint16>(wide - 2),
                       static_cast<Uint16>(high - 2)};
    SDL_FillRect(screen, &inside, SDL_MapRGB(screen->format, fill_rgb[0], fill_rgb[1], fill_rgb[2]));
    SDL_UpdateRect(screen, edge.x, edge.y, edge.w, edge.h);
    const Uint32 white = SDL_MapRGB(screen->format, 255, 255, 255);
    // Lines start 3 pixels below the top: six lines reach top + 73, inside the 88-pixel box.
    for (size_t i = 0; i < lines.size(); ++i)
        text::draw(lines[i], screen, left + 10, top + 3 + line_gap * static_cast<int>(i), white);
}
}
