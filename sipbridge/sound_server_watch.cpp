/*
 * Follows the desktop sound server from a threaded main loop. Once the connection is ready, it
 * subscribes to sink, source and server events. Each relevant event starts a round that asks for
 * the server info and then for the default sink and source. When all answers of a round are in,
 * the descriptions are published under m_mutex for defaults(), and the changed callback runs on
 * the loop's thread. Rounds never overlap: events during a round cause one more round after it.
 */
#include "sound_server_watch.h"

#include <pulse/pulseaudio.h>
#include <utility>

// The server library's callbacks, on the watch's thread. The defaults are
// the descriptions of the default sink and source: the names the engine gives
// their cards.
struct SoundServerEvents
{
    static void serverInfo(pa_context* context, const pa_server_info* info, void* self)
    {
        auto* watch = static_cast<SoundServerWatch*>(self);
        // Without server info no device queries follow, so the single due answer is settled now
        // and empty defaults are published.
        if (!info) {
            watch->answered();
            return;
        }
        // Two answers are now due, one for each query, and each query's final callback settles
        // one.
        watch->m_answersDue = 2;
        pa_operation_unref(pa_context_get_sink_info_by_name(
            context, info->default_sink_name,
            deviceInfo<pa_sink_info, &SystemSoundDefaults::output>, self));
        pa_operation_unref(pa_context_get_source_info_by_name(
            context, info->default_source_name,
            deviceInfo<pa_source_info, &SystemSoundDefaults::input>, self));
    }

    // The description of the default sink (Info pa_sink_info) or source.
    template <typename Info, QString SystemSoundDefaults::*name>
    static void deviceInfo(pa_context*, const Info* info, int last, void* self)
    {
        auto* watch = static_cast<SoundServerWatch*>(self);
        if (info && info->description)
            watch->m_answer.*name = QString::fromUtf8(info->description);
        // The final callback comes once per query, found or not.
        if (last)
            watch->answered();
    }

    static void contextState(pa_context* context, void* self)
    {
        const pa_context_state_t state = pa_context_get_state(context);
        // Only the ready, failed and terminated states matter; the states on the way to connecting
        // are passed over.
        if (state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state))
            static_cast<SoundServerWatch*>(self)->connectionChanged(state == PA_CONTEXT_READY);
    }

    // Property changes of a device (its volume, say) are no change of devices.
    static void event(pa_context*, pa_subscription_event_type_t type, uint32_t, void* self)
    {
        const int kind = type & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
        const int facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
        // Added or removed sinks and sources, and any server event such as a new default, start a
        // round.
        if (kind != PA_SUBSCRIPTION_EVENT_CHANGE || facility == PA_SUBSCRIPTION_EVENT_SERVER)
            static_cast<SoundServerWatch*>(self)->askForDefaults();
    }
};

SoundServerWatch::SoundServerWatch(std::function<void()> changed) : m_changed(std::move(changed))
{
    m_loop = pa_threaded_mainloop_new();
    if (!m_loop)
        return;
    m_context = pa_context_new(pa_threaded_mainloop_get_api(m_loop), "kelvoxphone");
    if (!m_context)
        return;
    pa_context_set_state_callback(m_context, SoundServerEvents::contextState, this);
    // No server of its own is started: the desktop's server is the one the
    // engine plays through.
    if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) == 0)
        pa_threaded_mainloop_start(m_loop);
}

SoundServerWatch::~SoundServerWatch()
{
    // The loop stops first, so no callback runs while the context is disconnected and freed.
    if (m_loop)
        pa_threaded_mainloop_stop(m_loop);
    if (m_context) {
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
    }
    if (m_loop)
        pa_threaded_mainloop_free(m_loop);
}

SystemSoundDefaults SoundServerWatch::defaults() const
{
    std::lock_guard lock(m_mutex);
    return m_defaults;
}

void SoundServerWatch::connectionChanged(bool ready)
{
    // Only m_defaults is read from other threads, so it alone needs the lock; the other fields are
    // touched only on the loop's thread.
    if (!ready) {
        m_answersDue = 0; // the server's answers went with the connection
        m_askAgain = false;
        std::lock_guard lock(m_mutex);
        m_defaults = {};
        return;
    }
    pa_context_set_subscribe_callback(m_context, SoundServerEvents::event, this);
    const auto mask = pa_subscription_mask_t(
        PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SOURCE | PA_SUBSCRIPTION_MASK_SERVER);
    pa_operation_unref(pa_context_subscribe(m_context, mask, nullptr, nullptr));
    askForDefaults();
}

void SoundServerWatch::askForDefaults()
{
    // A round is still out, so one more is noted for answered to start.
    if (m_answersDue > 0) {
        m_askAgain = true;
        return;
    }
    // Cleared so that a default the server does not report stays empty.
    m_answer = {};
    m_answersDue = 1;
    pa_operation_unref(pa_context_get_server_info(m_context, SoundServerEvents::serverInfo, this));
}

void SoundServerWatch::answered()
{
    if (--m_answersDue > 0)
        return;
    {
        std::lock_guard lock(m_mutex);
        m_defaults = m_answer;
    }
    m_changed();
    // A request noted during the round starts a fresh one, so an event that came mid-round still
    // gets current defaults.
    if (std::exchange(m_askAgain, false))
        askForDefaults();
}
