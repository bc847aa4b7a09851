// Vantrel's entry point and game shell: the command line, start-up and
// shut-down, the title screen, the play loop, level
// descriptions, screenshots and the hi-score table.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include <SDL.h>

#include "arena.h"
#include "assists.h"
#include "debug.h"
#include "demo.h"
#include "dirs.h"
#include "display.h"
#include "etc.h"
#include "flight_recorder.h"
#include "flights.h"
#include "game.h"
#include "ghost.h"
#include "input.h"
#include "level_error.h"
#include "levels.h"
#include "loadimag.h"
#include "medals.h"
#include "movers.h"
#include "key_legend.h"
#include "name_field.h"
#include "options_screen.h"
#include "pause.h"
#include "play_view.h"
#include "practice.h"
#include "progress.h"
#include "records.h"
#include "save_file.h"
#include "score_table.h"
#include "settings.h"
#include "settings_file.h"
#include "shared_flights.h"
#include "shop.h"
#include "sound.h"
#include "start_up.h"
#include "text.h"
#include "volume.h"
#include "vantrel_private.h"
#include "weapons.h"

namespace flags {
bool fullscreen = true;
int width = 640;
int height = 480;
}

namespace {
const char* const this_file = "vantrel";

// Thrown after an SDL start-up failure has been reported on standard error.
class up {};

const char* const help_text =
    "\n"
    "It's a game, you know how to play games, don't you?\n"
    "\n"
    "Optional arguments:\n"
    "--fullscreen: run in fullscreen mode\n"
    "--window: run in window\n"
    "-r(number)x(number) Run in specified resolution.  \n"
    "    e.g. -r800x600.  Default is -r640x480.\n"
    "--show-dirs: show directories where vantrel looks for stuff\n"
    "--help: show this text which you are reading right now\n";

bool has_arg(int argc, char** argv, const std::string& wanted)
{
    for (int i = 0; i < argc; ++i) {
        if (wanted == argv[i])
            return true;
    }
    return false;
}

// A decimal int as a stream reads it: leading white space, a sign, digits;
// the rest is ignored. Empty text, no number or a number too long fail.
bool resolution_number(const std::string& s, int& value)
{
    std::size_t at = 0;
    while (at < s.size() && std::isspace(static_cast<unsigned char>(s[at])))
        ++at;
    if (at + 1 < s.size() && s[at] == '+' && std::isdigit(static_cast<unsigned char>(s[at + 1])))
        ++at;
    return read_int(s, at, value);
}

// "-r<width>x<height>" anywhere in arg: its first '-' directly followed by
// its first 'r', with an 'x' somewhere after.
void try_resolution(const std::string& arg)
{
    std::string::size_type dash = arg.find('-');
    std::string::size_type r = arg.find('r');
    std::string::size_type x = arg.find('x');
    if (x == std::string::npos || r == std::string::npos || r >= x || dash == std::string::npos ||
        r != dash + 1)
        return;
    int w = 0;
    int h = 0;
    if (!resolution_number(arg.substr(r + 1, x - r - 1), w) || !resolution_number(arg.substr(x + 1), h))
        return;
    std::cout << "Resolution: " << w << "x" << h << std::endl;
    if (w > display::max_side || h > display::max_side) {
        std::cout << w << "x" << h << " is too large: at most " << display::max_side << "x" << display::max_side
                  << "; ignored" << std::endl;
    } else if (w > 299 && h > 199) {
        flags::width = w;
        flags::height = h;
    } else {
        std::cout << w << "x" << h << "??  You've got to be kidding." << std::endl;
    }
}

// Waits for the next key or pad button press; every other event is dropped.
SDLKey wait_for_key() { return input::wait_press(); }

typedef void (*signal_handler)(int);
// SIGHUP comes when the terminal that started the game closes.
const int stop_signals[] = {SIGTERM, SIGINT, SIGHUP};
const int stop_signal_count = static_cast<int>(std::size(stop_signals));
// What the stop signals did before the game took them over (SDL's own
// handlers, which make a quit request that every screen ignores).
signal_handler replaced_handlers[stop_signal_count] = {SIG_DFL, SIG_DFL, SIG_DFL};
// A write to a closed standard output (vantrel | head) fails quietly
// instead of killing the game before its score is saved.
signal_handler replaced_pipe_handler = SIG_DFL;
}

