#include "location_answer.h"

QString locationOf(const QString& answer)
{
    const QString open = QStringLiteral("<location>");
    const qsizetype start = answer.indexOf(open);
    if (start < 0)
        return {};
    const qsizetype from = start + open.size();
    const qsizetype end = answer.indexOf(QStringLiteral("</location>"), from);
    return answer.mid(from, end < 0 ? -1 : end - from);
}
