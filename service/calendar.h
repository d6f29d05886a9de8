#pragma once

#include <string>

// Local dates as the service writes them: "2026-12-31". Such texts compare
// in date order, which the account checks rely on.
std::string dateText(int daysFromToday = 0);
// Local time as "2026-12-31 23:59:59", for records.
std::string timeText();
