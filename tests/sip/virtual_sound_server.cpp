/*
 * Starts a private PulseAudio daemon from a script written into the runtime directory, then drives
 * it only through pactl child processes. Devices added later are modules, and the module index
 * that load-module prints is what unplug needs. Finding which devices a process uses joins two
 * JSON listings: streams, filtered by process id, and devices, which map each index to a name.
 * Loudness is the root mean square of 16-bit samples, taken from the body of a wave file or from
 * parec's raw capture of a sink monitor.
 */
#include "virtual_sound_server.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThread>
#include <cmath>
#include <csignal>

namespace {

QString runtimeFolder()
{
    return qEnvironmentVariable("XDG_RUNTIME_DIR");
}

// Reads the bytes as native 16-bit samples; an odd trailing byte is dropped, and empty input gives
// 0. For example, samples 3 and -4 give sqrt((9 + 16) / 2) ≈ 3.54.
double rootMeanSquare(const QByteArray& samples)
{
    const auto* values = reinterpret_cast<const qint16*>(samples.constData());
    const qsizetype count = samples.size() / 2;
    double sum = 0;
    for (qsizetype i = 0; i < count; ++i)
        sum += double(values[i]) * values[i];
    return count ? std::sqrt(sum / double(count)) : 0;
}

// Output that is not a JSON array yields an empty array, so callers then see no devices.
QJsonArray pactlList(const char* what)
{
    return QJsonDocument::fromJson(
               VirtualSoundServer::pactl({"--format=json", "list", what}).toUtf8())
        .array();
}

} // namespace

VirtualSoundServer::VirtualSoundServer()
{
    // If the script cannot be written, no daemon is started; m_pid stays 0 and isRunning is false.
    const QString config = runtimeFolder() + "/virtual-sound.pa";
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write("load-module module-native-protocol-unix\n"
               "load-module module-null-sink sink_name=kvspeaker "
               "sink_properties=device.description=KvSpeaker\n"
               "load-module module-null-sink sink_name=kvringer "
               "sink_properties=device.description=KvRinger\n"
               "load-module module-virtual-source source_name=kvmic master=kvspeaker.monitor "
               "source_properties=device.description=KvMic\n"
               "set-default-sink kvspeaker\n"
               "set-default-source kvmic\n");
    file.close();
    QProcess::execute("pulseaudio", {"--daemonize=yes", "--exit-idle-time=-1", "-n", "-F", config});
    // The daemon's pid comes from its pid file in the runtime directory; if it cannot be read,
    // m_pid stays 0.
    QFile pidFile(runtimeFolder() + "/pulse/pid");
    if (pidFile.open(QIODevice::ReadOnly))
        m_pid = pidFile.readAll().trimmed().toLongLong();
}

VirtualSoundServer::~VirtualSoundServer()
{
    if (m_pid <= 0)
        return;
    ::kill(pid_t(m_pid), SIGTERM);
    // Signal 0 only probes whether the process exists; this waits at most 200 × 10 ms = 2 s for it
    // to go.
    for (int i = 0; i < 200 && ::kill(pid_t(m_pid), 0) == 0; ++i)
        QThread::msleep(10);
}

int VirtualSoundServer::plugSpeaker(const QString& name)
{
    // pactl prints the new module's index; output that is not a number converts to 0.
    return pactl({"load-module", "module-null-sink", "sink_name=" + name.toLower(),
                  "sink_properties=device.description=" + name})
        .trimmed()
        .toInt();
}

int VirtualSoundServer::plugMicrophone(const QString& name, const QString& hears)
{
    return pactl({"load-module", "module-virtual-source", "source_name=" + name.toLower(),
                  "master=" + hears.toLower() + ".monitor",
                  "source_properties=device.description=" + name})
        .trimmed()
        .toInt();
}

void VirtualSoundServer::unplug(int module)
{
    pactl({"unload-module", QString::number(module)});
}

void VirtualSoundServer::setDefaults(const QString& sink, const QString& source)
{
    pactl({"set-default-sink", sink});
    pactl({"set-default-source", source});
}

QStringList VirtualSoundServer::sinksPlayedBy(qint64 pid) const
{
    return devicesOf("sink-inputs", "sinks", "sink", pid);
}

QStringList VirtualSoundServer::sourcesRecordedBy(qint64 pid) const
{
    return devicesOf("source-outputs", "sources", "source", pid);
}

QStringList VirtualSoundServer::devicesOf(const char* streams, const char* devices, const char* key,
                                          qint64 pid) const
{
    // Device index to name first; a stream whose device index is not in the map adds an empty
    // string.
    QHash<int, QString> names;
    for (const QJsonValue device : pactlList(devices))
        names.insert(device["index"].toInt(), device["name"].toString());
    QStringList used;
    for (const QJsonValue stream : pactlList(streams)) {
        // The process id is a string property, converted here before it is compared.
        if (stream["properties"]["application.process.id"].toString().toLongLong() == pid)
            used.append(names.value(stream[key].toInt()));
    }
    return used;
}

double VirtualSoundServer::fileLoudness(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    // Assumes the plain 44-byte header; any larger header would be measured as samples.
    constexpr int kWaveHeaderBytes = 44;
    return rootMeanSquare(file.readAll().mid(kWaveHeaderBytes));
}

QString VirtualSoundServer::pactl(const QStringList& arguments)
{
    QProcess process;
    process.start("pactl", arguments);
    // Only standard output is returned, so errors from pactl give an empty string.
    process.waitForFinished();
    return QString::fromUtf8(process.readAllStandardOutput());
}

SinkRecording::SinkRecording(const QString& sink)
{
    // A short latency, or parec hands its samples over in two-second blocks.
    m_recorder.start("parec", {"-d", sink.toLower() + ".monitor", "--raw", "--format=s16le",
                               "--rate=8000", "--channels=1", "--latency-msec=20"});
    // Waits up to 5 s for the first data, so that the capture is live when the constructor
    // returns.
    m_recorder.waitForReadyRead(5000);
}

SinkRecording::~SinkRecording()
{
    m_recorder.kill();
    m_recorder.waitForFinished();
}

double SinkRecording::stopAndMeasure()
{
    // Stops parec first, then reads everything it had buffered, so the measure covers the whole
    // recording.
    m_recorder.terminate();
    m_recorder.waitForFinished();
    return rootMeanSquare(m_recorder.readAll());
}
