// Recorded flights: the run file's text both ways, the ship's state and
// fitting, and the frame step that a replay and a demo take.
#include "recorded_run.h"

#include <iomanip>
#include <sstream>

#include "arena.h"

namespace recorded_run {

std::string title_of(const std::string& description)
{
    std::string title = description.substr(0, description.find('\n'));
    title.erase(0, title.find_first_not_of(' '));
    title.erase(title.find_last_not_of(' ') + 1);
    return title;
}

void step(game& g)
{
    g.m_player_status.in_shop = false;
    step_frame(g);
}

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
void set_flags(game& g, const std::string& flags)
{
    auto on = [&](size_t i, char c) { return i < flags.size() && flags[i] == c; };
    g.m_key_flags = {on(0, 'u'), on(1, 'l'), on(2, 'r'), on(3, 't'), on(4, 'f')};
}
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

void fitting::fit(game& g) const
{
    for (size_t i = 0; i < weapons.size() && i < g.m_weapon_mounts.size(); ++i)
        g.m_weapon_mounts[i].type = static_cast<weapon_id>(weapons[i]);
    g.m_engine = static_cast<engine_id>(engine);
    for (size_t i = 0; i < systems.size() && i < g.m_systems.size(); ++i)
        g.m_systems[i] = static_cast<system_id>(systems[i]);
}

int fitting::value() const
{
    int v = engine_types()[static_cast<size_t>(engine)].cost;
    for (int w : weapons)
        v += weapon_types()[static_cast<size_t>(w)].cost;
    for (int s : systems)
        v += system_types()[static_cast<size_t>(s)].cost;
    return v;
}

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

void ship_state::put(game& g) const
{
    g.m_player_status = status;
    fit.fit(g);
    for (size_t i = 0; i < reloads.size() && i < g.m_weapon_mounts.size(); ++i)
        g.m_weapon_mounts[i].reload = reloads[i];
}

void apply_trade(game& g, const trade& t)
{
    const fitting before = fitting::of(g);
    t.fit.fit(g);
    g.m_player_status.money = t.money;
    if (t.fit.systems != before.systems)
        g.m_player_status.max_energy = calc_ship_battery();
}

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
    std::string word;
    return static_cast<bool>(in >> word) && word == name && static_cast<bool>(in >> value);
}
bool list(std::istream& in, const char* name, std::vector<int>& v, size_t n)
{
    std::string word;
    if (!(in >> word) || word != name)
        return false;
    v.assign(n, 0);
    for (int& i : v) {
        if (!(in >> i))
            return false;
    }
    return true;
}
bool read_fitting(std::istream& in, fitting& f, size_t mounts, size_t slots)
{
    return list(in, "weapons", f.weapons, mounts) && named(in, "engine", f.engine) &&
           list(in, "systems", f.systems, slots);
}
bool at_end(std::istream& in)
{
    std::string rest;
    return !(in >> rest);
}
}  // namespace

bool read_run(const std::string& text, run_file& r, std::string& error, size_t mounts, size_t slots)
{
    r = run_file();
    std::istringstream lines(text);
    std::string line;
    int n = 0, last_frame = -1;
    bool have_title = false, have_level = false, have_print = false, have_seed = false, have_complete = false, have_end = false;
    int starts = 0;
    auto fail = [&](const std::string& why) {
        error = "line " + std::to_string(n) + ": " + why + ": \"" + line + "\"";
        return false;
    };
    while (std::getline(lines, line)) {
        ++n;
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream in(line);
        std::string word;
        in >> word;
        if (word == "title") {
            r.title = line.size() > 6 ? line.substr(6) : "";
            have_title = !r.title.empty();
            if (!have_title)
                return fail("an empty title");
            continue;
        }
        if (have_complete && word != "end")
            return fail("after the level's end");
        bool ok = true;
        if (word == "level") {
            ok = static_cast<bool>(in >> r.level) && r.level > 0;
            have_level = true;
        } else if (word == "level_print") {
            ok = static_cast<bool>(in >> r.print);
            have_print = true;
        } else if (word == "seed") {
            ok = static_cast<bool>(in >> r.seed);
            have_seed = true;
        } else if (word == "start") {
            std::streampos at = in.tellg();
            std::string what;
            in >> what;
            in.seekg(at);
            player_status& s = r.start.status;
            if (what == "score") {
                ok = named(in, "score", s.score) && named(in, "money", s.money) && named(in, "shield", s.shield) &&
                     named(in, "lives", s.lives) && named(in, "energy", s.energy) &&
                     named(in, "max_energy", s.max_energy) && named(in, "invulnerability", s.invulnerability);
                starts |= 1;
            } else if (what == "reloads") {
                ok = list(in, "reloads", r.start.reloads, mounts);
                starts |= 2;
            } else {
                ok = read_fitting(in, r.start.fit, mounts, slots);
                starts |= 4;
            }
        } else if (word == "complete") {
            ok = static_cast<bool>(in >> r.complete) && r.complete > last_frame;
            have_complete = true;
        } else if (word == "end") {
            ok = have_complete && named(in, "lives", r.end_lives) && named(in, "score", r.end_score) &&
                 named(in, "money", r.end_money);
            have_end = true;
        } else {
            // "frame flags", "frame shop ..." or "frame cheat ..."
            int frame = 0;
            std::istringstream number(word);
            if (!(number >> frame) || !number.eof())
                return fail("not a line of a run");
            if (frame < 0 || frame < last_frame)
                return fail("a frame out of order");
            last_frame = frame;
            std::string what;
            in >> what;
            if (what == "shop") {
                trade t;
                ok = named(in, "money", t.money) && read_fitting(in, t.fit, mounts, slots) &&
                     r.trades.emplace(frame, t).second;
            } else if (what == "cheat") {
                std::string rest;
                std::getline(in, rest);
                r.cheats.emplace_back(frame, rest.empty() ? "" : rest.substr(1));
                continue;
            } else {
                ok = valid_flags(what) && r.flags.emplace(frame, what).second;
            }
        }
        if (!ok || !at_end(in))
            return fail("not a line of a run");
    }
    n = 0;
    line.clear();
    if (!have_title || !have_level || !have_print || !have_seed || starts != 7 || !have_complete || !have_end)
        return fail("a title, level, seed, level_print, the start, complete and end are each needed");
    return true;
}

}  // namespace recorded_run
