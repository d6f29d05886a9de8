#include "button_request.h"

#include "background_work.h"
#include "control_ui.h"
#include "http_client.h"

void requestWithButton(QObject* window, CControlUI* button, const QString& url,
                       std::function<void(const QString& answer)> answered)
{
    if (button)
        button->SetEnabled(false);
    runInBackground(
        window, [url] { return httpGet(url, QString()); },
        [button, answered = std::move(answered)](const QString& answer) {
            if (button)
                button->SetEnabled(true);
            answered(answer);
        });
}
