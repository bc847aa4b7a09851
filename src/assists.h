// Assists for a hard level: an invulnerable ship, a ball that does not
// break and nine lives, each off unless chosen (--assist NAME, or on the
// practice list). A game with any on keeps no best time, medal, flight or
// hi-score, and says "ASSIST" on the screen.
#ifndef VANTREL_ASSISTS_H
#define VANTREL_ASSISTS_H

#include <string>

#include <SDL.h>

struct game;

namespace assists {

enum assist { A_INVULNERABLE, A_UNBREAKABLE_BALL, A_NINE_LIVES, A_COUNT };

// Which are chosen for the next games: bits of assist.
extern unsigned chosen;

// "invulnerable", "unbreakable-ball", "nine-lives": the names --assist takes.
const char* name(assist a);
// What the practice list says of it: "Invulnerable ship".
const char* label(assist a);

// One "--assist NAME" (each adds its assist); a name it does not know is
// told on standard output and changes nothing. nullptr: none chosen.
void take(const char* wanted);

// Gives game g the assists chosen, as its game starts (nine lives then).
void start(game& g);
// Whether the game has that assist, or any. Only the played game has them:
// a demo, a ghost or a replay flies on a game of its own without.
bool on(const game& g, assist a);
bool any(const game& g);

// "ASSIST" at the top of the view while a game has any.
void draw_mark(SDL_Surface* screen, const game& g);

}  // namespace assists

#endif
