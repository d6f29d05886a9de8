#pragma once

#include "window_impl_base.h"

// A small window telling the user how to get a forgotten password back; the
// instructions are in its skin.
class getPwd : public WindowImplBase
{
    Q_OBJECT

public:
    QString GetWindowClassName() const override { return QStringLiteral("getPwd"); }
    QString GetSkinFile() const override { return QStringLiteral("getPwd.xml"); }
    void InitWindow() override;
    void Notify(Notification& msg) override;
    void OnFinalMessage() override;
};

// Opens one more recovery window, centred and not modal.
getPwd* openGetPwdWindow();
