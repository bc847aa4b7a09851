// The campaign's difficulty curve: a pilot with a person's limits flies each
// shipped level along the route of its recorded flight (levels/demos), a
// number of attempts per level, and the successes are told level by level.
#ifndef VANTREL_BENCH_CAMPAIGN_H
#define VANTREL_BENCH_CAMPAIGN_H

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace campaign {

// One level's attempts.
struct level_result {
    int level = 0;
    std::string name;
    int successes = 0;
    int attempts = 0;
    // What ended the failed attempts and where ("ball broken at tile (3, 4)"),
    // with how often.
    std::map<std::string, int> failures;
};

// Flies every level that has a recording (only that of level `only` when it
// is above 0), attempts times each, presses late by up to error_ms; run from
// a run folder. Prints one line per level to out as it goes, and under it
// what ended the failed attempts.
std::vector<level_result> fly(int attempts, int error_ms, int only, std::FILE* out);

}  // namespace campaign

#endif
