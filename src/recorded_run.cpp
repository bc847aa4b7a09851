// Recorded flights: the run file's text both ways and the folder of them,
// the ship's state and fitting, the frame step, and the replay driver that
// demos and tests take.
#include "recorded_run.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <sstream>
#include <system_error>

#include "arena.h"
#include "levels.h"

namespace recorded_run {

// Keeps the description's first line with its leading and trailing spaces cut: "  Caves  \nrest"
// gives "Caves"; an all-space or empty first line gives "".
std::string title_of(const std::string& description)
{
    std::string title = description.substr(0, description.find('\n'));
    title.erase(0, title.find_first_not_of(' '));
    title.erase(title.find_last_not_of(' ') + 1);
    return title;
}

// in_shop is cleared before each frame, so after the step it is true only if step_frame set it in
// that frame; check_trade reads what the frame before left.
void step(game& g)
{
    g.m_player_status.in_shop = false;
    step_frame(g);
}

// A 64-bit FNV-1a hash, printed as 16 zero-padded hex digits, over the map's size, every tile
// column by column, the gravity's bytes, the mover count and each mover's position; a change in
// any of them changes the print, which check compares with the recorded one.
std::string level_print(arena& a)
{
    unsigned long long h = 14695981039346656037ull;  // FNV-1a, 64 bits
    auto mix = [&](const void* p, size_t n) {
        for (size_t i = 0; i < n; ++i) {
            h ^= static_cast<const unsigned char*>(p)[i];
            h *= 1099511628211ull;
        }
    };
    const int w = a.width(), ht = a.height();
    mix(&w, sizeof w);
    mix(&ht, sizeof ht);
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < ht; ++y) {
            const int t = a.get(x, y);
            mix(&t, sizeof t);
        }
    }
    const float g = a.gravity();
    mix(&g, sizeof g);
    const int movers = a.num_movers();
    mix(&movers, sizeof movers);
    // A null mover adds nothing, though the count mixed above still includes it.
    for (int i = 0; i < a.num_movers(); ++i) {
        if (const mover* m = a.get_mover(i)) {
            mix(&m->m_x, sizeof m->m_x);
            mix(&m->m_y, sizeof m->m_y);
        }
    }
    std::ostringstream out;
    out << std::hex << std::setw(16) << std::setfill('0') << h;
    return out.str();
}

// Five characters in fixed places, u l r t f, with '.' for a key off: up and fire held give
// "u...f".
std::string flags_of(const game& g)
{
    const auto& k = g.m_key_flags;
    std::string out = ".....";
    if (k.up)
        out[0] = 'u';
    if (k.left)
        out[1] = 'l';
    if (k.right)
        out[2] = 'r';
    if (k.tractor)
        out[3] = 't';
    if (k.fire)
        out[4] = 'f';
    return out;
}
// A character missing or not the letter of its place leaves that key off, so "u" alone holds up
// and nothing else.
void set_flags(game& g, const std::string& flags)
{
    auto on = [&](size_t i, char c) { return i < flags.size() && flags[i] == c; };
    g.m_key_flags = {on(0, 'u'), on(1, 'l'), on(2, 'r'), on(3, 't'), on(4, 'f')};
}
// Exactly five characters, each '.' or the letter of its place; "ul..f" passes, "lu..." does not.
bool valid_flags(const std::string& flags)
{
    const std::string letters = "ulrtf";
    if (flags.size() != letters.size())
        return false;
    for (size_t i = 0; i < flags.size(); ++i) {
        if (flags[i] != '.' && flags[i] != letters[i])
            return false;
    }
    return true;
}

// One weapon type per mount and one system per slot, each in mount or slot order, with the engine
// between.
fitting fitting::of(const game& g)
{
    fitting f;
    for (const weapon_mount& m : g.m_weapon_mounts)
        f.weapons.push_back(m.type);
    f.engine = g.m_engine;
    for (system_id s : g.m_systems)
        f.systems.push_back(s);
    return f;
}

