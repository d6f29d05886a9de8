#pragma once

#include <QString>

// The package address a message-server answer offers: the value of
// "update_addr" with every blank removed. Empty when none is offered.
QString updateAddressOf(const QString& answer);
