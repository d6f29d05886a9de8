/*
 * Looks up where a phone number belongs and serves the result as GBK-encoded XML. Mobile numbers,
 * including those with a leading trunk zero, are matched by their three-digit prefix against the
 * operator lists, and their fourth digit picks the city. Any other number is matched against the
 * area codes as a fixed line. `answer` wraps the location from `locate` in the XML, and `install`
 * serves it for the `q` query value.
 */
#include "number_location.h"

#include "ansi_text.h"
#include "request_checks.h"

#include <cstring>

namespace {
struct Operator
{
    const char* prefixes; // three-digit prefixes, space separated
    const char* name;
};

constexpr Operator kOperators[] = {
    {"134 135 136 137 138 139 147 150 151 152 157 158 159 178 182 183 184 187 188 198", "移动"},
    {"130 131 132 145 155 156 166 175 176 185 186", "联通"},
    {"133 149 153 173 177 180 181 189 199", "电信"},
};

// City by the fourth digit of a mobile number.
constexpr const char* kMobileCities[] = {
    "北京",      "上海",      "广东 广州", "广东 深圳", "江苏 南京",
    "江苏 苏州", "浙江 杭州", "四川 成都", "湖北 武汉", "陕西 西安",
};

struct AreaCode
{
    const char* code;
    const char* city;
};

constexpr AreaCode kAreaCodes[] = {
    {"010", "北京"},      {"021", "上海"},       {"020", "广东 广州"},  {"0755", "广东 深圳"},
    {"025", "江苏 南京"}, {"0512", "江苏 苏州"}, {"0571", "浙江 杭州"}, {"028", "四川 成都"},
    {"027", "湖北 武汉"}, {"029", "陕西 西安"},
};

std::string mobileLocation(const std::string& number)
{
    const std::string prefix = number.substr(0, 3);
    for (const Operator& op : kOperators) {
        // Prefixes are separated by spaces and `prefix` is three digits, so a hit is always a
        // whole entry. For example, "138" matches the first operator. The fourth digit then
        // indexes the ten cities, so "13851234567" gives index 5, the sixth city.
        if (std::strstr(op.prefixes, prefix.c_str()))
            return std::string(kMobileCities[number[3] - '0']) + " " + op.name;
    }
    return {};
}

std::string fixedLineLocation(const std::string& number)
{
    for (const AreaCode& area : kAreaCodes) {
        const std::size_t length = std::strlen(area.code);
        // A number needs the code plus at least seven more digits. "0755" plus seven digits means
        // at least 11 characters, so "07551234" gets no location.
        if (number.compare(0, length, area.code) == 0 && number.size() >= length + 7)
            return std::string(area.city) + " 固话";
    }
    return {};
}
} // namespace

void NumberLocation::install(httplib::Server& server)
{
    server.Get("/smartresult-xml/search.s",
               answering([](const auto& request) { return answer(queryValue(request, "q")); },
                         answer(""), "text/xml; charset=gbk"));
}

std::string NumberLocation::locate(const std::string& number)
{
    if (!isDigitText(number))
        return {};
    // A mobile number dialled with the trunk prefix.
    const std::string mobile = number.size() == 12 && number[0] == '0' ? number.substr(1) : number;
    if (isMobileNumber(mobile))
        return mobileLocation(mobile);
    // The original number is used here, not the stripped one, so an area code's leading zero stays
    // in place.
    return fixedLineLocation(number);
}

std::string NumberLocation::answer(const std::string& number)
{
    const std::string location = locate(number);
    std::string xml = "<?xml version=\"1.0\" encoding=\"gbk\"?>\n<smartresult><product "
                      "type=\"mobile\"><phonenum>" +
                      std::string(isDigitText(number) && number.size() <= 22 ? number : "") +
                      "</phonenum>";
    if (!location.empty())
        xml += "<location>" + location + "</location>";
    xml += "</product></smartresult>\n";
    // The XML is built in UTF-8 and converted with `toAnsi`, and those bytes are what the declared
    // gbk encoding describes.
    const QByteArray gbk = toAnsi(QString::fromUtf8(xml.data(), qsizetype(xml.size())));
    return gbk.toStdString();
}
