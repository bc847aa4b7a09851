// The records file: its lines read and written through save_file (whole or
// not at all, a file that cannot be read kept aside), and the record texts.
#include "records.h"

#include <algorithm>
#include <iostream>
#include <map>
#include <sstream>

#include "dirs.h"
#include "recorded_run.h"
#include "save_file.h"

namespace records {

const std::string file = dirs::save_dir + "/records";

namespace {
typedef std::map<std::string, record> record_table;

// A line per level, "frames score title", each line ended; a carriage
// return before the line feed is not part of the title, as in the levels.
std::optional<record_table> parse(const std::string& bytes)
{
    record_table table;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::size_t feed = bytes.find('\n', at);
        if (feed == std::string::npos)
            return std::nullopt;  // a last line cut short
        const std::size_t end = feed > at && bytes[feed - 1] == '\r' ? feed - 1 : feed;
        record r = {0, 0};
        if (!read_int(bytes, at, r.frames) || r.frames < 1 || r.frames > max_level_frames || bytes[at++] != ' ' ||
            !read_int(bytes, at, r.score) || bytes[at++] != ' ' || at >= end)
            return std::nullopt;
        if (!table.emplace(bytes.substr(at, end - at), r).second)
            return std::nullopt;  // a level twice
        at = feed + 1;
    }
    return table;
}

std::string text(const record_table& table)
{
    std::ostringstream out;
    for (const auto& entry : table)
        out << entry.second.frames << ' ' << entry.second.score << ' ' << entry.first << '\n';
    return out.str();
}
}

std::optional<record> of(const std::string& title)
{
    std::string bytes;
    if (save_file::read(file, bytes) != save_file::FOUND)
        return std::nullopt;
    std::optional<record_table> table = parse(bytes);
    if (!table || !table->count(title))
        return std::nullopt;
    return table->at(title);
}

bool keep(const std::string& title, int frames, int score)
{
    if (frames < 1 || frames > max_level_frames)
        return false;
    bool faster = false;
    save_file::outcome o = save_file::update(
        file, [](const std::string& bytes) { return parse(bytes).has_value(); },
        [&](const std::string* bytes) -> std::optional<std::string> {
            record_table all = bytes ? parse(*bytes).value_or(record_table()) : record_table();
            auto kept = all.find(title);
            if (kept == all.end()) {
                all[title] = {frames, score};
                return text(all);
            }
            record& r = kept->second;
            faster = frames < r.frames;
            if (!faster && score <= r.score)
                return std::nullopt;
            r = {std::min(frames, r.frames), std::max(score, r.score)};
            return text(all);
        });
    save_file::tell(file, o);
    return faster;
}

std::string time_text(int frames)
{
    const int hundredths = frames * static_cast<int>(FRAME_MS) / 10;
    const int seconds = hundredths / 100 % 60;
    std::ostringstream out;
    out << hundredths / 6000 << ':' << seconds / 10 << seconds % 10 << '.' << hundredths % 100 / 10
        << hundredths % 10;
    return out.str();
}

std::string line_for(const std::string& description)
{
    std::optional<record> r = of(recorded_run::title_of(description));
    return r ? "Best time " + time_text(r->frames) + ", best score " + int2str(r->score) : "";
}
}