// Lengths must match the game's mounts and slots and every id must index its catalogue; fit and
// value index with these ids unchecked, so callers test valid first.
bool fitting::valid(const game& g) const
{
    auto within = [](int id, size_t n) { return id >= 0 && static_cast<size_t>(id) < n; };
    if (weapons.size() != g.m_weapon_mounts.size() || systems.size() != g.m_systems.size() ||
        !within(engine, engine_types().size()))
        return false;
    for (int w : weapons) {
        if (!within(w, weapon_types().size()))
            return false;
    }
    for (int s : systems) {
        if (!within(s, system_types().size()))
            return false;
    }
    return true;
}

// Copies only as far as the shorter of each pair of lists.
void fitting::fit(game& g) const
{
    for (size_t i = 0; i < weapons.size() && i < g.m_weapon_mounts.size(); ++i)
        g.m_weapon_mounts[i].type = static_cast<weapon_id>(weapons[i]);
    g.m_engine = static_cast<engine_id>(engine);
    for (size_t i = 0; i < systems.size() && i < g.m_systems.size(); ++i)
        g.m_systems[i] = static_cast<system_id>(systems[i]);
}

// The sum of the catalogue costs: an engine costing 300 with two weapons of 100 and no systems
// gives 500.
int fitting::value() const
{
    int v = engine_types()[static_cast<size_t>(engine)].cost;
    for (int w : weapons)
        v += weapon_types()[static_cast<size_t>(w)].cost;
    for (int s : systems)
        v += system_types()[static_cast<size_t>(s)].cost;
    return v;
}

// in_shop is cleared so a state taken in the shop compares equal to the same state taken away from
// it.
ship_state ship_state::of(const game& g)
{
    ship_state s;
    s.status = g.m_player_status;
    s.status.in_shop = false;
    for (const weapon_mount& m : g.m_weapon_mounts)
        s.reloads.push_back(m.reload);
    s.fit = fitting::of(g);
    return s;
}

// Status, then the fitting, then each mount's reload, as far as both lists reach.
void ship_state::put(game& g) const
{
    g.m_player_status = status;
    fit.fit(g);
    for (size_t i = 0; i < reloads.size() && i < g.m_weapon_mounts.size(); ++i)
        g.m_weapon_mounts[i].reload = reloads[i];
}

// max_energy is recomputed only when the systems differ from those before the trade; a change of
// weapons or engine keeps it.
void apply_trade(game& g, const trade& t)
{
    const fitting before = fitting::of(g);
    t.fit.fit(g);
    g.m_player_status.money = t.money;
    if (t.fit.systems != before.systems)
        g.m_player_status.max_energy = calc_ship_battery();
}

// At frame f a trade is applied before the flags; flags not listed at f stay as an earlier frame
// set them.
void play_frame(game& g, const run_file& run, int f)
{
    auto t = run.trades.find(f);
    if (t != run.trades.end())
        apply_trade(g, t->second);
    auto flags = run.flags.find(f);
    if (flags != run.flags.end())
        set_flags(g, flags->second);
    step(g);
}

// ----------------------------------------------------------------- writing

void write_status(std::ostream& out, const player_status& s)
{
    // The same names in the same order as read_status reads them.
    out << "score " << s.score << " money " << s.money << " shield " << s.shield << " lives " << s.lives
        << " energy " << s.energy << " max_energy " << s.max_energy << " invulnerability " << s.invulnerability;
}
void write_list(std::ostream& out, const char* name, const std::vector<int>& v)
{
    out << name;
    for (int i : v)
        out << ' ' << i;
}
void write_fitting(std::ostream& out, const fitting& f)
{
    write_list(out, "weapons", f.weapons);
    out << " engine " << f.engine << ' ';
    write_list(out, "systems", f.systems);
}

