// The hi-score table's text and the insertion of a new entry.
#include "score_table.h"

#include <sstream>

#include "etc.h"

namespace score_table {
namespace {
// One line: the name before its last space, the score after, read as a
// stream reads an int (leading white space and a sign; the rest ignored).
bool parse_line(const std::string& line, std::string& name, int& score)
{
    std::string::size_type space = line.rfind(' ');
    if (space == std::string::npos)
        return false;
    name = line.substr(0, space);
    std::istringstream in(line.substr(space + 1));
    in >> score;
    return !in.fail();
}
}

bool parse(const std::string& text, int rows, std::vector<int>& scores, std::vector<std::string>& people)
{
    const std::size_t wanted = static_cast<std::size_t>(rows);
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line) && !line.empty()) {
        std::string name;
        int value = 0;
        // More lines than rows fail anyway: the rest is not read.
        if (!parse_line(line, name, value) || scores.size() == wanted)
            return false;
        scores.push_back(value);
        people.push_back(name);
    }
    return scores.size() == wanted && people.size() == scores.size();
}

std::string text(const std::vector<int>& scores, const std::vector<std::string>& people)
{
    std::string out;
    for (std::size_t i = 0; i < scores.size() && i < people.size(); ++i)
        out += people[i] + " " + int2str(scores[i]) + "\n";
    return out;
}

int insert(std::vector<int>& scores, std::vector<std::string>& people, int score, const std::string& name)
{
    std::size_t pos = 0;
    while (pos < scores.size() && scores[pos] >= score)
        ++pos;
    if (pos >= scores.size() || pos >= people.size())
        return -1;
    scores.insert(scores.begin() + static_cast<long>(pos), score);
    people.insert(people.begin() + static_cast<long>(pos), name);
    scores.pop_back();
    people.pop_back();
    return static_cast<int>(pos);
}
}
