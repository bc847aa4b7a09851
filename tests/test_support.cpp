// Shared test fixtures: temporary run folders and event helpers.
#include "test_support.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include "debug.h"
#include "etc.h"
#include "png_fixture.h"
#include "settings.h"

#include <thread>
#include <vector>

namespace fs = std::filesystem;

void run_dir_test::SetUp()
{
    // With overwrite set to 0, the dummy drivers apply only when the environment names no others,
    // so SDL needs no display or sound card.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // The options as at a start without any.
    settings::reset();
    // TearDown returns to this directory before it deletes the temporary folder.
    m_old_cwd = fs::current_path().string();
    // mkdtemp fills in the trailing XXXXXX in place, so the template must be a writable array, and
    // the created name is read back from it.
    char tmpl[] = "/tmp/vantrel_test_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    m_dir = tmpl;
    for (const char* sub : {"images", "sounds", "levels", "save"})
        fs::create_directory(fs::path(m_dir) / sub);
    // From here on, relative paths in game code resolve inside the fresh folder with its four
    // subfolders.
    fs::current_path(m_dir);
    stop_requested = 0;
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
}

void run_dir_test::TearDown()
{
    stop_requested = 0;
    settings::reset();
    SDL_Quit();
    fs::current_path(m_old_cwd);
    std::error_code ec;
    // Owner rights on save/ are restored first, so remove_all can enter and empty it even after
    // they were taken away. The error_code overloads keep any failure here from throwing.
    fs::permissions(fs::path(m_dir) / "save", fs::perms::owner_all, ec);
    fs::remove_all(m_dir, ec);
}

std::string run_dir_test::path(const std::string& relative) const { return m_dir + "/" + relative; }

void run_dir_test::write_file(const std::string& relative, const std::string& contents) const
{
    std::ofstream out(path(relative), std::ios::binary);
    out << contents;
}