// Lines starting with '#' are skipped by read_run; the start is written as three "start" lines,
// one each for status, reloads and fitting.
std::string write_run(const run_file& r)
{
    std::ostringstream out;
    out << std::setprecision(9);  // floats read back exactly
    out << "title " << r.title << "\n"
        << "# Recorded by the scripted flight of the shipped levels (flown_levels.* with\n"
        << "# VANTREL_RECORD_RUNS naming the folder); replayed by levels_replay_test.cpp.\n"
        << "# Lines \"frame flags\" give the controls from that frame on (u up, l left,\n"
        << "# r right, t tractor, f fire, '.' off); \"frame shop\" the fitting and money\n"
        << "# after a trade made before that frame. Frames count from 0 in the level.\n"
        << "level " << r.level << "\n"
        << "seed " << r.seed << "\n"
        << "level_print " << r.print << "\n"
        << "start ";
    write_status(out, r.start.status);
    out << "\nstart ";
    write_list(out, "reloads", r.start.reloads);
    out << "\nstart ";
    write_fitting(out, r.start.fit);
    out << "\n";
    auto flag = r.flags.begin();
    auto shop = r.trades.begin();
    auto cheat = r.cheats.begin();
    // In frame order; at one frame a trade and a cheat come before the flags.
    while (flag != r.flags.end() || shop != r.trades.end() || cheat != r.cheats.end()) {
        // Above any frame a run can reach, so a list already written out never wins the
        // comparison; on a tie the trade comes first, then the cheat, then the flags.
        const int big = 1 << 30;
        int ff = flag != r.flags.end() ? flag->first : big, sf = shop != r.trades.end() ? shop->first : big,
            cf = cheat != r.cheats.end() ? cheat->first : big;
        if (sf <= ff && sf <= cf) {
            out << sf << " shop money " << shop->second.money << ' ';
            write_fitting(out, shop->second.fit);
            out << "\n";
            ++shop;
        } else if (cf <= ff) {
            out << cf << " cheat " << cheat->second << "\n";
            ++cheat;
        } else {
            out << ff << ' ' << flag->second << "\n";
            ++flag;
        }
    }
    // complete and end are written last; read_run refuses any line but end after complete.
    out << "complete " << r.complete << "\n"
        << "end lives " << r.end_lives << " score " << r.end_score << " money " << r.end_money << "\n";
    return out.str();
}

// ----------------------------------------------------------------- reading

