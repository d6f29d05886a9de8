/*
 * Drops every Qt message through an empty handler unless KV_DIAGNOSTICS equals exactly "1".
 */
#include "diagnostic_output.h"

#include <QString>

void silenceDiagnostics()
{
    if (qEnvironmentVariable("KV_DIAGNOSTICS") == QLatin1String("1"))
        return;
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
}
