// The ghost benchmark: how long a ghost takes to fly before its level
// starts (the wait after the description), for each shipped demo flown as
// a kept flight, and the time per frame flown.
//
// Run it from a run folder: cd build/run && taskset -c 2 ../vantrel_ghost_bench
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <SDL.h>

#include "demo.h"
#include "ghost.h"
#include "recorded_run.h"

int main()
{
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    SDL_Init(SDL_INIT_VIDEO);
    SDL_SetVideoMode(640, 480, 32, SDL_SWSURFACE);
    std::printf("| %-32s | %7s | %9s | %9s |\n", "level", "frames", "flight ms", "us/frame");
    std::printf("|%s|%s|%s|%s|\n", std::string(34, '-').c_str(), std::string(9, '-').c_str(),
                std::string(11, '-').c_str(), std::string(11, '-').c_str());
    for (const recorded_run::run_file& run : demo::recordings()) {
        const auto start = std::chrono::steady_clock::now();
        std::unique_ptr<ghost> g = ghost::fly(run);
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        const size_t frames = g ? g->path().size() : 0;
        std::printf("| %-32s | %7zu | %9.1f | %9.1f |\n", run.title.c_str(), frames, ms,
                    frames ? ms * 1000 / static_cast<double>(frames) : 0.0);
    }
    SDL_Quit();
    return 0;
}