namespace {
// Reads "name value" pairs in the given order.
template <typename T>
bool named(std::istream& in, const char* name, T& value)
{
    // Fails when the word is missing or not name, or the value does not read.
    std::string word;
    return static_cast<bool>(in >> word) && word == name && static_cast<bool>(in >> value);
}
// An int within [low, high].
bool named(std::istream& in, const char* name, int& value, int low, int high)
{
    return named(in, name, value) && value >= low && value <= high;
}
// A float within [low, high] (so not a NaN).
bool named(std::istream& in, const char* name, float& value, float low, float high)
{
    return named(in, name, value) && value >= low && value <= high;
}
// "name" and n numbers, each below below.
bool list(std::istream& in, const char* name, std::vector<int>& v, size_t n, int below)
{
    // Exactly n numbers, each in [0, below); any extra number is left in the stream for the
    // caller's end check to refuse.
    std::string word;
    if (!(in >> word) || word != name)
        return false;
    v.assign(n, 0);
    for (int& i : v) {
        if (!(in >> i) || i < 0 || i >= below)
            return false;
    }
    return true;
}
int count(size_t n) { return static_cast<int>(n); }
// Ids of the catalogue only.
bool read_fitting(std::istream& in, fitting& f, size_t mounts, size_t slots)
{
    // The engine's range is inclusive, so its high end is the catalogue size less one.
    return list(in, "weapons", f.weapons, mounts, count(weapon_types().size())) &&
           named(in, "engine", f.engine, 0, count(engine_types().size()) - 1) &&
           list(in, "systems", f.systems, slots, count(system_types().size()));
}
// True when only whitespace is left in the stream.
bool at_end(std::istream& in)
{
    std::string rest;
    return !(in >> rest);
}

// A frame no run can reach; frames count from 0.
bool frame_within(int frame) { return frame >= 0 && frame <= max_run_frames; }
// Reloads count down a frame at a time; no gun waits a minute.
const int max_reload = 60 * 25;
// Energy and the battery, far beyond any fitting's.
const float max_energy = 1e6f;
// Lines told apart from the rest of the flight: the start and the end.
const size_t max_title = 200;
// The lines a run may have: each frame's flags, trade and a few cheats.
const int max_lines = 4 * max_run_frames;

// What the lines read so far have given.
struct reading {
    // The run being filled; mounts and slots fix how many weapons, reloads and systems a line must
    // give.
    run_file& r;
    size_t mounts, slots;
    // The highest frame met so far, -1 before any; frame lines must not go below it.
    int last_frame = -1;
    unsigned seen = 0;  // the words met, by their bit
    int starts = 0;     // the start lines met, by their bit
};
typedef bool (*line_fn)(reading&, std::istream&);

// From 1 to max_level.
bool read_level(reading& rd, std::istream& in)
{
    return static_cast<bool>(in >> rd.r.level) && rd.r.level > 0 && rd.r.level <= max_level;
}
bool read_print(reading& rd, std::istream& in) { return static_cast<bool>(in >> rd.r.print); }
// Read as long long so that a negative seed or one above 32 bits is refused rather than wrapped.
bool read_seed(reading& rd, std::istream& in)
{
    long long seed = 0;
    if (!(in >> seed) || seed < 0 || seed > 0xffffffffll)
        return false;
    rd.r.seed = static_cast<unsigned>(seed);
    return true;
}
bool read_status(std::istream& in, player_status& s)
{
    return named(in, "score", s.score, 0, max_amount) && named(in, "money", s.money, 0, max_amount) &&
           named(in, "shield", s.shield, 0, MAX_SHIELD) && named(in, "lives", s.lives, 0, max_lives) &&
           named(in, "energy", s.energy, 0, max_energy) && named(in, "max_energy", s.max_energy, 0, max_energy) &&
           named(in, "invulnerability", s.invulnerability, 0, MAX_INVULNERABILITY);
}
// Peeks at the next word and rewinds so that the reader chosen meets its own name; any word but
// score or reloads is read as a fitting, which fails unless it is "weapons".
bool read_start(reading& rd, std::istream& in)
{
    std::streampos at = in.tellg();
    std::string what;
    in >> what;
    in.seekg(at);
    if (what == "score") {
        rd.starts |= 1;
        return read_status(in, rd.r.start.status);
    }
    if (what == "reloads") {
        rd.starts |= 2;
        // Reloads run from 0 to max_reload inclusive, hence the bound of max_reload + 1.
        return list(in, "reloads", rd.r.start.reloads, rd.mounts, max_reload + 1);
    }
    rd.starts |= 4;
    return read_fitting(in, rd.r.start.fit, rd.mounts, rd.slots);
}
// Must come after every frame line: with the last line at frame 500 the least complete is 501.
bool read_complete(reading& rd, std::istream& in)
{
    return static_cast<bool>(in >> rd.r.complete) && rd.r.complete > rd.last_frame &&
           frame_within(rd.r.complete);
}
bool read_end(reading& rd, std::istream& in)
{
    run_file& r = rd.r;
    return named(in, "lives", r.end_lives, 0, max_lives) && named(in, "score", r.end_score, 0, max_amount) &&
           named(in, "money", r.end_money, 0, max_amount);
}

// The words a line of a run starts with, besides the title and a frame;
// each line gives its word's bit in reading::seen.
const struct {
    // The index of a word is its bit in seen: level 1, level_print 2, seed 4, start 8, complete
    // 16, end 32.
    const char* word;
    line_fn read;
} words[] = {
    {"level", read_level}, {"level_print", read_print}, {"seed", read_seed},
    {"start", read_start}, {"complete", read_complete}, {"end", read_end},
};
const size_t word_count = sizeof words / sizeof words[0];
// With six words title_seen is 64 and all_seen 127; complete_seen assumes "complete" stays at
// index 4 and read_run that "end" is last.
const unsigned title_seen = 1u << word_count;
const unsigned all_seen = (title_seen << 1) - 1;
const unsigned complete_seen = 1u << 4;  // the bit of "complete", the fifth word

// The common line "frame flags" read at once, without a stream; false when
// the line is another (which the stream then reads, and judges).
bool quick_flags(reading& rd, const std::string& line)
{
    // The line must be one to six digits, a space and five characters: "1234 u...f" has the space
    // at 4 and size 10; any refusal sends the line on to the stream path, which gives the error.
    const size_t space = line.find(' ');
    if (space == 0 || space == std::string::npos || space > 6 || line.size() != space + 6)
        return false;
    int frame = 0;
    for (size_t i = 0; i < space; ++i) {
        if (line[i] < '0' || line[i] > '9')
            return false;
        // Six digits at most, so the frame never exceeds 999999 and cannot overflow.
        frame = frame * 10 + (line[i] - '0');
    }
    const std::string flags = line.substr(space + 1);
    // A frame equal to the last is let through, as a trade at the same frame may come first; a
    // second flags line for one frame is not.
    if (frame < rd.last_frame || !frame_within(frame) || !valid_flags(flags) || rd.r.flags.count(frame))
        return false;
    rd.last_frame = frame;
    // Frames arrive in order, so the end of the map is the right hint.
    rd.r.flags.emplace_hint(rd.r.flags.end(), frame, flags);
    return true;
}

// "frame flags", "frame shop ..." or "frame cheat ..."; "" or why not.
std::string read_frame_line(reading& rd, const std::string& word, std::istream& in)
{
    int frame = 0;
    std::istringstream number(word);
    // The whole word must be a number: "12x" leaves the stream short of its end and fails.
    if (!(number >> frame) || !number.eof())
        return "not a line of a run";
    if (frame < 0 || frame < rd.last_frame)
        return "a frame out of order";
    if (!frame_within(frame))
        return "a frame beyond the longest run";
    rd.last_frame = frame;
    std::string what;
    in >> what;
    bool ok = true;
    if (what == "shop") {
        trade t;
        ok = named(in, "money", t.money, 0, max_amount) && read_fitting(in, t.fit, rd.mounts, rd.slots) &&
             rd.r.trades.emplace(frame, t).second;
    } else if (what == "cheat") {
        std::string rest;
        std::getline(in, rest);
        // Everything after "cheat" is kept, less the one separating space, with no end check;
        // read_run's check still refuses every run with a cheat.
        rd.r.cheats.emplace_back(frame, rest.empty() ? "" : rest.substr(1));
        return "";
    } else {
        // A second flags line at the same frame fails, as a second trade does above.
        ok = valid_flags(what) && rd.r.flags.emplace(frame, what).second;
    }
    return ok && at_end(in) ? "" : "not a line of a run";
}
}  // namespace