// SIGTERM, SIGINT and SIGHUP only set the flag; the screens do the rest.
extern "C" void on_stop_signal(int) { stop_requested = 1; }

namespace {
// A stop signal that the game was started with ignored stays ignored.
void catch_stop_signals()
{
    for (int i = 0; i < stop_signal_count; ++i) {
        replaced_handlers[i] = std::signal(stop_signals[i], on_stop_signal);
        if (replaced_handlers[i] == SIG_IGN)
            std::signal(stop_signals[i], SIG_IGN);
    }
}

void release_pipe_signal()
{
    if (replaced_pipe_handler != SIG_ERR)
        std::signal(SIGPIPE, replaced_pipe_handler);
}

void release_stop_signals()
{
    for (int i = 0; i < stop_signal_count; ++i) {
        if (replaced_handlers[i] != SIG_ERR)
            std::signal(stop_signals[i], replaced_handlers[i]);
    }
}

// With no display at all SDL falls back to a video driver that shows
// nothing; the game would wait on a screen nobody sees. A driver the user
// asked for is taken as meant (the tests ask for "dummy").
bool shows_nothing(std::string& driver)
{
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (asked && *asked)
        return false;
    char name[64];
    if (!SDL_VideoDriverName(name, sizeof name))
        return false;
    driver = name;
    return driver == "offscreen" || driver == "dummy";
}
}

bool process_args(int argc, char** argv)
{
    if (has_arg(argc, argv, "--help")) {
        std::cout << help_text << std::endl << settings::help_lines() << settings_file::help_line
                  << practice::help_line << std::flush;
        return true;
    }
    if (has_arg(argc, argv, "--show-dirs")) {
        std::cout << start_up::data_places() << std::endl;
        return true;
    }
    if (has_arg(argc, argv, "--window"))
        flags::fullscreen = false;
    if (has_arg(argc, argv, "--fullscreen"))
        flags::fullscreen = true;
    for (int i = 0; i < argc; ++i)
        try_resolution(argv[i]);
    settings::read(argc, argv);
    return false;
}

bool do_title_screen(SDL_Surface* screen, int* start_level)
{
    const int levels = count_levels(dirs::level_file);
    // Left idle, the title plays the demos and then shows itself again.
    for (;;) {
        SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, 0, 0, 0));
        SDL_Surface* title = load_image("title.png");
        int x = screen->w - title->w > 1 ? (screen->w - title->w) / 2 : 0;
        int y = screen->h - title->h > 1 ? (screen->h - title->h) / 2 : 0;
        SDL_Rect where = {static_cast<Sint16>(x), static_cast<Sint16>(y), 0, 0};
        SDL_BlitSurface(title, nullptr, screen, &where);
        SDL_FreeSurface(title);
        key_legend::draw_title_legend(screen, x, y);
        SDL_UpdateRect(screen, 0, 0, 0, 0);
        Uint32 white = SDL_MapRGBA(screen->format, 255, 255, 255, 255);
        text::draw("Press (almost) any key to start", screen, x + 300, y + 300, white);
        text::draw("Or escape to quit", screen, x + 300, y + 315, white);
        text::draw(options_screen::title_line, screen, x + 460, y + 315, white);
        text::draw(progress::continue_line(levels), screen, x + 300, y + 330, white);
        SDLKey key;
        if (!demo::wait_title_key(screen, key))
            continue;
        // O shows the Options screen, then the title again.
        if (key == options_screen::title_key) {
            options_screen::run(screen);
            continue;
        }
        // T shows the practice list, then the title again.
        if (key == SDLK_t) {
            practice::run(screen, [&](practice::session& s) { play_game(screen, s.level, &s); });
            continue;
        }
        if (start_level && key != SDLK_ESCAPE)
            *start_level = progress::title_start(key, levels);
        return key == SDLK_ESCAPE;
    }
}

