/*
 * Helpers the request handlers share: reading query values, checking signatures, mobile numbers
 * and password rules, and wrapping an answer function into an httplib handler that turns a thrown
 * std::exception into the endpoint's failure answer.
 */
#include "request_checks.h"

#include "password.h"
#include "sign.h"

#include <algorithm>

std::string queryValue(const httplib::Request& request, const char* key)
{
    return request.get_param_value(key);
}

bool hasValidSign(const std::string& signedValue, const std::string& sign)
{
    // An empty value is rejected before any signing, so an absent uid or phone never passes
    // whatever sign comes with it.
    if (signedValue.empty())
        return false;
    const QString expected =
        makeSign(QString::fromUtf8(signedValue.data(), qsizetype(signedValue.size())) +
                 QLatin1String(kSignSalt));
    // Compared byte for byte with the sign exactly as given, case included.
    return expected.toStdString() == sign;
}

std::string unscramblePassword(const std::string& scrambled)
{
    return scramblePassword(QString::fromUtf8(scrambled.data(), qsizetype(scrambled.size())))
        .toStdString();
}

bool isDigitText(std::string_view text)
{
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool isMobileNumber(std::string_view text)
{
    // For example "13800000001" passes, while "23800000001" or a twelve-digit number does not.
    return text.size() == 11 && text[0] == '1' && isDigitText(text);
}

bool isAcceptablePassword(std::string_view password)
{
    // The client's settings file, where a remembered password is kept, splits
    // on "," and "=" and drops braces, brackets and double quotes.
    constexpr std::string_view kUnkeepable = ",={}[]\"";
    return password.size() >= 5 && password.size() <= 32 &&
           std::all_of(password.begin(), password.end(), [&](char c) {
               // c > ' ' rejects space and control characters. Together with c < 127 it also
               // rejects DEL and every non-ASCII byte, whether char is signed or not.
               return c > ' ' && c < 127 && kUnkeepable.find(c) == std::string_view::npos;
           });
}

httplib::Server::Handler answering(std::function<std::string(const httplib::Request&)> answer,
                                   std::string failureAnswer, const char* contentType)
{
    return [answer = std::move(answer), failureAnswer = std::move(failureAnswer),
            contentType](const httplib::Request& request, httplib::Response& response) {
        // Only std::exception is caught; the failure answer goes out with the same content type
        // and the response's default status.
        try {
            response.set_content(answer(request), contentType);
        } catch (const std::exception&) {
            response.set_content(failureAnswer, contentType);
        }
    };
}