// r is reset first, so a failed read never leaves a previous run's fields behind.
bool read_run(const std::string& text, run_file& r, std::string& error, size_t mounts, size_t slots)
{
    r = run_file();
    reading rd{r, mounts, slots};
    std::istringstream lines(text);
    std::string line;
    int n = 0;
    auto fail = [&](const std::string& why) {
        // Gives the line number and at most the first 80 characters of the line.
        error = "line " + std::to_string(n) + ": " + why + ": \"" + line.substr(0, 80) + "\"";
        return false;
    };
    if (text.size() > max_run_bytes)
        return fail("longer than any run");
    while (std::getline(lines, line)) {
        ++n;
        if (n > max_lines)
            return fail("more lines than any run has");
        // A stop asked for is answered within a fraction of a second.
        if (n % 4096 == 0 && stop_requested)
            return fail("stopped");
        // The quick path is used only before complete, so a flags line after it reaches the "after
        // the level's end" check below.
        if (line.empty() || line[0] == '#' || (!(rd.seen & complete_seen) && quick_flags(rd, line)))
            continue;
        std::istringstream in(line);
        std::string word;
        in >> word;
        if (word == "title") {
            // "title " is six characters; the rest of the line is kept exactly, inner spaces
            // included.
            r.title = line.size() > 6 ? line.substr(6) : "";
            if (r.title.empty())
                return fail("an empty title");
            if (r.title.size() > max_title)
                return fail("a title longer than any level's");
            rd.seen |= title_seen;
            continue;
        }
        if ((rd.seen & complete_seen) && word != "end")
            return fail("after the level's end");
        size_t w = 0;
        while (w < word_count && word != words[w].word)
            ++w;
        if (w == word_count) {
            const std::string why = read_frame_line(rd, word, in);
            if (!why.empty())
                return fail(why);
            continue;
        }
        // The end (the table's last word) only after the level's end.
        const bool ok = (w != word_count - 1 || (rd.seen & complete_seen)) && words[w].read(rd, in);
        rd.seen |= 1u << w;
        if (!ok || !at_end(in))
            return fail("not a line of a run");
    }
    n = 0;
    line.clear();
    // Each of the seven bits is needed, and starts must be 7: status, reloads and fitting.
    if (rd.seen != all_seen || rd.starts != 7)
        return fail("a title, level, seed, level_print, the start, complete and end are each needed");
    return true;
}

