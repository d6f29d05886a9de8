/*
 * Disables the button, fetches the URL on a worker, then re-enables the button and passes the
 * answer on.
 */
#include "button_request.h"

#include "background_work.h"
#include "control_ui.h"
#include "http_client.h"

#include <QPointer>

void requestWithButton(QObject* window, CControlUI* button, QObject* receiver, const QString& url,
                       std::function<void(const QString& answer)> answered)
{
    if (button)
        button->SetEnabled(false);
    runInBackground(
        receiver, [url] { return httpGet(url, QString()); },
        [buttonWindow = QPointer<QObject>(window), button,
         answered = std::move(answered)](const QString& answer) {
            // The raw button belongs to its window, so it is touched only while the window's
            // QPointer is still set.
            if (buttonWindow && button)
                button->SetEnabled(true);
            answered(answer);
        });
}
