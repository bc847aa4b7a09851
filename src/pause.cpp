// The pause of play: the frozen frame dimmed, the box of the controls as
// bound, and the wait for the key that resumes.
#include "pause.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "etc.h"
#include "input.h"
#include "key_legend.h"
#include "options_screen.h"
#include "text.h"
#include "volume.h"

namespace pause_screen {
namespace {
typedef std::unique_ptr<SDL_Surface, surface_free> surface_ptr;

// Milliseconds between two polls while paused.
const Uint32 idle_pause = 20;
const int line_gap = 15;
const int padding = 10;

// The frame at half brightness, and the box in the middle.
void draw(SDL_Surface* screen, SDL_Surface* frame)
{
    const std::vector<std::string> lines = key_legend::pause_lines();
    const int line_count = static_cast<int>(lines.size());
    SDL_BlitSurface(frame, nullptr, screen, nullptr);
    surface_ptr shade(SDL_CreateRGBSurface(SDL_SWSURFACE, screen->w, screen->h, 32, 0, 0, 0, 0));
    if (shade) {
        SDL_FillRect(shade.get(), nullptr, 0);
        SDL_SetAlpha(shade.get(), SDL_SRCALPHA, 128);
        SDL_BlitSurface(shade.get(), nullptr, screen, nullptr);
    }
    int box_w = 0;
    for (int i = 0; i < line_count; ++i)
        box_w = std::max(box_w, text::width(lines[i]));
    box_w = std::min(box_w + 2 * padding, static_cast<int>(screen->w));
    const int box_h = std::min(line_count * line_gap + 2 * padding, static_cast<int>(screen->h));
    const int left = (screen->w - box_w) / 2, top = (screen->h - box_h) / 2;
    SDL_Rect border = {static_cast<Sint16>(left), static_cast<Sint16>(top), static_cast<Uint16>(box_w),
                       static_cast<Uint16>(box_h)};
    SDL_FillRect(screen, &border, SDL_MapRGB(screen->format, 255, 255, 255));
    SDL_Rect inside = {static_cast<Sint16>(left + 1), static_cast<Sint16>(top + 1),
                       static_cast<Uint16>(std::max(0, box_w - 2)), static_cast<Uint16>(std::max(0, box_h - 2))};
    SDL_FillRect(screen, &inside, SDL_MapRGB(screen->format, 16, 16, 48));
    const Uint32 white = SDL_MapRGB(screen->format, 255, 255, 255);
    for (int i = 0; i < line_count; ++i)
        text::draw_centre(lines[i], screen, screen->w / 2, top + padding + line_gap * i + line_gap / 2, white);
    SDL_UpdateRect(screen, 0, 0, 0, 0);
}

// The window shown again (mapped, restored, uncovered) or resized: what
// it showed may be gone.
bool shown_again(const SDL_Event& event)
{
    return event.type == SDL_VIDEOEXPOSE || event.type == SDL_VIDEORESIZE ||
           (event.type == SDL_ACTIVEEVENT && event.active.gain && (event.active.state & SDL_APPACTIVE));
}

void show(SDL_Surface* screen, SDL_Surface* frame)
{
    SDL_BlitSurface(frame, nullptr, screen, nullptr);
    SDL_UpdateRect(screen, 0, 0, 0, 0);
}
}

bool run(SDL_Surface* screen, input::controls& flags, void (*print)(SDL_Surface*))
{
    surface_ptr frame(SDL_ConvertSurface(screen, screen->format, SDL_SWSURFACE));
    if (frame)
        draw(screen, frame.get());
    // Only the commands count here; the flags take the releases alone.
    input::controls scratch = flags;
    for (;;) {
        leave_if_stopped();
        SDL_Event event;
        while (input::poll(event)) {
            input::command c = input::in_play(event, scratch);
            input::releases(event, flags);
            if (c == input::C_NONE && event.type == SDL_KEYDOWN && event.key.keysym.sym == options_screen::title_key) {
                options_screen::run(screen);
                // Keys let go meanwhile were not seen here, and a key held
                // may work another control now.
                flags = {false, false, false, false, false};
                input::forget_held();
                if (frame)
                    draw(screen, frame.get());
                continue;
            }
            if (frame && shown_again(event))
                draw(screen, frame.get());
            switch (c) {
            case input::C_PAUSE:
                if (frame)
                    show(screen, frame.get());
                return true;
            case input::C_ESCAPE:
                if (frame)
                    show(screen, frame.get());
                return false;
            case input::C_PRINT: print(screen); break;
            case input::C_MUTE: volume::toggle_mute(); break;
            default: break;
            }
        }
        pacing::delay(idle_pause);
    }
}
}