// Only regular .txt files, sorted by path so the runs come in a fixed order; a folder that cannot
// be opened gives no runs and no error.
std::vector<run_file> read_folder(const std::string& folder, std::vector<std::string>& errors)
{
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    std::error_code ec;
    for (fs::directory_iterator e(folder, ec), end; !ec && e != end; e.increment(ec)) {
        if (e->path().extension() == ".txt" && e->is_regular_file(ec))
            files.push_back(e->path());
    }
    std::sort(files.begin(), files.end());
    std::vector<run_file> runs;
    for (const fs::path& p : files) {
        std::string error;
        // The size is checked before reading; the text is then cut to what was read, in case the
        // file shrank.
        const std::uintmax_t size = fs::file_size(p, ec);
        if (ec || size > max_run_bytes) {
            errors.push_back(p.string() + ": " + (ec ? ec.message() : "longer than any run"));
            continue;
        }
        std::ifstream in(p, std::ios::binary);
        std::string text(static_cast<size_t>(size), '\0');
        in.read(&text[0], static_cast<std::streamsize>(size));
        text.resize(static_cast<size_t>(in.gcount()));
        // A file read before with the same text is not parsed again: the
        // demos read the folder at every wait for a key.
        static std::map<std::string, std::pair<std::string, run_file> > parsed;
        auto known = parsed.find(p.string());
        if (known != parsed.end() && known->second.first == text) {
            runs.push_back(known->second.second);
            continue;
        }
        run_file r;
        if (recorded_run::read_run(text, r, error)) {
            parsed[p.string()] = {text, r};
            runs.push_back(std::move(r));
        } else {
            errors.push_back(p.string() + ": " + error);
        }
    }
    return runs;
}

// ----------------------------------------------------------------- replaying

replay::replay(game& g, level_loader& loader, const run_file& run, int level) : m_game(g), m_run(run)
{
    // The level is built with the recorded fitting, then starts from the
    // recorded state exactly.
    if (run.start.fit.valid(g))
        run.start.put(g);
    // The seed is set before the level is built, so any random draws the build makes match the
    // recorded ones.
    std::string description;
    srand(run.seed);
    if (loader.end_of_file() || !loader.next_level(*g.m_arena, description)) {
        m_refusals.push_back("the level file has no level " + std::to_string(level));
        return;
    }
    // A title mismatch is a refusal, but check still runs and adds whatever else is refused.
    if (title_of(description) != run.title)
        m_refusals.push_back("recorded in \"" + run.title + "\"; level " + std::to_string(level) + " is \"" +
                             title_of(description) + "\"");
    check(level);
}

// For a game whose level is already built: only the checks run.
replay::replay(game& g, const run_file& run, int level) : m_game(g), m_run(run) { check(level); }

namespace {
// The start in the same words as the file's start lines, for the message of a start that differs.
std::string describe(const ship_state& s)
{
    std::ostringstream out;
    write_status(out, s.status);
    out << "\n";
    write_list(out, "reloads", s.reloads);
    out << "\n";
    write_fitting(out, s.fit);
    return out.str();
}
}