void show_description(SDL_Surface* screen, const std::string& description)
{
    const int left = 20;
    const int top = 20;
    const int gap = 15;
    // D plays the level's demo, if it has one, and shows the description again.
    do {
        SDL_Event event;
        while (input::poll(event)) {
        }
        Uint32 white = SDL_MapRGBA(screen->format, 255, 255, 255, 255);
        std::string::size_type start = 0;
        int i = 0;
        // A key pressed while the lines appear shows the rest at once.
        bool hurry = false;
        // Text after the last line feed is not shown.
        for (std::string::size_type nl = description.find('\n'); nl != std::string::npos;
             nl = description.find('\n', start)) {
            leave_if_stopped();
            text::draw(description.substr(start, nl - start), screen, left, top + gap * i, white);
            SDLKey ignored;
            hurry = hurry || input::wait_press_for(50, ignored);
            start = nl + 1;
            ++i;
        }
        text::draw(records::line_for(description), screen, left, top + gap * (i + 1), white);
        medals::draw_description_line(screen, description, left, top + gap * (i + 2));
        text::draw("Press any key", screen, 20, 420, white);
        // While the player reads, so that D shows its demo at once.
        demo::prepare();
    } while (wait_for_key() == SDLK_d && demo::play_for(screen, description));
    // Keys pressed or released meanwhile must not act in play.
    if (game::the_game)
        game::the_game->m_key_flags = {false, false, false, false, false};
}

void do_printscreen(SDL_Surface* screen)
{
    static int n = 0;
    std::string name = "VantrelScreenShot" + int2str(n++) + ".bmp";
    SDL_RWops* out = SDL_RWFromFile(name.c_str(), "wb");
    if (out)
        SDL_SaveBMP_RW(screen, out, 1);
}

