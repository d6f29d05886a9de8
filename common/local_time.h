#pragma once

#include <QString>

// The current local time as "yyyy-MM-dd HH:mm:ss".
QString localTimeText();
