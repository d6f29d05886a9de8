/*
 * httpFetch runs one blocking libcurl transfer, handing each received block to a sink that can
 * stop it, and reports whether it completed along with its HTTP status. httpGet builds on it: it
 * collects the body up to limits.maxBytes, drops text after zero bytes block by block, and decodes
 * the result as GB18030 or UTF-8.
 */
#include "http_client.h"

#include "ansi_text.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace {
constexpr qsizetype kReadBlock = 1024;

void initCurlOnce()
{
    static std::once_flag once;
    // curl_global_init is not thread-safe, so call_once runs it exactly once per process.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Transfer
{
    CURL* curl;
    const HttpSink& sink;
};

// The announced length is -1 when the server gives none. Returning fewer bytes than received makes
// libcurl abort with a write error, so a sink returning false ends the transfer incomplete.
size_t onData(char* data, size_t size, size_t count, void* userData)
{
    auto* transfer = static_cast<Transfer*>(userData);
    curl_off_t announced = -1;
    curl_easy_getinfo(transfer->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
    const size_t bytes = size * count;
    return transfer->sink(QByteArrayView(data, static_cast<qsizetype>(bytes)), announced) ? bytes
                                                                                          : 0;
}

void applyLimits(CURL* curl, const HttpLimits& limits)
{
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(limits.connectTimeout.count()));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(limits.totalTimeout.count()));
    // The transfer aborts after staying below 1 byte per second for stallTimeout, in whole seconds
    // with a minimum of one: 2500 ms gives 2 s and 400 ms gives 1 s.
    if (limits.stallTimeout.count() > 0) {
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME,
                         long(std::max<long long>(1, limits.stallTimeout.count() / 1000)));
    }
}

// A zero byte ends the text of the 1024-byte block it falls in.
QByteArray cutAtZeroBytes(const QByteArray& body)
{
    if (!body.contains('\0'))
        return body;
    QByteArray text;
    // For example, 3000 bytes with a zero at offset 100 keep bytes 0 to 99, then the blocks at
    // 1024 and 2048, each cut at its own first zero.
    for (qsizetype block = 0; block < body.size(); block += kReadBlock) {
        const QByteArray chunk = body.mid(block, kReadBlock);
        const qsizetype zero = chunk.indexOf('\0');
        text += zero < 0 ? chunk : chunk.left(zero);
    }
    return text;
}
} // namespace

HttpResult httpFetch(const HttpRequest& request, const HttpSink& sink)
{
    initCurlOnce();
    // The handle is freed on every return path.
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl)
        return {};

    const QByteArray url = request.url.toUtf8();
    Transfer transfer{curl.get(), sink};
    curl_easy_setopt(curl.get(), CURLOPT_URL, url.constData());
    curl_easy_setopt(curl.get(), CURLOPT_USERAGENT, request.userAgent.constData());
    curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl.get(), CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, onData);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &transfer);
    applyLimits(curl.get(), request.limits);

    HttpResult result;
    result.complete = curl_easy_perform(curl.get()) == CURLE_OK;
    // libcurl reports status 0 when no response arrived.
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &result.status);
    return result;
}

QString httpGet(const QString& url, const QString& encoding)
{
    return httpGet(url, encoding, HttpLimits());
}

QString httpGet(const QString& url, const QString& encoding, const HttpLimits& limits)
{
    QByteArray body;
    const auto collect = [&body, &limits](QByteArrayView chunk, qint64) {
        // With maxBytes set to 10, a body of 8 bytes and a 5-byte chunk, 2 bytes are appended and
        // false stops the transfer; maxBytes 0 means no limit.
        const std::size_t room = limits.maxBytes == 0 ? chunk.size() : limits.maxBytes - body.size();
        body.append(chunk.first(qsizetype(std::min<std::size_t>(room, chunk.size()))));
        return limits.maxBytes == 0 || std::size_t(body.size()) < limits.maxBytes;
    };
    // The outcome is ignored: a failed or cut-off transfer still returns whatever body arrived,
    // which is empty if connecting failed.
    httpFetch(HttpRequest{url, "UrlTest", limits}, collect);

    const QByteArray text = cutAtZeroBytes(body);
    // Only the exact name "GBK" selects the ANSI decoder; any other name, including an empty one,
    // decodes as UTF-8.
    return encoding == QLatin1String("GBK") ? fromAnsi(text) : QString::fromUtf8(text);
}
