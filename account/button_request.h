#pragma once

#include <QString>
#include <functional>

class CControlUI;
class QObject;

// Sends one web request from a window's button: the request runs on a worker
// so the window keeps painting, and the button stays disabled until the
// answer (empty when the request failed) is handed to answered on the
// user-interface thread. Nothing is handed over once the window is gone.
void requestWithButton(QObject* window, CControlUI* button, const QString& url,
                       std::function<void(const QString& answer)> answered);
