/*
 * Finds the opening tag, then looks for the closing tag only after it; "a<location>X</location>"
 * gives "X".
 */
#include "location_answer.h"

QString locationOf(const QString& answer)
{
    const QString open = QStringLiteral("<location>");
    const qsizetype start = answer.indexOf(open);
    if (start < 0)
        return {};
    const qsizetype from = start + open.size();
    const qsizetype end = answer.indexOf(QStringLiteral("</location>"), from);
    return end < 0 ? QString() : answer.mid(from, end - from);
}
