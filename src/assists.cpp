// The assists: their names and the --assist option, given to a game as it
// starts and asked for by the rules they change (the ship's hits, the
// ball's crash, the lives), and the "ASSIST" mark of an assisted game.
#include "assists.h"

#include <iostream>

#include "game.h"
#include "text.h"

namespace assists {

unsigned chosen = 0;
namespace {
const char* const names[A_COUNT] = {"invulnerable", "unbreakable-ball", "nine-lives"};
const char* const labels[A_COUNT] = {"Invulnerable ship", "Unbreakable ball", "Nine lives"};
const int nine = 9;
}

const char* name(assist a) { return names[a]; }
const char* label(assist a) { return labels[a]; }

void take(const char* wanted)
{
    if (!wanted) {
        chosen = 0;
        return;
    }
    bool known = false;
    for (int a = 0; a < A_COUNT; ++a) {
        if (std::string(wanted) == names[a]) {
            chosen |= 1u << a;
            known = true;
        }
    }
    if (!known)
        std::cout << "--assist needs one of invulnerable, unbreakable-ball, nine-lives"
                  << (*wanted ? std::string(", not ") + wanted : std::string()) << "." << std::endl;
}

void start(game& g)
{
    g.m_assists = chosen;
    if (on(g, A_NINE_LIVES))
        g.m_player_status.lives = nine;
}

bool on(const game& g, assist a) { return (g.m_assists >> a & 1u) != 0; }
bool any(const game& g) { return g.m_assists != 0; }

void draw_mark(SDL_Surface* screen, const game& g)
{
    if (any(g))
        text::draw_on_black("ASSIST", screen, screen->w / 2, 10);
}

}  // namespace assists