std::string run_dir_test::read_file(const std::string& relative) const
{
    std::ifstream in(path(relative), std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

bool run_dir_test::file_exists(const std::string& relative) const
{
    return fs::exists(path(relative));
}

rgba pixel_rgba(SDL_Surface* s, int x, int y)
{
    // The surface is locked only around the read of the raw pixel.
    SDL_LockSurface(s);
    Uint32 p = getpixel(s, x, y);
    SDL_UnlockSurface(s);
    Uint8 r, g, b, a;
    // SDL_GetRGBA reports alpha 255 for formats without an alpha channel, so pixels of a no-alpha
    // screen compare equal to colours given with a = 255.
    SDL_GetRGBA(p, s->format, &r, &g, &b, &a);
    return {r, g, b, a};
}

std::ostream& operator<<(std::ostream& out, const rgba& c)
{
    return out << "rgba(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}

void push_key_down(SDLKey sym, Uint16 unicode)
{
    // Zero-initialised, so fields left unset, such as the modifiers, are zero.
    SDL_Event e = {};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = sym;
    e.key.keysym.unicode = unicode;
    SDL_PushEvent(&e);
}

void push_key(SDLKey sym, Uint16 unicode)
{
    push_key_down(sym, unicode);
    // The key-up repeats the symbol and Unicode value of the key-down pushed just before it.
    SDL_Event e = {};
    e.key.keysym.sym = sym;
    e.key.keysym.unicode = unicode;
    e.type = SDL_KEYUP;
    e.key.state = SDL_RELEASED;
    SDL_PushEvent(&e);
}

void write_test_font(const std::string& path, int cell_w, int h, int extra_columns)
{
    // Cells cover the 96 characters from the space on. With the default 8-pixel cells the picture
    // is 768 pixels wide, plus extra_columns.
    int width = 96 * cell_w + extra_columns;
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * h, 0);
    const uint32_t white = 0xFFFFFFFF;
    for (int k = 0; k < 96; ++k) {
        for (int i = 0; i < 7; ++i) {
            // Row 0 of cell k holds k's low seven bits. For k = 33 ('A' minus 32), columns 0 and 5
            // are white.
            if (k & (1 << i))
                pixels[k * cell_w + i] = white;
        }
        // Offset width lands in row 1, and cell_w - 1 is the cell's last column, the marker that
        // glyph_at checks first.
        pixels[width + k * cell_w + cell_w - 1] = white;
    }
    ASSERT_TRUE(write_rgba_png(path, width, h, pixels));
}

int glyph_at(SDL_Surface* s, int x, int y, int cell_w)
{
    // Red below 128 at the marker means no glyph was drawn here, so the row-0 bits are not read.
    if (pixel_rgba(s, x + cell_w - 1, y + 1).r < 128)
        return -1;
    int k = 0;
    for (int i = 0; i < 7; ++i) {
        if (pixel_rgba(s, x + i, y).r >= 128)
            k |= 1 << i;
    }
    return k;
}

std::string text_at(SDL_Surface* s, int x, int y, size_t max_chars)
{
    std::string out;
    // Each step reads one cell and moves 8 pixels right; k + 32 turns the cell index back into its
    // character. The x + 8 bound stops before a cell would cross the right edge.
    for (int k; out.size() < max_chars && x + 8 <= s->w && (k = glyph_at(s, x, y)) >= 0; x += 8)
        out += static_cast<char>(k + 32);
    return out;
}

fake_pacing::fake_pacing(Uint32 (*ticks)(), void (*delay)(Uint32 ms))
    : m_old_ticks(pacing::ticks), m_old_delay(pacing::delay)
{
    pacing::ticks = ticks;
    pacing::delay = delay;
}

fake_pacing::~fake_pacing()
{
    pacing::ticks = m_old_ticks;
    pacing::delay = m_old_delay;
}

void frame_script::end_frame(Uint32 ms)
{
    now += ms;
    ++frames;
    if (after_frame)
        after_frame(frames);
    for (SDLKey k : end_keys)
        push_key_down(k, k == SDLK_RETURN ? '\r' : 0);
}

namespace {
// The pacing hooks are plain function pointers without context, so the active script is reached
// through this global.
frame_script* paced_script = nullptr;
Uint32 script_ticks() { return paced_script->now; }
void script_delay(Uint32 ms) { paced_script->end_frame(ms); }
}

scripted_pacing::scripted_pacing(frame_script& script)
    : m_pacing(script_ticks, script_delay), m_old_script(paced_script)
{
    paced_script = &script;
}

scripted_pacing::~scripted_pacing() { paced_script = m_old_script; }

std::string replaced(const std::string& text, const std::string& from, const std::string& to)
{
    std::string t = text;
    const size_t at = t.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    // A missing from records a non-fatal failure, and the text is returned unchanged.
    return at == std::string::npos ? t : t.replace(at, from.size(), to);
}

void after_ms(int ms, void (*fn)())
{
    // The thread is detached, not joined, so fn may run after the caller has returned.
    std::thread([ms, fn] {
        SDL_Delay(ms);
        fn();
    }).detach();
}

// --------------------------------------------------------- sound recorder

bool sound_recorder::open()
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) < 0 || Mix_OpenAudio(44100, AUDIO_S16LSB, 2, 1024) < 0)
        return false;
    m_open = true;
    Mix_AllocateChannels(16);
    // The chunks point into this buffer: 44100 frames of 4 bytes (16-bit stereo) times 10 gives 10
    // seconds of silence.
    m_silence.assign(44100 * 4 * 10, 0);
    for (int id = sound::POP; id <= sound::SLURRRP; ++id) {
        Mix_Chunk* chunk = Mix_QuickLoad_RAW(m_silence.data(), static_cast<Uint32>(m_silence.size()));
        sound::sounds[static_cast<sound::snd_id>(id)] = chunk;
        // All ids share the same buffer but each gets its own chunk, so the chunk pointer
        // identifies the id.
        m_ids[chunk] = static_cast<sound::snd_id>(id);
    }
    return true;
}

void sound_recorder::close()
{
    if (m_open)
        sound::kill();
    m_open = false;
}

