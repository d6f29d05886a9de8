/*
 * Tests httpGet and httpFetch against a LoopbackHttpServer on this machine, whose handler builds
 * each answer from the request it receives. The local get helper turns a target into a URL on the
 * server's port and passes the encoding selector and limits through. The tests check that bodies
 * of several sizes arrive whole and that text split between server writes still decodes. They also
 * check that the selector switches between GBK and UTF-8, and that failing, oversized or silent
 * exchanges end in an empty, cut or bounded answer.
 */
#include "http_client.h"
#include "loopback_http_server.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {
// An empty encoding means UTF-8 decoding, as the GBK test shows. The default HttpLimits cap an
// answer at 1 << 20 characters, as the oversize test shows.
QString get(const LoopbackHttpServer& server, const std::string& target,
            const QString& encoding = QString(), const HttpLimits& limits = HttpLimits())
{
    return httpGet(QString::fromStdString(server.url(target)), encoding, limits);
}

// Serves "/size/N" as N bytes of a repeating pattern.
std::optional<std::string> sizedBody(const LoopbackHttpServer::Request& request)
{
    // The digits after the prefix are parsed with stoul, which throws when none follow, so only
    // /size/N targets may reach this handler.
    const std::size_t size = std::stoul(request.target.substr(std::string("/size/").size()));
    std::string body(size, 'a');
    for (std::size_t i = 0; i < size; ++i)
        body[i] = static_cast<char>('a' + i % 26);
    return LoopbackHttpServer::response(200, body);
}

class AnswerSizeTest : public testing::TestWithParam<int>
{
};

// The sizes sit around 1024 bytes, so bodies ending before, at and after that boundary are read.
// Size 0 checks the empty answer. Checking the length and the last character catches lost or
// repeated pieces.
TEST_P(AnswerSizeTest, ReadsTheWholeAnswer)
{
    LoopbackHttpServer server(sizedBody);
    const QString answer = get(server, "/size/" + std::to_string(GetParam()));
    ASSERT_EQ(answer.size(), GetParam());
    // An empty answer has no last character, so back() is checked only for positive sizes.
    if (GetParam() > 0) {
        EXPECT_EQ(answer.back(), QChar('a' + (GetParam() - 1) % 26));
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, AnswerSizeTest, testing::Values(0, 1023, 1024, 2048, 5000));

TEST(HttpGet, SendsTheAgentAndTheUrlUnchanged)
{
    LoopbackHttpServer server([](const auto&) { return LoopbackHttpServer::response(200, "ok"); });
    // The query holds %20: the target must reach the server byte for byte, with no decoding or
    // re-encoding.
    EXPECT_EQ(get(server, "/reg?phone=138&sign=ab%20c"), "ok");
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].target, "/reg?phone=138&sign=ab%20c");
    // The header is matched together with its CRLF, so only an agent value of exactly UrlTest
    // passes.
    EXPECT_NE(requests[0].head.find("User-Agent: UrlTest\r\n"), std::string::npos);
}

TEST(HttpGet, ChineseSplitAcrossReadsIsDecodedWhole)
{
    // 1 ASCII byte then 3-byte characters: every 1024-byte write ends mid-character.
    std::string body = "x";
    for (int i = 0; i < 1000; ++i)
        body += "中";
    LoopbackHttpServer server([&body](const auto&) { return LoopbackHttpServer::response(200, body); },
                              1024);
    // The expected text is fromUtf8 of the whole body. A character decoded piece by piece would
    // show up as replacement characters and fail the comparison.
    EXPECT_EQ(get(server, "/"), QString::fromUtf8(body));
}

TEST(HttpGet, GbkSelectorDecodesGbkAndEmptySelectorUtf8)
{
    // "<location>北京</location>" with the city in GBK.
    const std::string body = "<location>\xB1\xB1\xBE\xA9</location>";
    LoopbackHttpServer server([&body](const auto&) { return LoopbackHttpServer::response(200, body); });
    EXPECT_EQ(get(server, "/", "GBK"), QString::fromUtf8("<location>北京</location>"));
    // Without a selector, the same bytes are decoded as UTF-8, invalid sequences and all, so they
    // are compared with fromUtf8 of the raw body.
    EXPECT_EQ(get(server, "/"), QString::fromUtf8(body.data(), qsizetype(body.size())));
}