// The hi-score table: ten names and scores kept for the whole run, read
// once from save/scores; each new entry is put into the table the file
// holds when it is saved (another game may share the file); the name entry
// and the fireworks shown behind the table at the end of every game.
namespace hi_scores {
const int num = 10;
const int start_scores[num] = {500000, 300000, 200000, 100000, 50000,
                               20000,  10000,  5000,   2000,   1};
const char* const start_people[num] = {"Zorp", "Zorp", "Zorp", "Zorp", "Zorp",
                                       "Zorp", "Zorp", "Dunx", "Dunx", "Dunx"};
const int title_top = 20;
const int top = 50;
const int gap = 20;
const int people_left_off = -120;
const int score_left_off = 80;
const char* const title = "Top Vantrels";

// The fireworks: speeds in pixels per second, motion stepped as if at
// framesps frames per second.
const float fw_speed = 400;
const float framesps = 1000 / FRAME_MS;
const float grav = 200;
const float det_speed = 50;
const int fader_num = 200;
const int fader_speed = 100;
const float fader_time = 0.8f;
const double launch_chance = 0.12;
const double launch_spread = 0.1;
const double reference_height = 480;

namespace {
const char* const lazy_name = "Somebody very lazy";
const char* const prompt = "Enter your name";
const int prompt_top = 40;
const int backspace = 8;
const int del = 127;
// Where a table file that could not be read is kept before a save replaces it.
const std::string bad_file = dirs::hiscore_file + ".bad";

// Bumped by forget_loaded_table: a cache filled in an earlier generation
// counts as never filled.
int table_generation = 0;

// The entry of the game just ended, which a save puts into the table the
// file holds by then (another game may have saved meanwhile).
struct entry {
    int score;
    std::string name;
};
std::optional<entry> new_entry;

// Why the last save failed, in words for the table screen; "" after a save.
std::string save_problem;
// Under the table while a save waits for another game's lock.
const char* const waiting_line = "Waiting for another game to save...";

// True once per generation for the cache whose stamp is filled_in.
bool first_use(int& filled_in)
{
    if (filled_in == table_generation)
        return false;
    filled_in = table_generation;
    return true;
}

// Exactly num good lines, read without blocking (a FIFO or a folder in its
// place cannot be read).
bool read_file(std::vector<int>& score, std::vector<std::string>& people)
{
    std::string bytes;
    return save_file::read(dirs::hiscore_file, bytes) == save_file::FOUND &&
           score_table::parse(bytes, num, score, people);
}

int name_x(SDL_Surface* screen) { return screen->w / 2 + people_left_off; }
int row_y(int row) { return top + gap * row; }

// Unicode stays on only while a name is typed, on every way out.
struct unicode_on {
    unicode_on() { SDL_EnableUNICODE(1); }
    ~unicode_on() { SDL_EnableUNICODE(0); }
    unicode_on(const unicode_on&) = delete;
    unicode_on& operator=(const unicode_on&) = delete;
};

// Types the name of the new entry at row pos until Return.
void enter_name(SDL_Surface* screen, std::string& name, int pos)
{
    unicode_on unicode;
    // The name stops before the score column.
    const int room = score_left_off - people_left_off;
    name_field::draw(screen, name, name_x(screen), row_y(pos), room, gap);
    SDL_Event event;
    for (;;) {
        input::wait(event);
        if (event.type != SDL_KEYDOWN)
            continue;
        // The whole Unicode value: a character above 255 must not pass as
        // its low byte.
        int c = event.key.keysym.unicode;
        // Delete comes with no character here, so its key counts as well.
        SDLKey sym = event.key.keysym.sym;
        bool erase = c == backspace || c == del || sym == SDLK_BACKSPACE || sym == SDLK_DELETE;
        if (erase && !name.empty()) {
            name.erase(name.size() - 1);
            sound::play(sound::CLANG);
        } else if (!erase && c >= ' ' && c <= '~' && name_field::fits(name + static_cast<char>(c), room)) {
            // Delete never adds a character, not even on an empty name.
            name += static_cast<char>(c);
            sound::play(sound::PFFT);
        }
        name_field::draw(screen, name, name_x(screen), row_y(pos), room, gap);
        if (sym == SDLK_RETURN)
            return;
    }
}

// A line centred under the table.
void show_line_under_table(SDL_Surface* screen, const std::string& line)
{
    const Uint32 white = SDL_MapRGB(screen->format, 255, 255, 255);
    text::draw(line, screen, std::max(0, (screen->w - text::width(line)) / 2), row_y(num + 1), white);
}
}

void forget_loaded_table()
{
    ++table_generation;
    save_problem.clear();
}

void load_scores(std::vector<int>& score, std::vector<std::string>& people)
{
    static std::vector<int> i_scores;
    static std::vector<std::string> i_people;
    static int first = -1;  // the generation read in; -1: not read yet
    if (first_use(first)) {
        i_scores.clear();
        i_people.clear();
        if (!read_file(i_scores, i_people)) {
            std::cout << "Failed to load scores from " << dirs::hiscore_file
                      << " .  Creating default scores." << std::endl;
            i_scores.assign(start_scores, start_scores + num);
            i_people.assign(start_people, start_people + num);
        }
    }
    score = i_scores;
    people = i_people;
}

std::vector<int>& scores()
{
    static std::vector<int> list;
    static int first = -1;
    if (first_use(first)) {
        std::vector<std::string> unused;
        load_scores(list, unused);
    }
    return list;
}

std::vector<std::string>& people()
{
    static std::vector<std::string> list;
    static int first = -1;
    if (first_use(first)) {
        std::vector<int> unused;
        load_scores(unused, list);
    }
    return list;
}

void save_scores()
{
    scores();
    people();
    // Under the file's lock: a table the file cannot give is kept aside, and
    // a new entry goes into the table the file holds now, which the screen
    // then shows; without one, or without a table there, the live table is written.
    auto readable = [](const std::string& bytes) {
        std::vector<int> s;
        std::vector<std::string> p;
        return score_table::parse(bytes, num, s, p);
    };
    save_file::outcome done = save_file::update(
        dirs::hiscore_file, readable, [](const std::string* bytes) -> std::optional<std::string> {
            if (!new_entry || !bytes)
                return score_table::text(scores(), people());
            std::vector<int> s;
            std::vector<std::string> p;
            score_table::parse(*bytes, num, s, p);
            bool in = score_table::insert(s, p, new_entry->score, new_entry->name) >= 0;
            scores() = s;
            people() = p;
            return in ? std::optional<std::string>(score_table::text(s, p)) : std::nullopt;
        },
        [] {
            if (SDL_Surface* screen = SDL_GetVideoSurface()) {
                show_line_under_table(screen, waiting_line);
                SDL_UpdateRect(screen, 0, 0, 0, 0);
            }
        });
    if (done.stopped) {
        // The entry is not written; the game is ending.
        std::cout << "Not saved: " << done.why << std::endl;
        return;
    }
    if (done.kept_aside)
        std::cout << "Kept the old " << dirs::hiscore_file << " as " << bad_file << " ." << std::endl;
    if (done.keep_failed)
        std::cout << "Failed to keep the old " << dirs::hiscore_file << " as " << bad_file << " ." << std::endl;
    save_problem = done.saved ? "" : done.why;
    if (!done.saved)
        std::cout << "Failed to write hi-scores to " << dirs::hiscore_file << " ." << std::endl;
}

void draw(SDL_Surface* screen)
{
    Uint32 white = SDL_MapRGB(screen->format, 255, 255, 255);
    int mid = screen->w / 2;
    text::draw(title, screen, (screen->w - text::width(title)) / 2, title_top, white);
    for (int i = 0; i < num; ++i) {
        text::draw(people()[i], screen, mid + people_left_off, row_y(i), white);
        text::draw(int2str(scores()[i]), screen, mid + score_left_off, row_y(i), white);
    }
    if (!save_problem.empty())
        show_line_under_table(screen, "The table could not be saved: " + save_problem);
}

void new_score(SDL_Surface* screen, int s)
{
    Uint32 black = SDL_MapRGB(screen->format, 0, 0, 0);
    Uint32 white = SDL_MapRGB(screen->format, 255, 255, 255);
    // Strict: a score equal to the tenth does not enter the table.
    if (scores()[num - 1] >= s) {
        animate(screen);
        return;
    }
    // Below every entry with the same score; the name is typed into it.
    const int pos = score_table::insert(scores(), people(), s, std::string());

    SDL_FillRect(screen, nullptr, black);
    draw(screen);
    SDL_UpdateRect(screen, 0, 0, 0, 0);
    text::draw(prompt, screen, (screen->w - text::width(prompt)) / 2, prompt_top, white);
    std::string& name = people()[pos];
    enter_name(screen, name, pos);
    if (name.empty())
        name = lazy_name;
    sound::play(sound::BOOM);
    new_entry = entry{s, name};
    save_scores();
    new_entry.reset();
    animate(screen);
}

bool launch_step(std::list<firework>& fireworks, int width, int height)
{
    if (randu() >= launch_chance)  // compared as double
        return false;
    firework f;
    float theta = static_cast<float>((2 * randu() - 1) * launch_spread);
    f.x = static_cast<float>(randint(width));
    f.y = static_cast<float>(height);
    f.dx = static_cast<float>(fw_speed * std::sin(static_cast<double>(theta)));
    // Launch speed grows with the root of the height, so bursts keep their
    // place relative to the screen.
    double speed = -fw_speed * std::sqrt(height / reference_height);
    f.dy = static_cast<float>(std::cos(static_cast<double>(theta)) * speed * (0.8 + 0.2 * randu()));
    fireworks.push_back(f);
    sound::play(sound::PFFT, 0.3f);
    return true;
}

bool rocket_step(firework& f)
{
    // float on purpose: the motion is stepped in single precision
    f.x += f.dx / framesps;
    f.y += f.dy / framesps;
    f.dy += grav / framesps;
    return f.dy >= det_speed;
}

void burst(const firework& f, std::list<fader>& faders)
{
    for (int i = 0; i < fader_num; ++i) {
        // A direction even over a sphere, of which the screen keeps two
        // components: the burst is a disc densest near its rim.
        float z = 2 * randu() - 1;
        double s = std::sqrt(1.0 - static_cast<double>(z) * z);
        float phi = static_cast<float>(2 * randu() * pi);
        fader spark;
        spark.x = f.x;
        spark.y = f.y;
        spark.dx = static_cast<float>(fader_speed * s * std::sin(static_cast<double>(phi)));
        spark.dy = static_cast<float>(fader_speed * s * std::cos(static_cast<double>(phi)));
        // One draw each, red then green then blue.
        spark.r = 128 + randint(128);
        spark.g = 128 + randint(128);
        spark.b = 128 + randint(128);
        spark.life = fader_time;
        faders.push_back(spark);
    }
    sound::play(sound::POP, 0.5f);
}

bool spark_step(fader& f)
{
    f.x += f.dx / framesps;
    f.y += f.dy / framesps;
    // double on purpose: 0.8 - 20 steps lands just below 0, so a spark shows 19 frames
    f.life = static_cast<float>(f.life - FRAME_SECONDS);
    return f.life >= 0;
}

void draw_frame(SDL_Surface* screen, SDL_Surface* fw_pic, const std::list<firework>& fireworks,
                const std::list<fader>& faders)
{
    SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, 0, 0, 0));
    for (const firework& f : fireworks) {
        SDL_Rect at = {static_cast<Sint16>(static_cast<int>(f.x)),
                       static_cast<Sint16>(static_cast<int>(f.y)), 0, 0};
        SDL_UpperBlit(fw_pic, nullptr, screen, &at);
    }
    if (SDL_MUSTLOCK(screen))
        SDL_LockSurface(screen);
    for (const fader& f : faders) {
        int x = static_cast<int>(f.x);
        int y = static_cast<int>(f.y);
        if (x < 0 || x >= screen->w || y < 0 || y >= screen->h)
            continue;
        float k = minmax(0.0f, f.life / fader_time, 1.0f);
        putpixel(screen, x, y,
                 SDL_MapRGBA(screen->format, static_cast<Uint8>(static_cast<int>(f.r * k)),
                             static_cast<Uint8>(static_cast<int>(f.g * k)),
                             static_cast<Uint8>(static_cast<int>(f.b * k)), 255));
    }
    if (SDL_MUSTLOCK(screen))
        SDL_UnlockSurface(screen);
    draw(screen);
    SDL_UpdateRect(screen, 0, 0, 0, 0);
}