std::vector<sound_recorder::heard> sound_recorder::heard_sounds() const
{
    std::vector<heard> out;
    // The scan stops at the first idle channel. Effects fill channels lowest first and last 10
    // seconds, so channel order is the order of play.
    for (int i = 0; i < 16 && Mix_Playing(i); ++i)
        out.push_back({m_ids.at(Mix_GetChunk(i)), Mix_Volume(i, -1)});
    return out;
}

std::vector<sound::snd_id> sound_recorder::heard_ids() const
{
    std::vector<sound::snd_id> out;
    for (const heard& h : heard_sounds())
        out.push_back(h.id);
    return out;
}

// Halting every channel frees them, so the next effects start again from channel 0.
void sound_recorder::clear() { Mix_HaltChannel(-1); }

std::ostream& operator<<(std::ostream& out, const sound_recorder::heard& h)
{
    return out << "{" << h.id << ", volume " << h.volume << "}";
}

failure run_captured(const std::function<void()>& f)
{
    failure out{false, "", ""};
    // Every CaptureStdout must be ended by GetCapturedStdout; catching the exceptions lets that
    // happen below.
    testing::internal::CaptureStdout();
    try {
        f();
    } catch (const whinage& w) {
        out.thrown = true;
        out.what = w.what();
    } catch (const std::exception& e) {
        out.thrown = true;
        out.what = std::string("not a whinage: ") + e.what();
    }
    out.log = testing::internal::GetCapturedStdout();
    return out;
}

key_feeder::key_feeder(int after_ms, std::vector<SDLKey> keys, int period_ms)
    : m_thread([this, after_ms, keys, period_ms] {
          // Waiting in 10 ms steps lets the destructor stop the thread before after_ms has passed.
          for (int waited = 0; waited < after_ms && !m_stop; waited += 10)
              SDL_Delay(10);
          while (!m_stop) {
              for (SDLKey k : keys)
                  push_key_down(k, k == SDLK_RETURN ? '\r' : 0);
              m_fed = true;
              SDL_Delay(period_ms);
          }
      })
{
}

key_feeder::~key_feeder()
{
    // The thread sees m_stop within about one period, and join waits for it.
    m_stop = true;
    m_thread.join();
}

lock_holder::lock_holder(const std::string& path, int hold_s)
{
    int ready[2], release_pipe[2];
    if (pipe(ready) != 0 || pipe(release_pipe) != 0)
        return;
    // Flushing before fork keeps buffered output from being written twice, once by each process.
    fflush(stdout);
    m_pid = fork();
    if (m_pid == 0) {
        // When hold_s runs out, the default SIGALRM action ends the child, and the kernel drops
        // its flock.
        alarm(static_cast<unsigned>(hold_s));
        close(ready[0]);
        close(release_pipe[1]);
        const std::string name = path + ".lock";
        int fd = open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        // flock blocks until the exclusive lock is free. On failure the child exits without
        // writing, and the parent's read then sees end of file.
        if (fd < 0 || flock(fd, LOCK_EX) != 0)
            _exit(1);
        char c = 'h';
        // This single byte tells the parent the lock is now held.
        if (write(ready[1], &c, 1) != 1)
            _exit(1);
        // Until told, or until the alarm ends the child (the kernel lets go).
        while (read(release_pipe[0], &c, 1) < 0 && errno == EINTR) {
        }
        // The child gets here once read returns 0, which happens when the parent closes its write
        // end.
        unlink(name.c_str());
        _exit(0);
    }
    // The parent closes its copies of the child's ends, so either pipe reaches end of file when
    // the other side closes or exits.
    close(ready[1]);
    close(release_pipe[0]);
    m_release = release_pipe[1];
    char c = 0;
    // Held once the child says so.
    while (read(ready[0], &c, 1) < 0 && errno == EINTR) {
    }
    close(ready[0]);
}

void lock_holder::release()
{
    if (m_release >= 0)
        close(m_release);
    // Setting -1 makes a second release, including the one in the destructor, do nothing.
    m_release = -1;
}

lock_holder::~lock_holder()
{
    release();
    // Waiting for the child means the lock file has been removed and the lock dropped before the
    // destructor returns.
    if (m_pid > 0)
        waitpid(m_pid, nullptr, 0);
}
