#pragma once

#include "sign.h"

#include <QString>

// The logged-in subscriber, as the main window and the windows it opens see
// it. Filled by the login window at hand-over.
struct AccountRecord
{
    QString salt = QString::fromLatin1(kSignSalt);
    QString phone;    // the login user name, a mobile number
    QString uid;      // user id from the login answer
    QString password; // plain, never scrambled
    QString sign;     // makeSign of uid followed by salt
    QString userType; // "0" trial, "1" formal user, empty until known
};
