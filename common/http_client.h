#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <chrono>
#include <cstddef>
#include <functional>

// Bounds of one request, so that a silent or broken server can never hold a
// caller forever or fill its memory.
struct HttpLimits
{
    std::chrono::milliseconds connectTimeout{std::chrono::seconds(20)};
    // Whole request, from start to the last byte; zero for none.
    std::chrono::milliseconds totalTimeout{std::chrono::seconds(60)};
    // Give up when no byte arrives for this long; zero for none.
    std::chrono::milliseconds stallTimeout{0};
    // The answer is cut after this many bytes; zero for no limit.
    std::size_t maxBytes = std::size_t(1) << 20;
};

struct HttpRequest
{
    QString url;
    QByteArray userAgent = "UrlTest";
    HttpLimits limits;
};

struct HttpResult
{
    bool complete = false;  // the whole answer arrived
    long status = 0;        // HTTP status, 0 when no answer came
};

// Receives the answer as it arrives, with the announced size of the whole
// answer (-1 when the server did not say). Returning false stops the transfer.
using HttpSink = std::function<bool(QByteArrayView chunk, qint64 announcedSize)>;

// One blocking GET on its own connection: proxy from the environment, redirects
// followed, http and https only.
HttpResult httpFetch(const HttpRequest& request, const HttpSink& sink);

// The answer as text: UTF-8, or GBK/GB18030 when the selector is "GBK". Empty
// when the request failed; whatever arrived when it broke off. The body of
// any HTTP status is returned.
QString httpGet(const QString& url, const QString& encoding);
QString httpGet(const QString& url, const QString& encoding, const HttpLimits& limits);
