#include "sound_server_watch.h"

#include <pulse/pulseaudio.h>

namespace {

// Collects the descriptions of the server's default sink and source, which
// are the names the engine gives their cards, then reports.
struct DefaultsQuery
{
    std::function<void(const SystemSoundDefaults&)> done;
    SystemSoundDefaults defaults;
    int waiting = 0;

    void finishOne()
    {
        if (--waiting == 0) {
            done(defaults);
            delete this;
        }
    }
};

void onSinkInfo(pa_context*, const pa_sink_info* info, int last, void* data)
{
    auto* query = static_cast<DefaultsQuery*>(data);
    if (info && info->description)
        query->defaults.output = QString::fromUtf8(info->description);
    if (last)
        query->finishOne();
}

void onSourceInfo(pa_context*, const pa_source_info* info, int last, void* data)
{
    auto* query = static_cast<DefaultsQuery*>(data);
    if (info && info->description)
        query->defaults.input = QString::fromUtf8(info->description);
    if (last)
        query->finishOne();
}

void onServerInfo(pa_context* context, const pa_server_info* info, void* data)
{
    auto* query = static_cast<DefaultsQuery*>(data);
    if (!info) {
        query->waiting = 1;
        query->finishOne();
        return;
    }
    query->waiting = 2;
    pa_operation_unref(pa_context_get_sink_info_by_name(context, info->default_sink_name,
                                                        onSinkInfo, query));
    pa_operation_unref(pa_context_get_source_info_by_name(context, info->default_source_name,
                                                          onSourceInfo, query));
}

} // namespace

// The server library's callbacks, on the watch's thread.
struct SoundServerEvents
{
    static void contextState(pa_context* context, void* self)
    {
        const pa_context_state_t state = pa_context_get_state(context);
        if (state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state))
            static_cast<SoundServerWatch*>(self)->connectionChanged(state == PA_CONTEXT_READY);
    }

    // Property changes of a device (its volume, say) are no change of devices.
    static void event(pa_context*, pa_subscription_event_type_t type, uint32_t, void* self)
    {
        const int kind = type & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
        const int facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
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
    if (m_loop)
        pa_threaded_mainloop_stop(m_loop);
    if (m_context) {
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
    }
    if (m_loop)
        pa_threaded_mainloop_free(m_loop);
}

bool SoundServerWatch::isConnected() const
{
    std::lock_guard lock(m_mutex);
    return m_connected;
}

SystemSoundDefaults SoundServerWatch::defaults() const
{
    std::lock_guard lock(m_mutex);
    return m_defaults;
}

void SoundServerWatch::connectionChanged(bool ready)
{
    if (!ready) {
        std::lock_guard lock(m_mutex);
        m_connected = false;
        m_defaults = {};
        return;
    }
    pa_context_set_subscribe_callback(m_context, SoundServerEvents::event, this);
    const auto mask = pa_subscription_mask_t(PA_SUBSCRIPTION_MASK_SINK |
                                             PA_SUBSCRIPTION_MASK_SOURCE |
                                             PA_SUBSCRIPTION_MASK_SERVER);
    pa_operation_unref(pa_context_subscribe(m_context, mask, nullptr, nullptr));
    askForDefaults();
}

void SoundServerWatch::askForDefaults()
{
    auto* query = new DefaultsQuery;
    query->done = [this](const SystemSoundDefaults& defaults) { setDefaults(defaults); };
    pa_operation_unref(pa_context_get_server_info(m_context, onServerInfo, query));
}

void SoundServerWatch::setDefaults(const SystemSoundDefaults& defaults)
{
    {
        std::lock_guard lock(m_mutex);
        m_defaults = defaults;
        m_connected = true;
    }
    m_changed();
}