void animate(SDL_Surface* screen)
{
    std::unique_ptr<SDL_Surface, surface_free> fw_pic(create_surface(2, 2, alpha_channel));
    if (!fw_pic)
        return;
    SDL_FillRect(fw_pic.get(), nullptr, SDL_MapRGB(fw_pic->format, 255, 255, 255));
    std::list<firework> fireworks;
    std::list<fader> faders;
    SDL_Event event;
    for (;;) {
        leave_if_stopped();
        // At most one event a frame; the first key-down or pad button ends the display.
        if (input::poll(event) && input::is_press(event))
            return;
        launch_step(fireworks, screen->w, screen->h);
        for (auto f = fireworks.begin(); f != fireworks.end();) {
            if (rocket_step(*f)) {
                burst(*f, faders);
                f = fireworks.erase(f);
            } else {
                ++f;
            }
        }
        for (auto f = faders.begin(); f != faders.end();)
            f = spark_step(*f) ? std::next(f) : faders.erase(f);
        draw_frame(screen, fw_pic.get(), fireworks, faders);
        // A flat pause, not a deadline: a frame takes a little over FRAME_MS.
        SDL_Delay(FRAME_MS);
    }
}
}




namespace {
void fill_black(SDL_Surface* screen, int w, int h)
{
    SDL_Rect r = {0, 0, static_cast<Uint16>(w), static_cast<Uint16>(h)};
    SDL_FillRect(screen, &r, SDL_MapRGB(screen->format, 0, 0, 0));
    SDL_UpdateRect(screen, 0, 0, w, h);
}

// The five control flags follow the keys and pads; Escape ends the game
// after this frame; Print Screen saves the screen; M mutes; P, Pause, the
// pad's Start or a lost focus ask for the pause, which takes the events
// after it. A stop asked for leaves at once.
void read_keys(SDL_Surface* screen, game& g, bool& dont_stop, bool& pause, practice::session* practice)
{
    leave_if_stopped();
    input::next_frame(g.m_key_flags);
    SDL_Event event;
    while (!pause && input::poll(event)) {
        if (ghost::take_key(event))
            continue;
        if (practice && practice::take_key(*practice, event)) {
            dont_stop = false;
            continue;
        }
        switch (input::in_play(event, g.m_key_flags)) {
        case input::C_ESCAPE: dont_stop = false; break;
        case input::C_PRINT: do_printscreen(screen); break;
        case input::C_MUTE: volume::toggle_mute(); break;
        case input::C_PAUSE:
        case input::C_FOCUS_LOST: pause = true; break;
        default: break;
        }
    }
}

}



