// Start-up checks of the game shell: the font, and a word on standard error
// when the game was started where its data is not.
#include "start_up.h"

#include <filesystem>
#include <system_error>

#include "dirs.h"
#include "loadimag.h"
#include "text.h"

namespace start_up {
namespace {
const std::string font_file = "font.png";

// What of the font's way is not there, in words.
std::string what_is_missing()
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const std::string font = dirs::image_dir + "/" + font_file;
    if (!fs::is_directory(dirs::image_dir, ec))
        return "the picture folder " + dirs::image_dir + "/ is missing";
    if (!fs::exists(font, ec))
        return "the font " + font + " is missing";
    return "the font " + font + " cannot be read";
}

std::string current_folder()
{
    std::error_code ec;
    std::string here = std::filesystem::current_path(ec).string();
    return ec ? "the current folder" : here;
}
}

std::string data_places()
{
    return "Image directory: " + dirs::image_dir + "\n" + "Sound directory: " + dirs::sound_dir + "\n" +
           "Level file: " + dirs::level_file + "\n" + "Hi Score file: " + dirs::hiscore_file + "\n";
}

bool load_font(std::ostream& err)
{
    const int before = placeholders_made();
    text::init();
    if (placeholders_made() == before)
        return true;
    err << "Couldn't start Vantrel: " << what_is_missing() << ", and nothing can be shown without it.\n"
        << "The game looks for its data relative to the folder it is started in (" << current_folder()
        << "):\n"
        << data_places()
        << "Start it with ./play.sh in its source folder, which builds it and starts it in build/run,\n"
        << "or, when it is installed, with the command vantrel, which starts it in its own folder.\n";
    err.flush();
    return false;
}
}
