// The fastest flight of each level in save/flights/, kept through the one
// save routine (save_file::update) and read back by title and print.
#include "flights.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <system_error>

#include "dirs.h"
#include "levels.h"
#include "save_file.h"

namespace flights {

const std::string folder = dirs::save_dir + "/flights";

std::string path_of(const std::string& title)
{
    std::string name;
    for (char c : title) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (std::isalnum(u) && u < 128)
            name += static_cast<char>(std::tolower(u));
        else if (!name.empty() && name.back() != '-')
            name += '-';
    }
    while (!name.empty() && name.back() == '-')
        name.pop_back();
    return folder + "/" + (name.empty() ? "untitled" : name) + ".txt";
}

bool read_file(const std::string& path, recorded_run::run_file& run, std::string& why)
{
    std::string bytes;
    switch (save_file::read(path, bytes)) {
    case save_file::MISSING: why = "no such file"; return false;
    case save_file::UNREADABLE: why = "cannot be read"; return false;
    case save_file::FOUND: break;
    }
    if (!recorded_run::read_run(bytes, run, why)) {
        why = "not a flight: " + why;
        return false;
    }
    return true;
}

namespace {
// The run's text with a note of what the file is in place of the one
// write_run gives the shipped recordings.
std::string text_of(const recorded_run::run_file& run)
{
    std::string text = recorded_run::write_run(run);
    const size_t from = text.find("\n# ") + 1, to = text.find("# Lines ");
    if (from > 0 && to != std::string::npos && from < to)
        text.replace(from, to - from,
                     "# The fastest flight of this level flown here, kept by the game in save/flights/;\n"
                     "# vantrel --replay FILE shows it, vantrel --ghost FILE races it.\n");
    return text;
}
}

bool keep(const recorded_run::run_file& run)
{
    if (run.title.empty() || run.complete < 0)
        return false;
    // Only the flights' own folder is made: a missing save/ stays missing,
    // and the save below tells so, as every file of save/ does.
    std::error_code ec;
    std::filesystem::create_directory(folder, ec);
    const std::string path = path_of(run.title);
    // A kept flight of another level or version is set aside by the update.
    auto same_level = [&](const std::string& bytes) {
        recorded_run::run_file kept;
        std::string why;
        return recorded_run::read_run(bytes, kept, why) && kept.title == run.title && kept.print == run.print;
    };
    bool kept = false;
    save_file::outcome o =
        save_file::update(path, same_level, [&](const std::string* bytes) -> std::optional<std::string> {
            recorded_run::run_file old;
            std::string why;
            if (bytes && recorded_run::read_run(*bytes, old, why) && old.complete <= run.complete)
                return std::nullopt;
            kept = true;
            return text_of(run);
        });
    if (o.kept_aside)
        std::cout << "Kept the old " << path << " as " << path << ".bad ." << std::endl;
    if (!o.saved && !o.why.empty())
        std::cout << "Could not save " << path << ": " << o.why << std::endl;
    return kept && o.saved;
}

std::optional<recorded_run::run_file> best(const std::string& title, const std::string& print)
{
    recorded_run::run_file run;
    std::string why;
    if (title.empty() || !read_file(path_of(title), run, why) || run.title != title || run.print != print)
        return std::nullopt;
    return run;
}

std::vector<std::string> level_titles()
{
    std::ifstream in(dirs::level_file);
    std::vector<std::string> titles;
    std::string line;
    bool in_block = false, titled = false;
    // The tags as the level loader reads them: a letter and a colon, after
    // any blanks and with any blanks between.
    auto tag = [](std::string& text, const char* letter) { return read_word(text, letter) && read_word(text, ":"); };
    while (std::getline(in, line)) {
        std::string l = line, d = line;
        if (tag(l, "L")) {
            const bool starts = !in_block && read_word(l, "START");
            in_block = starts;
            titled = false;
            if (starts)
                titles.emplace_back();
        } else if (in_block && !titled && tag(d, "D")) {
            titled = true;
            titles.back() = recorded_run::title_of(d);
        }
    }
    return titles;
}

std::string level_title(int level)
{
    const std::vector<std::string> titles = level_titles();
    return level >= 1 && static_cast<size_t>(level) <= titles.size() ? titles[static_cast<size_t>(level - 1)] : "";
}

}  // namespace flights