TEST(HttpGet, ErrorStatusStillReturnsItsBody)
{
    LoopbackHttpServer server(
        [](const auto&) { return LoopbackHttpServer::response(500, "<h1>Internal error</h1>"); });
    // A 500 status does not empty the answer; the body that came is returned.
    EXPECT_EQ(get(server, "/"), "<h1>Internal error</h1>");
}

TEST(HttpGet, ZeroByteCutsTheRestOfItsBlock)
{
    // The body is 'ab', a zero, 1021 'x' and then 'cd'. That puts the zero in the first 1024 bytes
    // and 'cd' at the start of the next 1024. The result 'abcd' shows that text after a zero is
    // dropped only up to the end of that block.
    std::string body = std::string("ab") + '\0' + std::string(1021, 'x') + "cd";
    LoopbackHttpServer server([&body](const auto&) { return LoopbackHttpServer::response(200, body); });
    EXPECT_EQ(get(server, "/"), "abcd");
}

TEST(HttpGet, OversizedAnswerIsCutAtTheLimit)
{
    LoopbackHttpServer server(sizedBody);
    HttpLimits limits;
    limits.maxBytes = 4096;
    // An explicit maxBytes of 4096 cuts a 100000-byte answer to exactly 4096 characters.
    EXPECT_EQ(get(server, "/size/100000", {}, limits).size(), 4096);
    // 3u << 20 is 3145728 bytes. Under the default limits the answer stops at 1 << 20 = 1048576.
    EXPECT_EQ(get(server, "/size/" + std::to_string(3u << 20)).size(), 1 << 20);
}

TEST(HttpGet, RefusedConnectionGivesTheEmptyAnswer)
{
    // The inner scope destroys the server, so the request goes to a port whose server has gone.
    int port = 0;
    {
        LoopbackHttpServer closed([](const auto&) { return std::nullopt; });
        port = closed.port();
    }
    EXPECT_EQ(httpGet(QString("http://127.0.0.1:%1/reg").arg(port), {}), "");
    // A malformed URL and a file: URL both give the empty answer, the same as the refused
    // connection.
    EXPECT_EQ(httpGet("not a url", {}), "");
    EXPECT_EQ(httpGet("file:///etc/passwd", {}), "");
}

TEST(HttpGet, SilentServerEndsAtTheTimeLimit)
{
    // The handler returns nullopt for every request, so only the time limit can end the exchange.
    LoopbackHttpServer server([](const auto&) { return std::nullopt; });
    HttpLimits limits;
    // A totalTimeout of 300 ms bounds the whole exchange. The 10000 ms check below leaves wide
    // room while still telling a bounded wait from a hang.
    limits.totalTimeout = 300ms;
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(get(server, "/", {}, limits), "");
    EXPECT_LT(clock.elapsed(), 10000);  // a hang would run to ctest's own time-out
}

TEST(HttpFetch, ReportsStatusAndAnnouncedSize)
{
    LoopbackHttpServer server(sizedBody);
    qint64 announced = 0;
    qint64 received = 0;
    // The request gives the URL, a user agent and default limits. The callback receives each chunk
    // with the size the server announced, and here it returns true every time.
    const HttpResult result =
        httpFetch({QString::fromStdString(server.url("/size/3000")), "VavuRI/1.0", {}},
                  [&](QByteArrayView chunk, qint64 size) {
                      announced = size;
                      received += chunk.size();
                      return true;
                  });
    EXPECT_TRUE(result.complete);
    EXPECT_EQ(result.status, 200);
    // announced is the size the answer declared, while received sums the chunks. Both equalling
    // 3000 shows the body came in full.
    EXPECT_EQ(announced, 3000);
    EXPECT_EQ(received, 3000);
    // The agent given in the request replaces the default one.
    EXPECT_NE(server.requests().at(0).head.find("User-Agent: VavuRI/1.0"), std::string::npos);
}
} // namespace
