/*
 * Builds the JSON object text pair by pair, in the order the pairs were added.
 */
#include "flat_answer.h"

FlatAnswer& FlatAnswer::add(std::string_view key, std::string_view value)
{
    m_pairs.emplace_back(key, value);
    return *this;
}

std::string FlatAnswer::toString() const
{
    std::string text = "{";
    for (const auto& [key, value] : m_pairs) {
        // Text longer than "{" means a pair has already been written, so a comma is needed first.
        if (text.size() > 1)
            text += ',';
        text += '"' + key + "\":\"" + value + '"';
    }
    return text + "}";
}
