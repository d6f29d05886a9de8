#include "dial_link.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QUrl>

namespace {

// As many digits as the number field takes.
constexpr int kLongestNumber = 22;

// What follows the scheme, or a null string when the argument has none of ours.
QString linkBody(const QString& argument)
{
    for (const QLatin1String scheme : {QLatin1String("tel:"), QLatin1String("sip:"),
                                       QLatin1String("sips:")}) {
        if (argument.startsWith(scheme, Qt::CaseInsensitive)) {
            QString body = argument.mid(scheme.size());
            if (body.startsWith(QLatin1String("//")))
                body.remove(0, 2);
            return body;
        }
    }
    return QString();
}

// The user part of "NUMBER@host" and the number of "NUMBER;parameters".
QString numberPart(const QString& body)
{
    QString part = body.section(QLatin1Char('@'), 0, 0);
    return part.section(QLatin1Char(';'), 0, 0);
}

QString internationalAsDialled(QString number)
{
    if (!number.startsWith(QLatin1Char('+')))
        return number;
    if (number.startsWith(QLatin1String("+86")))
        return number.mid(3);
    return QLatin1String("00") + number.mid(1);
}

} // namespace

QString numberFromDialLink(const QString& argument)
{
    const QString body = linkBody(argument.trimmed());
    if (body.isNull())
        return QString();
    QString number = QUrl::fromPercentEncoding(numberPart(body).toUtf8());
    static const QRegularExpression separators(QStringLiteral("[\\s\\-.()]"));
    number.remove(separators);
    number = internationalAsDialled(number);
    static const QRegularExpression dialable(QStringLiteral("^[0-9*#]{1,%1}$").arg(kLongestNumber));
    return dialable.match(number).hasMatch() ? number : QString();
}
