#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// A PulseAudio server of the test's own, in the XDG_RUNTIME_DIR the test set
// (SoftphoneFolder), with virtual devices and no hardware: "KvSpeaker" and
// "KvRinger" are sinks that play into nothing (their monitors can be
// recorded) and "KvMic" is a source that hears what KvSpeaker plays. Further
// devices are plugged and unplugged as modules. Stopped with the object.
class VirtualSoundServer
{
public:
    VirtualSoundServer();
    ~VirtualSoundServer();

    bool isRunning() const { return m_pid > 0; }

    // A sink (sink name: the name in lower case) and a source (the name in
    // lower case, hearing the sink named); each returns its module index.
    int plugSpeaker(const QString& name);
    int plugMicrophone(const QString& name, const QString& hears);
    void unplug(int module);
    void setDefaults(const QString& sink, const QString& source);

    // The sinks that streams of this process play on, and the sources they
    // record from.
    QStringList sinksPlayedBy(qint64 pid) const;
    QStringList sourcesRecordedBy(qint64 pid) const;
    // The loudness of a 16-bit wave file (root mean square of the samples, 0-32767).
    static double fileLoudness(const QString& path);
    static QString pactl(const QStringList& arguments);

private:
    QStringList devicesOf(const char* streams, const char* devices, const char* key,
                          qint64 pid) const;

    qint64 m_pid = 0;
};

// Records what a sink plays from the moment the object exists: the recording
// is running once the constructor returns.
class SinkRecording
{
public:
    explicit SinkRecording(const QString& sink);
    ~SinkRecording();
    // Ends the recording; the loudness of what it heard (as fileLoudness).
    double stopAndMeasure();

private:
    QProcess m_recorder;
};
