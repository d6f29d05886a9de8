#pragma once

#include <QString>

// The subscriber's balance and monthly package as the last balance answer
// gave them; the account menu shows them too. Texts are kept as sent.
struct BalanceInfo
{
    QString balance;
    QString validate;
    QString effTime;       // package start date
    QString expTime;       // package end date
    QString monthLeftTime; // minutes left in the monthly package
    QString packagePrice;  // "30", "50", "100" or "300"
    QString packageName;
    bool accountExpired = false;
    bool accountFrozen = false;
};