// The print is compared only when level and seed match; each cheat is a refusal of its own.
void replay::check(int level)
{
    game& g = m_game;
    auto refuse = [&](const std::string& why) { m_refusals.push_back(why); };
    if (m_run.level != level || m_run.seed != level_seed(level))
        refuse("recorded as level " + std::to_string(m_run.level) + " with seed " + std::to_string(m_run.seed) +
               "; this is level " + std::to_string(level));
    else if (m_run.print != level_print(*g.m_arena))
        refuse("the level has changed since its run was recorded");
    for (const auto& c : m_run.cheats)
        refuse("flown with what no player can do (cannot be replayed), at frame " + std::to_string(c.first) + ": " +
               c.second);
    if (!m_run.start.fit.valid(g))
        refuse("a start fitting the game does not have");
    for (const auto& t : m_run.trades) {
        if (!t.second.fit.valid(g))
            refuse("a fitting the game does not have at frame " + std::to_string(t.first));
    }
    // Refusals stop here, before the state is compared or put.
    if (!m_refusals.empty())
        return;
    const ship_state now = ship_state::of(g);
    // A different start is a difference, not a refusal; the recorded start is put anyway, so the
    // replay goes on from it.
    if (!(now == m_run.start))
        differ("the level starts from another state than recorded; replayed:\n" + describe(now) +
               "\nrecorded:\n" + describe(m_run.start));
    m_run.start.put(g);
}

// Money is conserved: money 200, a fitting worth 500 before and 600 after leave 100, which must
// equal the recorded money.
void replay::check_trade(int f, const trade& t)
{
    player_status& s = m_game.m_player_status;
    const std::string at = "the trade before frame " + std::to_string(f);
    if (!s.in_shop) {
        differ(at + " is away from the shop, which opens only as the ship touches it");
        m_fair = false;
    }
    const fitting before = fitting::of(m_game);
    // long long on purpose: a recording's money is bounded, the sum need not be.
    const long long money = static_cast<long long>(s.money) + before.value() - t.fit.value();
    if (money != t.money) {
        differ(at + ": money " + std::to_string(s.money) + " + " + std::to_string(before.value()) +
               " for what is sold - " + std::to_string(t.fit.value()) + " for what is bought = " +
               std::to_string(money) + ", but the flight had " + std::to_string(t.money));
        m_fair = false;
    }
    if (money < 0) {
        differ(at + " costs more than the money in hand");
        m_fair = false;
    }
}

bool replay::frame()
{
    arena& a = *m_game.m_arena;
    // Stops once the replay is not ready, the level is complete, the ship is dead or slack frames
    // have passed after the recorded completion.
    if (!ready() || a.level_complete() || a.player_is_dead() || m_frame >= m_run.complete + slack)
        return false;
    // The trade is checked before play_frame applies it, while the status still holds the money
    // and fitting from before it.
    auto t = m_run.trades.find(m_frame);
    if (t != m_run.trades.end())
        check_trade(m_frame, t->second);
    // The trade goes on as flown, to find what else differs.
    play_frame(m_game, m_run, m_frame++);
    return true;
}

std::vector<std::string> play_to_end(replay& r)
{
    // Refusals are returned alone, with nothing played.
    if (!r.ready())
        return r.refusals();
    while (r.frame()) {
    }
    std::vector<std::string> d = r.differences();
    const run_file& run = r.run();
    const game& g = r.played();
    const arena& a = *g.m_arena;
    // A dead ship is reported with the differences found so far; r.frames() - 1 is the last frame
    // played.
    if (a.player_is_dead()) {
        d.push_back("the ship lost its last life in frame " + std::to_string(r.frames() - 1));
        return d;
    }
    // Either the level never completed within the slack, or it completed at another frame than
    // recorded.
    if (!a.level_complete())
        d.push_back("not complete " + std::to_string(slack) + " frames after frame " + std::to_string(run.complete) +
                    ", where the recording was");
    else if (r.frames() != run.complete)
        d.push_back("complete after " + std::to_string(r.frames()) + " frames; recorded after " +
                    std::to_string(run.complete));
    const player_status& s = g.m_player_status;
    if (s.lives != run.end_lives || s.score != run.end_score || s.money != run.end_money)
        d.push_back("ends with lives " + std::to_string(s.lives) + ", score " + std::to_string(s.score) + ", money " +
                    std::to_string(s.money) + "; recorded lives " + std::to_string(run.end_lives) + ", score " +
                    std::to_string(run.end_score) + ", money " + std::to_string(run.end_money));
    return d;
}

}  // namespace recorded_run