namespace {
// A new game's status and fitting.
void start_values(game& g)
{
    player_status& s = g.m_player_status;
    s.score = 0;
    s.money = 0;
    s.shield = MAX_SHIELD;
    s.lives = 3;
    s.in_shop = false;
    s.max_energy = s.energy = calc_ship_battery();
    s.invulnerability = 0;
    g.m_weapon_mounts.assign(mounts, mounts + mount_count);
    g.m_engine = ET_PIFFLER;
    g.m_systems.assign(system_slots, ST_EMPTY);
}
}

void play_game(SDL_Surface* screen, int start_level, practice::session* practice)
{
    fill_black(screen, screen->w, screen->h);
    const int screen_w = screen->w, screen_h = screen->h;
    const int view_h = screen_h - 32;

    game g;
    game::the_game = &g;
    arena the_arena;
    g.m_arena = &the_arena;
    play_view shown(screen);
    start_values(g);
    assists::start(g);
    level_loader levels(dirs::level_file);
    progress::game_run run(levels, the_arena, start_level);
    flight_recorder recorder;
    std::unique_ptr<ghost> the_ghost;

    bool dont_stop = true;

    // No life left ends the game also when the last one was lost in the
    // frame that completed the level, whose countdown still runs.
    while (dont_stop && !the_arena.player_is_dead() && g.m_player_status.lives > 0) {
        std::string description;
        bool loaded = false;
        if (!levels.end_of_file()) {
            if (practice) {
                practice::fit(*practice, g);
                assists::start(g);
            }
            flight_recorder::seed_level(run.level() + 1);
            loaded = next_level_or_tell(levels, the_arena, description, screen, [] { wait_for_key(); });
        }
        if (loaded) {
            run.started(description);
            recorder.begin(run.level(), description, g);
        }
        if (!description.empty() && !(practice && practice->restarted))
            show_description(screen, description);
        the_ghost = loaded ? ghost::for_level(recorder.run()) : nullptr;

        shown.fit(the_arena);
        fill_black(screen, screen_w, view_h);
        if (!loaded)
            dont_stop = false;

        while (!the_arena.level_complete() && !the_arena.player_is_dead() && dont_stop) {
            player_status& status = g.m_player_status;
            if (status.in_shop) {
                SDL_Rect r = {0, 0, static_cast<Uint16>(screen->w), static_cast<Uint16>(view_h)};
                shop(screen, &r);
            }
            Uint32 old_time = pacing::ticks();
            bool pause = false;
            read_keys(screen, g, dont_stop, pause, practice);
            if (pause && dont_stop) {
                dont_stop = pause_screen::run(screen, g.m_key_flags, do_printscreen);
                old_time = pacing::ticks();  // the frame clock starts afresh
            }

            recorder.step(g);
            run.frame();
            shown.draw_frame(the_arena, nullptr, [&] {
                if (the_ghost)
                    the_ghost->draw(screen, the_arena, shown.window(), shown.view_h(), recorder.frames());
                assists::draw_mark(screen, g);
            });
            pacing::rest_of_frame(old_time);
        }

        // Only a level played now: past the last one, the last stays complete.
        if (loaded && the_arena.level_complete()) {
            SDL_Rect view = {0, 0, static_cast<Uint16>(screen_w), static_cast<Uint16>(view_h)};
            if (assists::any(g)) {
                fade_out(screen, view);  // an assisted time counts for nothing
            } else {
                flights::keep(recorder.complete(g));
                run.complete(screen, view, g.m_player_status.score);
                medals::show_completion(screen, view, recorder.run().title, recorder.frames());
            }
            g.m_player_status.shield = MAX_SHIELD;
        }
        if (practice)
            break;  // one level alone
    }
    if (practice)
        return;
    if (assists::any(g))
        hi_scores::animate(screen);  // the table, with no entry
    else
        hi_scores::new_score(screen, g.m_player_status.score);
}

