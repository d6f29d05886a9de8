#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The account API's answer: a JSON object with text values, which the client
// reads as comma-separated key:value pairs. Values never hold a comma.
class FlatAnswer
{
public:
    explicit FlatAnswer(std::string_view result) { add("result", result); }

    FlatAnswer& add(std::string_view key, std::string_view value);
    std::string toString() const;

private:
    std::vector<std::pair<std::string, std::string>> m_pairs;
};
