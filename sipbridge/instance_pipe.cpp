#include "instance_pipe.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ortp/port.h>
#include <sys/socket.h>

QPointer<QWidget> frontWindow;

namespace {

constexpr int kNameBytes = 1024;
constexpr int kKnockBytes = 256;

char* instancePipeName = nullptr;
ortp_pipe_t serverPipe = -1;
std::atomic<bool> running{true};
ortp_thread_t listener;

char* makePipeName()
{
    auto* name = static_cast<char*>(std::malloc(kNameBytes));
    const char* user = std::getenv("USER");
    if (user) {
        std::snprintf(name, kNameBytes, "%s-%s", "kelvoxphone", user);
    } else {
        std::snprintf(name, kNameBytes, "%s", "kelvoxphone");
    }
    return name;
}

bool knock(const char* name, const uint8_t* message, int size)
{
    const ortp_pipe_t client = ortp_client_pipe_connect(name);
    if (client == -1) {
        return false;
    }
    ortp_pipe_write(client, message, size);
    ortp_client_pipe_close(client);
    return true;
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
        uint8_t buffer[kKnockBytes] = {};
        const bool knocked = ortp_pipe_read(client, buffer, kKnockBytes) > 0;
        ortp_server_pipe_close_client(client);
        // Windows belong to the user-interface thread.
        if (knocked && QCoreApplication::instance()) {
            QMetaObject::invokeMethod(QCoreApplication::instance(), bringFrontWindowForward,
                                      Qt::QueuedConnection);
        }
    }
    ortp_server_pipe_close(serverPipe);
    return nullptr;
}

} // namespace

bool startInstancePipe()
{
    if (serverPipe != -1) {
        return true;
    }
    std::free(instancePipeName);
    instancePipeName = makePipeName();
    // Connecting first tells a running instance from a socket file left by a
    // crashed one: only a live instance answers, and creating the server
    // replaces a stale file.
    const uint8_t block[kKnockBytes] = {};
    if (knock(instancePipeName, block, kKnockBytes)) {
        return false;
    }
    serverPipe = ortp_server_pipe_create(instancePipeName);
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
    if (!knock(instancePipeName, &wake, 1)) {
        // The socket file is gone: wake the listener's accept directly.
        shutdown(serverPipe, SHUT_RDWR);
    }
    ortp_thread_join(listener, nullptr);
    serverPipe = -1;
    std::free(instancePipeName);
    instancePipeName = nullptr;
}