int SDL_main(int argc, char** argv)
{
    // Before the first line is printed: a standard output closed early
    // (vantrel | head) makes writes fail quietly instead of ending the game.
    replaced_pipe_handler = std::signal(SIGPIPE, SIG_IGN);
    do_later release_pipe(release_pipe_signal);
    if (process_args(argc, argv))
        return 0;
    try {
        // The audio starts apart, with the sound below: without it the game runs silent.
        if (SDL_Init(SDL_INIT_VIDEO) < 0) {
            fprintf(stderr, "Couldn't initialize SDL: %s\n", SDL_GetError());
            throw up();
        }
        do_later quit_sdl(SDL_Quit);
        std::string driver;
        if (shows_nothing(driver)) {
            fprintf(stderr, "Couldn't initialize SDL: %s\n",
                    ("no display found (SDL fell back to the video driver " + driver +
                     ", which shows nothing)").c_str());
            throw up();
        }
        catch_stop_signals();
        do_later release_signals(release_stop_signals);
        // The kept settings, where the command line did not set them.
        settings_file::load(flags::fullscreen);
        display::fit_resolution(flags::width, flags::height);
        display::prepare(flags::width, flags::height);
        input::open_pads();
        do_later close_pads(input::close_pads);
        Uint32 video_flags = SDL_HWSURFACE | (flags::fullscreen ? SDL_FULLSCREEN : 0);
        SDL_Surface* screen = SDL_SetVideoMode(flags::width, flags::height, 32, video_flags);
        if (!screen) {
            fprintf(stderr, "Couldn't set video mode: %s\n", SDL_GetError());
            throw up();
        }
        SDL_WM_SetCaption("Vantrel", "Vantrel");
        do_later quit_text(text::exit);
        if (!start_up::load_font(std::cerr))
            throw up();
        try {
            SDL_InitSubSystem(SDL_INIT_AUDIO);  // a failure here fails the mixer's start
            sound::init();
        } catch (...) {
            dbg_log(this_file, __LINE__, "Sound initialisation failed!  Will run silently");
        }
        do_later quit_sound(sound::kill);
        volume::apply();
        SDL_ShowCursor(SDL_DISABLE);
        if (!shared_flights::check(std::cerr))
            return 1;
        shown_background replay_shown;
        shared_flights::replay(screen, [&](arena& a) {
            const int view_h = screen->h - 32;
            const SDL_Rect window = fit_view(screen->w, view_h, a.width() * TILE_SIZE, a.height() * TILE_SIZE);
            draw_arena(screen, a, replay_shown, window, view_h);
            update_player_status(screen);
        });
        // --level starts a game at once.
        if (progress::level_asked())
            play_game(screen, progress::level_option_start(count_levels(dirs::level_file)));
        int start_level = 1;
        while (!do_title_screen(screen, &start_level))
            play_game(screen, start_level);
    } catch (...) {
    }
    return 0;
}

#ifndef VANTREL_NO_MAIN
int main(int argc, char** argv) { return SDL_main(argc, argv); }
#endif
