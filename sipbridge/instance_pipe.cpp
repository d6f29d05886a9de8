#include "instance_pipe.h"

#include "dial_link.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <atomic>
#include <utility>
#include <cstdio>
#include <ortp/port.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

QPointer<QWidget> frontWindow;

namespace {

constexpr int kNameBytes = 1024;
constexpr int kKnockBytes = 256;
// A client that connects and then says nothing is given up after this, so
// that it can never hold the listener (and with it the program's exit).
constexpr timeval kReadTimeout{1, 0};

QByteArray instancePipeFile;
ortp_pipe_t serverPipe = -1;
std::atomic<bool> running{true};
ortp_thread_t listener;
QString numberToHandOver;
QString handedNumber;
std::function<void()> handedNumberNotice;

QByteArray pipeName()
{
    char name[kNameBytes];
    const QByteArray user = qgetenv("USER");
    if (user.isNull()) {
        std::snprintf(name, sizeof name, "%s", "kelvoxphone");
    } else {
        std::snprintf(name, sizeof name, "%s-%s", "kelvoxphone", user.constData());
    }
    return name;
}

// The per-user runtime folder when it is really private to this user;
// otherwise the shared /tmp, where the peer checks below keep users apart.
QString pipeFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    struct stat info = {};
    const bool privateFolder = !runtime.isEmpty() && QFileInfo(runtime).isAbsolute() &&
                               ::stat(QFile::encodeName(runtime).constData(), &info) == 0 &&
                               S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
                               (info.st_mode & (S_IRWXG | S_IRWXO)) == 0;
    return privateFolder ? runtime : QStringLiteral("/tmp");
}

sockaddr_un socketAddress(const QByteArray& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.constData());
    return address;
}

// Only a process of this user may bring our window forward or be taken for
// the first instance.
bool peerIsThisUser(int socket)
{
    ucred peer{};
    socklen_t size = sizeof peer;
    return ::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 &&
           peer.uid == ::geteuid();
}

// A connection to a first instance of this user, or -1.
ortp_pipe_t connectToInstance(const QByteArray& path)
{
    const ortp_pipe_t client = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_un address = socketAddress(path);
    if (client == -1) {
        return -1;
    }
    if (::connect(client, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        !peerIsThisUser(client)) {
        ::close(client);
        return -1;
    }
    return client;
}

bool knock(const QByteArray& path, const uint8_t* message, int size)
{
    const ortp_pipe_t client = connectToInstance(path);
    if (client == -1) {
        return false;
    }
    ortp_pipe_write(client, message, size);
    ortp_client_pipe_close(client);
    return true;
}

// The server end; a socket file left by a crashed instance is replaced.
ortp_pipe_t createServer(const QByteArray& path)
{
    const ortp_pipe_t server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_un address = socketAddress(path);
    if (server == -1) {
        return -1;
    }
    ::unlink(path.constData());
    if (::bind(server, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::chmod(path.constData(), S_IRUSR | S_IWUSR) != 0 || ::listen(server, 1) != 0) {
        ::close(server);
        return -1;
    }
    return server;
}

void bringFrontWindowForward()
{
    if (!frontWindow) {
        return;
    }
    frontWindow->setWindowState(frontWindow->windowState() & ~Qt::WindowMinimized);
    frontWindow->show();
    frontWindow->raise();
    frontWindow->activateWindow();
}

void receiveHandedNumber(const QString& number)
{
    handedNumber = number;
    if (handedNumberNotice)
        handedNumberNotice();
}

// A knock is a block of 256 bytes: zeros, or a link "tel:NUMBER" padded
// with zeros when the later start was given one.
QByteArray knockBlock(const QString& number)
{
    QByteArray block(kKnockBytes, '\0');
    if (!number.isEmpty()) {
        const QByteArray link = "tel:" + number.toLatin1();
        block.replace(0, link.size(), link);
    }
    return block;
}

// Whether a knock arrived, and the number it carried ("" for none).
bool readKnock(ortp_pipe_t client, QString& number)
{
    if (!peerIsThisUser(client) ||
        ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &kReadTimeout, sizeof kReadTimeout) != 0) {
        return false;
    }
    uint8_t buffer[kKnockBytes + 1] = {};
    if (ortp_pipe_read(client, buffer, kKnockBytes) <= 0)
        return false;
    number = numberFromDialLink(QString::fromLatin1(reinterpret_cast<const char*>(buffer)));
    return true;
}

void* instancePipeListener(void*)
{
    while (running) {
        const ortp_pipe_t client = ortp_server_pipe_accept_client(serverPipe);
        if (!running) {
            break;
        }
        if (client == -1) {
            continue;
        }
        QString number;
        const bool knocked = readKnock(client, number);
        ortp_server_pipe_close_client(client);
        // Windows belong to the user-interface thread.
        if (knocked && QCoreApplication::instance()) {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [number] {
                    if (!number.isEmpty())
                        receiveHandedNumber(number);
                    bringFrontWindowForward();
                },
                Qt::QueuedConnection);
        }
    }
    ortp_server_pipe_close(serverPipe);
    return nullptr;
}

} // namespace

QByteArray instancePipePath()
{
    return QFile::encodeName(pipeFolder()) + '/' + pipeName();
}

bool startInstancePipe()
{
    if (serverPipe != -1) {
        return true;
    }
    instancePipeFile = instancePipePath();
    // Connecting first tells a running instance from a socket file left by a
    // crashed one: only a live instance answers, and creating the server
    // replaces a stale file.
    const QByteArray block = knockBlock(numberToHandOver);
    if (knock(instancePipeFile, reinterpret_cast<const uint8_t*>(block.constData()),
              kKnockBytes)) {
        return false;
    }
    handedNumber = numberToHandOver;
    serverPipe = createServer(instancePipeFile);
    if (serverPipe == -1) {
        return true;
    }
    running = true;
    ortp_thread_create(&listener, nullptr, instancePipeListener, nullptr);
    return true;
}

void stopInstancePipe()
{
    if (serverPipe == -1) {
        return;
    }
    running = false;
    const uint8_t wake = ' ';
    if (!knock(instancePipeFile, &wake, 1)) {
        // The socket file is gone: wake the listener's accept directly.
        ::shutdown(serverPipe, SHUT_RDWR);
    }
    ortp_thread_join(listener, nullptr);
    serverPipe = -1;
    instancePipeFile.clear();
}

void setNumberToHandOver(const QString& number)
{
    numberToHandOver = number;
}

QString takeHandedNumber()
{
    return std::exchange(handedNumber, QString());
}

void setHandedNumberNotice(std::function<void()> notice)
{
    handedNumberNotice = std::move(notice);
}
