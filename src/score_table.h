// The hi-score table as the file save/scores holds it: its text read and
// written, and a new entry put into it, so that a save can insert the entry
// into the table the file holds at that moment.
#ifndef VANTREL_SCORE_TABLE_H
#define VANTREL_SCORE_TABLE_H

#include <string>
#include <vector>

namespace score_table {
// Exactly rows good lines ("name score", the name before the last space)
// before the first empty line or the end of the text.
bool parse(const std::string& text, int rows, std::vector<int>& scores, std::vector<std::string>& people);
// One line a row, as parse reads it.
std::string text(const std::vector<int>& scores, const std::vector<std::string>& people);
// Puts score and name below every entry with the same score or more, and
// drops the last; the row it took, or -1 when it beats no entry (the table
// then stays as it is).
int insert(std::vector<int>& scores, std::vector<std::string>& people, int score, const std::string& name);
}

#endif
