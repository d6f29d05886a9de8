#include "sip_core.h"

#include "instance_pipe.h"
#include "local_conference.h"
#include "network_watch.h"
#include "pump_tasks.h"
#include "shutdown_signals.h"
#include "sip_events.h"
#include "sound_devices.h"
#include "text_file.h"

#include <QDir>
#include <QFileInfo>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <linphone/core.h>
#include <linphone/logging.h>
#include <linphone/lpconfig.h>
#include <thread>

std::recursive_mutex sipLock;
LinphoneCore* sipCore = nullptr;
std::array<LinphoneCall*, kCallSlotCount> callSlots{};
std::array<QString, kCallSlotCount> callStateText;
std::array<ChatEntry, kChatEntryCount> chatEntries;
QList<UnfiledText> unfiledTexts;
PendingAuth pendingAuth;

namespace {

constexpr auto kPumpPeriod = std::chrono::milliseconds(23);
// While a call is being set up or taken down, each answer of the far end
// takes a few pumps to reach its state: a shorter period keeps that wait
// below what a user notices, and idle costs what it did.
constexpr auto kSignallingPumpPeriod = std::chrono::milliseconds(5);
constexpr int kRegistrationRetryMs = 10000;
// A call whose far end sends nothing for this long has lost it: the engine
// ends it (a far end gone without a BYE would otherwise keep the line and its
// timer for ever).
constexpr int kNoMediaTimeoutSeconds = 30;
constexpr int kPathBytes = 256;
const char kConfigFileName[] = "sipphonerc";
const char kFactoryFileName[] = "sipphonerc.factory";
// Home routers forget a UDP mapping after 30 s or more of silence; the engine
// refreshes it more often than that, so calls still reach the softphone
// between two registrations.
constexpr int kKeepAliveMs = 25000;
// The ringback tone of the Chinese network (450 Hz, 1 s on, 4 s off), heard
// while the far end rings without sending sound of its own.
const char kRingbackFile[] = "sound/ringback.wav";
const char kRingFile[] = "sound/ring.wav";

char configPath[kPathBytes];
char factoryPath[kPathBytes];
LinphoneCoreVTable sipEvents;
std::jthread pumpThread;
NetworkWatch networkWatch;

qint64 fileSize(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() ? info.size() : -1;
}

void storePath(char* buffer, const QString& path)
{
    std::snprintf(buffer, kPathBytes, "%s", path.toUtf8().constData());
}

// True while some call is neither up nor paused: its signalling is under way.
bool callSignalling(LinphoneCore* core)
{
    for (const bctbx_list_t* item = linphone_core_get_calls(core); item; item = item->next) {
        switch (linphone_call_get_state(static_cast<LinphoneCall*>(item->data))) {
        case LinphoneCallStreamsRunning:
        case LinphoneCallPaused:
        case LinphoneCallPausedByRemote:
            break;
        default:
            return true;
        }
    }
    return false;
}

// Sockets of the old path are of no use: taking the network down and up makes
// the engine open new ones and register again at once instead of at the next
// refresh, and end the calls it cannot carry over.
void restartEngineNetwork(LinphoneCore* core)
{
    linphone_core_set_network_reachable(core, false);
    linphone_core_set_network_reachable(core, true);
}

// Stands in for the periodic multimedia timer: pumps the engine every 23 ms
// (more often while a call's signalling is under way), each time under
// sipLock, and runs what the handlers left for after the pump.
void pumpEngine(std::stop_token stop)
{
    std::mutex waitMutex;
    std::condition_variable_any wake;
    auto next = std::chrono::steady_clock::now();
    bool signalling = false;
    while (!stop.stop_requested()) {
        const auto period = signalling ? kSignallingPumpPeriod : kPumpPeriod;
        next = std::max(next + period, std::chrono::steady_clock::now());
        {
            std::unique_lock waitLock(waitMutex);
            wake.wait_until(waitLock, stop, next, [] { return false; });
        }
        if (stop.stop_requested()) {
            break;
        }
        std::lock_guard lock(sipLock);
        if (sipCore) {
            if (networkWatch.changeSettled())
                restartEngineNetwork(sipCore);
            linphone_core_iterate(sipCore);
            runPumpTasks();
            signalling = callSignalling(sipCore);
        }
    }
}

// Settings the engine reads only at its creation, written into its
// configuration where it does not set them already: the databases live next
// to the file rather than in the user's home folder, and a failed
// registration (the server away) is tried again every few seconds rather than
// once a minute, so the softphone is reachable soon after the server is back.
void writeEngineDefaults(LinphoneConfig* config, const char* path)
{
    const QDir folder = QFileInfo(QString::fromUtf8(path)).absoluteDir();
    const struct
    {
        const char* section;
        const char* key;
        QByteArray value;
    } defaults[] = {
        {"storage", "uri", folder.filePath("linphone.db").toUtf8()},
        {"storage", "call_logs_db_uri", folder.filePath("call-history.db").toUtf8()},
        {"storage", "zrtp_secrets_db_uri", folder.filePath("zrtp-secrets.db").toUtf8()},
        {"sip", "refresher_retry_after", QByteArray::number(kRegistrationRetryMs)},
    };
    for (const auto& entry : defaults) {
        if (!linphone_config_has_entry(config, entry.section, entry.key)) {
            linphone_config_set_string(config, entry.section, entry.key, entry.value.constData());
        }
    }
}

// The engine reads the keep-alive period only while it starts.
void boundKeepAlivePeriod(LinphoneConfig* config)
{
    const int period = linphone_config_get_int(config, "sip", "keepalive_period", 0);
    if (period <= 0 || period > kKeepAliveMs) {
        linphone_config_set_int(config, "sip", "keepalive_period", kKeepAliveMs);
    }
}

// What the configuration file must hold before the engine starts from it.
void prepareConfig(const char* path)
{
    LinphoneConfig* config = linphone_config_new(path);
    if (!config) {
        return;
    }
    writeEngineDefaults(config, path);
    boundKeepAlivePeriod(config);
    linphone_config_sync(config);
    linphone_config_unref(config);
}

// A sound file of the installation, as the engine takes it; null when missing.
QByteArray installedSound(const char* file)
{
    const QFileInfo info(QString::fromLatin1(file));
    return info.exists() ? info.absoluteFilePath().toUtf8() : QByteArray();
}

// Sound: the echo canceller on (speakers and microphone of a desktop hear each
// other), the microphone as it is, the far end a little louder, the network's
// ringback tone where the far end rings silently, and the program's own ring
// (the engine's built-in one lies where Debian's package installs nothing, so
// an incoming call would ring in silence).
void applySoundSettings(LinphoneCore* core)
{
    linphone_core_enable_echo_cancellation(core, true);
    linphone_core_set_mic_gain_db(core, 0.0f);
    linphone_core_set_playback_gain_db(core, 5.0f);
    if (const QByteArray ringback = installedSound(kRingbackFile); !ringback.isNull())
        linphone_core_set_ringback(core, ringback.constData());
    if (const QByteArray ring = installedSound(kRingFile); !ring.isNull())
        linphone_core_set_ring(core, ring.constData());
}

void applyFixedSettings(LinphoneCore* core)
{
    linphone_core_set_user_agent(core, "SipPhone", "2.1.3");
    linphone_core_set_zrtp_secrets_file(core, nullptr);
    linphone_core_enable_video(core, false, false);
    linphone_core_enable_video_preview(core, false);
    LinphoneVideoPolicy policy{};
    policy.automatically_initiate = false;
    policy.automatically_accept = false;
    linphone_core_set_video_policy(core, &policy);
    applySoundSettings(core);
    linphone_core_enable_keep_alive(core, true);
    linphone_core_set_nortp_timeout(core, kNoMediaTimeoutSeconds);
    // Each line places its call while others still ring: with the sound held
    // by one call the engine would refuse every further invitation, and the
    // lines would wait as "正在呼叫..." for ever. The local conference joins
    // the calls once their media runs.
    linphone_core_set_media_resource_mode(core, LinphoneSharedMediaResources);
    // Local ports chosen by the system, so that the softphone never competes
    // with another SIP program on this machine for 5060.
    LinphoneTransports* transports = linphone_core_get_transports(core);
    linphone_transports_set_udp_port(transports, LC_SIP_TRANSPORT_RANDOM);
    linphone_transports_set_tcp_port(transports, LC_SIP_TRANSPORT_RANDOM);
    linphone_transports_set_tls_port(transports, LC_SIP_TRANSPORT_DISABLED);
    linphone_core_set_transports(core, transports);
    linphone_transports_unref(transports);
    linphone_core_set_audio_port(core, -1);
    // Texts are plain SIP messages and the program shows no delivery notices.
    // With notices on, the engine kept every text it received (and the request
    // that carried it) for a notice that is never confirmed: about 13 KiB per
    // text for as long as the conversation stays open.
    linphone_im_notif_policy_clear(linphone_core_get_im_notif_policy(core));
}

void releaseBridgeState()
{
    for (ChatEntry& entry : chatEntries) {
        if (entry.room) {
            linphone_chat_room_unref(entry.room);
        }
        entry = ChatEntry{};
    }
    unfiledTexts.clear();
    for (int i = 0; i < pendingAuth.count; ++i) {
        linphone_auth_info_unref(pendingAuth.entries[size_t(i)]);
    }
    pendingAuth = PendingAuth{};
    callSlots.fill(nullptr);
    for (QString& text : callStateText) {
        text.clear();
    }
    localConference().reset();
}

} // namespace

