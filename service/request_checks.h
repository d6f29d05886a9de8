#pragma once

#include <functional>
#include <httplib.h>
#include <string>
#include <string_view>

// Checks shared by the request handlers. Query values arrive percent-decoded
// as UTF-8 bytes.

// The first value of a query key; empty when absent.
std::string queryValue(const httplib::Request& request, const char* key);

// The signature over a phone number or uid followed by the salt.
bool hasValidSign(const std::string& signedValue, const std::string& sign);

// The clear password of a scrambled one (scrambling is its own inverse).
std::string unscramblePassword(const std::string& scrambled);

bool isDigitText(std::string_view text);
// An eleven-digit mobile number: "1" followed by ten digits.
bool isMobileNumber(std::string_view text);
// 5 to 32 printable ASCII characters other than , = { } [ ] ": what the
// SIP server and the client's settings file can take as is.
bool isAcceptablePassword(std::string_view password);

inline constexpr char kPlainText[] = "text/plain; charset=utf-8";

// A handler that answers with what `answer` returns, or with `failureAnswer`
// when the database fails underneath it: every request gets an answer in the
// endpoint's own form.
httplib::Server::Handler answering(std::function<std::string(const httplib::Request&)> answer,
                                   std::string failureAnswer, const char* contentType = kPlainText);
