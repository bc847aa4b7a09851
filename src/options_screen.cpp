// The Options screen: its lines, each tied to a setting of save/settings,
// the moves between them, the wait for a key to bind, and the drawing in
// the game's look (white text on black, the chosen line on the shop's blue).
#include "options_screen.h"

#include <algorithm>
#include <cstdlib>

#include "display.h"
#include "etc.h"
#include "input.h"
#include "key_bindings.h"
#include "settings_file.h"
#include "sound.h"
#include "text.h"

namespace options_screen {
const char* const title_line = "O: options";

namespace {
enum kind { K_VALUE, K_KEY, K_RESTORE };

struct item {
    const char* label;
    const char* setting;  // its name in save/settings; nullptr for Restore defaults
    kind how;
    key_bindings::action key;
};

const item items[] = {
    {"Volume", "volume", K_VALUE, key_bindings::A_COUNT},
    {"Sound", "mute", K_VALUE, key_bindings::A_COUNT},
    {"Screen", "full_screen", K_VALUE, key_bindings::A_COUNT},
    {"Window scale", "scale", K_VALUE, key_bindings::A_COUNT},
    {"Thrust", "key_thrust", K_KEY, key_bindings::A_THRUST},
    {"Turn left", "key_left", K_KEY, key_bindings::A_LEFT},
    {"Turn right", "key_right", K_KEY, key_bindings::A_RIGHT},
    {"Fire", "key_fire", K_KEY, key_bindings::A_FIRE},
    {"Beam", "key_beam", K_KEY, key_bindings::A_BEAM},
    {"Pause", "key_pause", K_KEY, key_bindings::A_PAUSE},
    {"Screenshot", "key_screenshot", K_KEY, key_bindings::A_SCREENSHOT},
    {"Pad fire", "pad_fire", K_VALUE, key_bindings::A_COUNT},
    {"Pad beam", "pad_beam", K_VALUE, key_bindings::A_COUNT},
    {"Pad thrust", "pad_thrust", K_VALUE, key_bindings::A_COUNT},
    {"Pad dead zone", "pad_dead_zone", K_VALUE, key_bindings::A_COUNT},
    {"Aids", "aids", K_VALUE, key_bindings::A_COUNT},
    {"Restore defaults", nullptr, K_RESTORE, key_bindings::A_COUNT},
};

const char* const title = "Options";
// The lines under the list; short, so that they fit the narrowest screen.
const std::vector<std::string> hints = {"Up, Down: choose", "Return, Left, Right: change", "Escape: back"};
const int title_top = 20, list_top = 50, line_gap = 20, hint_gap = 15, hint_lines = 3;

// The items in the order shown.
std::vector<const item*> shown_items()
{
    std::vector<const item*> out;
    for (const item& i : items)
        out.push_back(&i);
    return out;
}

std::vector<std::string> steps(int low, int high, int step)
{
    std::vector<std::string> out;
    for (int v = low; v <= high; v += step)
        out.push_back(std::to_string(v));
    return out;
}

// The values a line steps through, in order.
std::vector<std::string> choices(const std::string& setting, SDL_Surface* screen)
{
    if (setting == "volume")
        return steps(0, 100, 10);
    if (setting == "pad_dead_zone")
        return steps(0, 50, 5);
    if (setting == "scale")
        return steps(1, display::largest_scale(screen->w, screen->h), 1);
    if (setting.compare(0, 4, "pad_") == 0) {
        std::vector<std::string> out;
        for (int i = 0; i < key_bindings::pad_choice_count; ++i)
            out.push_back(key_bindings::pad_name(key_bindings::pad_choices[i]));
        return out;
    }
    return {"off", "on"};
}

// A value as the line shows it.
std::string shown(const std::string& setting, const std::string& value)
{
    if (setting == "volume" || setting == "pad_dead_zone")
        return value + " %";
    if (setting == "mute")
        return value == "on" ? "off" : "on";
    if (setting == "full_screen")
        return value == "on" ? "full screen" : "window";
    if (setting == "scale")
        return value + " x";
    if (setting.compare(0, 4, "pad_") == 0)
        return key_bindings::pad_label(key_bindings::pad_named(value));
    return value;
}

std::string value_of(const item& i)
{
    if (i.how == K_KEY)
        return key_bindings::label(key_bindings::key(i.key));
    if (i.how == K_RESTORE)
        return "";
    return shown(i.setting, settings_file::find(i.setting)->give());
}

// The settings a change of the item may move: a key or button swaps with another.
std::vector<std::string> moved_by(const item& i)
{
    const std::string name = i.setting;
    std::vector<std::string> out;
    for (const std::string& n : settings_file::names()) {
        const bool same_group = (name.compare(0, 4, "key_") == 0 && n.compare(0, 4, "key_") == 0) ||
                                (name.compare(0, 4, "pad_") == 0 && n.compare(0, 4, "pad_") == 0 &&
                                 n != "pad_dead_zone" && name != "pad_dead_zone");
        if (n == name || same_group)
            out.push_back(n);
    }
    return out;
}

// The value `by` steps on from the current one (-1 back, 1 on), wrapping
// when wrap; a value between the steps (from the file) goes to its neighbour.
std::string stepped(const std::vector<std::string>& values, const std::string& now, int by, bool wrap)
{
    const int n = static_cast<int>(values.size());
    int at = static_cast<int>(std::find(values.begin(), values.end(), now) - values.begin());
    int next;
    if (at < n) {
        next = at + by;
    } else {
        // Numbers: the first step above the value is where it would stand.
        const int v = std::atoi(now.c_str());
        at = 0;
        while (at < n && std::atoi(values[at].c_str()) < v)
            ++at;
        next = by > 0 ? at : at - 1;
    }
    if (wrap)
        return values[(next % n + n) % n];
    return values[minmax(0, next, n - 1)];
}

void fill(SDL_Surface* screen, int x, int y, int w, int h, Uint32 colour)
{
    SDL_Rect r = {static_cast<Sint16>(x), static_cast<Sint16>(y), static_cast<Uint16>(std::max(0, w)),
                  static_cast<Uint16>(std::max(0, h))};
    SDL_FillRect(screen, &r, colour);
}

// The whole screen, with these lines under the list.
void draw(SDL_Surface* screen, int chosen, const std::vector<std::string>& under)
{
    const Uint32 black = SDL_MapRGB(screen->format, 0, 0, 0);
    const Uint32 white = SDL_MapRGB(screen->format, 255, 255, 255);
    const Uint32 lit = SDL_MapRGB(screen->format, 64, 64, 128);
    fill(screen, 0, 0, screen->w, screen->h, black);
    text::draw_centre(title, screen, screen->w / 2, title_top, white);
    const std::vector<std::pair<std::string, std::string>> rows = lines();
    const int count = static_cast<int>(rows.size());
    // As many lines as fit above the hints, the chosen one among them.
    const int room = std::max(1, (screen->h - list_top - (hint_lines + 1) * hint_gap) / line_gap);
    const int first = minmax(0, chosen - room / 2, std::max(0, count - room));
    const int label_x = std::max(10, screen->w / 2 - 200), value_x = screen->w / 2 + 20;
    for (int i = first; i < std::min(count, first + room); ++i) {
        const int y = list_top + (i - first) * line_gap;
        if (i == chosen)
            fill(screen, label_x - 10, y - 4, screen->w - 2 * (label_x - 10), text::height() + 8, lit);
        text::draw(rows[i].first, screen, label_x, y, white);
        text::draw(rows[i].second, screen, value_x, y, white);
    }
    const int hint_top = screen->h - hint_lines * hint_gap - 5;
    for (size_t i = 0; i < under.size(); ++i)
        text::draw_centre(under[i], screen, screen->w / 2, hint_top + static_cast<int>(i) * hint_gap, white);
    SDL_UpdateRect(screen, 0, 0, 0, 0);
}

// Waits for the key of a key line; Escape or the pad's B cancels.
void bind_key(SDL_Surface* screen, int chosen, const item& it)
{
    draw(screen, chosen, {std::string("Press the key for ") + it.label, "Escape cancels"});
    SDL_Event event;
    for (;;) {
        input::wait(event);
        if (event.type == SDL_JOYBUTTONDOWN && event.jbutton.button == input::PB_B)
            return;
        if (event.type != SDL_KEYDOWN)
            continue;
        const SDLKey key = event.key.keysym.sym;
        if (key == SDLK_ESCAPE)
            return;
        if (key_bindings::bind(it.key, key)) {
            settings_file::save(moved_by(it));
            return;
        }
    }
}

void change(SDL_Surface* screen, const item& it, int by, bool wrap)
{
    const settings_file::setting* s = settings_file::find(it.setting);
    const std::string now = s->give();
    const std::string next = stepped(choices(it.setting, screen), now, by, wrap);
    if (next == now || !s->take(next))
        return;
    settings_file::save(moved_by(it));
    // A new loudness, or the sound on again, is heard at once.
    if (std::string(it.setting) == "volume" || std::string(it.setting) == "mute")
        sound::play(sound::KACHING);
}

void restore_defaults()
{
    std::vector<std::string> all;
    for (const item* it : shown_items()) {
        if (!it->setting)
            continue;
        const settings_file::setting* s = settings_file::find(it->setting);
        s->take(s->default_value);
        all.push_back(it->setting);
    }
    settings_file::save(all);
}
}

std::vector<std::pair<std::string, std::string>> lines()
{
    std::vector<std::pair<std::string, std::string>> out;
    for (const item* it : shown_items())
        out.emplace_back(it->label, value_of(*it));
    return out;
}

void run(SDL_Surface* screen)
{
    int chosen = 0;
    SDL_Event event;
    for (;;) {
        // The scale may set the video mode again: the screen is asked for anew.
        if (SDL_Surface* now = SDL_GetVideoSurface())
            screen = now;
        draw(screen, chosen, hints);
        const std::vector<const item*> shown = shown_items();
        const int count = static_cast<int>(shown.size());
        input::wait(event);
        const item& it = *shown[chosen];
        switch (input::in_menu(event)) {
        case input::MM_UP: chosen = (chosen + count - 1) % count; break;
        case input::MM_DOWN: chosen = (chosen + 1) % count; break;
        case input::MM_LEFT:
        case input::MM_RIGHT:
            if (it.how == K_VALUE)
                change(screen, it, input::in_menu(event) == input::MM_LEFT ? -1 : 1, false);
            break;
        case input::MM_CHOOSE:
            if (it.how == K_VALUE)
                change(screen, it, 1, true);
            else if (it.how == K_KEY)
                bind_key(screen, chosen, it);
            else
                restore_defaults();
            break;
        case input::MM_BACK: return;
        default: break;
        }
    }
}
}