const char* getConfigPath(bool& usable)
{
    usable = false;
    if (fileSize(kConfigFileName) > 0) {
        usable = true;
        storePath(configPath, kConfigFileName);
        return configPath;
    }
    const QString appData = qEnvironmentVariable("APPDATA");
    if (appData.isEmpty()) {
        storePath(configPath, kConfigFileName);
        return configPath;
    }
    // Private: the engine's file holds the password.
    const QString folder = appData + "/Linphone";
    makePrivateFolder(folder);
    const QString path = folder + "/" + kConfigFileName;
    usable = fileSize(path) > 250;
    storePath(configPath, path);
    return configPath;
}

const char* getFactoryConfigPath()
{
    if (fileSize(kFactoryFileName) <= 0) {
        return nullptr;
    }
    storePath(factoryPath, kFactoryFileName);
    return factoryPath;
}

int linphoneInit()
{
    bool usable = false;
    const char* config = getConfigPath(usable);
    const char* factory = getFactoryConfigPath();
    if (sipCore) {
        return 0;
    }
    // Before the instance pipe exists, so that a signal during start-up still
    // goes the orderly way and leaves no socket file behind.
    installShutdownSignals();
    if (!startInstancePipe()) {
        return -1;
    }
    sipEvents = LinphoneCoreVTable{};
    fillSipEvents(sipEvents);
    linphone_core_disable_logs();
    // 5.1 still prints errors (no sound card, ...) after that; the program
    // writes no diagnostic output at all.
    linphone_logging_service_set_log_level_mask(linphone_logging_service_get(), 0);
    pendingAuth = PendingAuth{};

    prepareConfig(config);
    sipCore = linphone_core_new(&sipEvents, config, factory, nullptr);
    if (!sipCore) {
        linphoneUninit(0);
        return -2;
    }
    applyFixedSettings(sipCore);
    // 5.1 no longer exports the waiting callback; nothing in the engine waits
    // on the program any more.
    // Without the kernel's notices the engine still registers at every refresh.
    networkWatch.start();
    pumpThread = std::jthread(pumpEngine);
    return 0;
}

void linphoneUninit(int /*signalNumber*/)
{
    if (sipCore) {
        std::lock_guard lock(sipLock);
        linphone_core_clear_call_logs(sipCore);
    }
    stopInstancePipe();
    if (pumpThread.joinable()) {
        pumpThread.request_stop();
        pumpThread.join();
    }
    networkWatch.stop();
    restoreDefaultSignals();
    if (sipCore) {
        std::lock_guard lock(sipLock);
        localConference().endEverything(sipCore);
        linphoneStopSoundCheck();
        releaseBridgeState();
        linphone_core_destroy(sipCore);
        sipCore = nullptr;
    }
}
