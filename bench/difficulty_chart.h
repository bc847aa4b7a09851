// The picture of the campaign's difficulty curve (docs/difficulty.png): one
// bar per level, as tall as its share of successful attempts.
#ifndef VANTREL_BENCH_DIFFICULTY_CHART_H
#define VANTREL_BENCH_DIFFICULTY_CHART_H

#include <string>
#include <vector>

#include "campaign.h"

namespace difficulty_chart {

// Draws the results into a PNG at path; throws std::runtime_error when it
// cannot be written.
void write(const std::vector<campaign::level_result>& results, int error_ms, const std::string& path);

}  // namespace difficulty_chart

#endif
