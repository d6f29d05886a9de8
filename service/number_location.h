#pragma once

#include <httplib.h>
#include <string>

// The phone-number location lookup: a GBK XML text with the location of a
// mobile number (operator and city from a small table) or of a fixed-line
// number (its area code); without a location element for anything else.
class NumberLocation
{
public:
    void install(httplib::Server& server);

    // The location text (UTF-8), empty when unknown.
    static std::string locate(const std::string& number);
    // The whole answer, in GBK.
    static std::string answer(const std::string& number);
};
