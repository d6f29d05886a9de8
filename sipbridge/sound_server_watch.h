#pragma once

#include "sound_device_policy.h"

#include <functional>
#include <mutex>

struct pa_threaded_mainloop;
struct pa_context;

// Follows the PulseAudio server that the engine plays through: reports when a
// sink or source comes or goes or the server's defaults change, and knows the
// default sink and source. Without a server it stays idle and knows no
// defaults. The report runs on the watch's own thread.
class SoundServerWatch
{
public:
    explicit SoundServerWatch(std::function<void()> changed);
    ~SoundServerWatch();
    SoundServerWatch(const SoundServerWatch&) = delete;
    SoundServerWatch& operator=(const SoundServerWatch&) = delete;

    SystemSoundDefaults defaults() const;

private:
    friend struct SoundServerEvents;

    void connectionChanged(bool ready);
    void askForDefaults();
    void answered();

    std::function<void()> m_changed;
    // The question for the defaults under way, on the watch's thread: a
    // change meanwhile asks again once it is answered.
    SystemSoundDefaults m_answer;
    int m_answersDue = 0;
    bool m_askAgain = false;
    pa_threaded_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
    mutable std::mutex m_mutex;
    SystemSoundDefaults m_defaults;
};
