#pragma once

#include <QString>
#include <functional>

class CControlUI;
class QObject;

// Sends one web request from a window's button: the request runs on a worker
// so the window keeps painting, and the button stays disabled until the
// answer comes. The answer (empty when the request failed) is handed to
// answered on the user-interface thread while receiver lives, whether or not
// the window is still open; the button comes back while its window lives.
void requestWithButton(QObject* window, CControlUI* button, QObject* receiver, const QString& url,
                       std::function<void(const QString& answer)> answered);
