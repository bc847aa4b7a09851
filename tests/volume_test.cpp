// The loudness of the sound effects: --volume and mute scale every loaded
// effect; full volume and no mute leave them as they were.
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include "settings.h"
#include "sound.h"
#include "test_support.h"
#include "volume.h"

TEST(volume, the_mixer_volume_of_a_percentage)
{
    struct {
        int percent;
        bool muted;
        int expected;
    } cases[] = {
        {100, false, MIX_MAX_VOLUME}, {0, false, 0}, {50, false, 64}, {1, false, 1},
        {99, false, 127},             {100, true, 0}, {0, true, 0},
    };
    for (auto& c : cases)
        EXPECT_EQ(volume::chunk_volume(c.percent, c.muted), c.expected) << c.percent << " " << c.muted;
}

class volume_apply : public run_dir_test {
protected:
    void SetUp() override
    {
        run_dir_test::SetUp();
        settings::reset();
        if (!m_recorder.open())
            GTEST_SKIP() << "no audio device: " << SDL_GetError();
    }
    void TearDown() override
    {
        m_recorder.close();
        settings::reset();
        run_dir_test::TearDown();
    }
    // Every loaded effect's own volume, or -1 when they differ.
    int effects_volume()
    {
        int v = -2;
        for (auto& entry : sound::sounds) {
            if (!entry.second)
                continue;
            int mine = Mix_VolumeChunk(entry.second, -1);
            v = v == -2 || v == mine ? mine : -1;
        }
        return v;
    }
    sound_recorder m_recorder;
};

TEST_F(volume_apply, every_effect_follows_the_volume_and_the_mute_switch)
{
    volume::apply();
    EXPECT_EQ(effects_volume(), MIX_MAX_VOLUME);
    volume::percent = 25;
    volume::apply();
    EXPECT_EQ(effects_volume(), 32);
    volume::toggle_mute();
    EXPECT_TRUE(volume::muted);
    EXPECT_EQ(effects_volume(), 0);
    volume::toggle_mute();
    EXPECT_FALSE(volume::muted);
    EXPECT_EQ(effects_volume(), 32);
    // The per-play volume on the channel stays as it was.
    m_recorder.clear();
    sound::play(sound::BOOM, 0.5f);
    ASSERT_EQ(m_recorder.heard_sounds().size(), 1u);
    EXPECT_EQ(m_recorder.heard_sounds()[0].volume, 64);
}
